#include <database/settings.h>

namespace vantorin::database {

std::string xml_path;
std::uint16_t insurance_cash_out_decision_time = 15;

}  // namespace vantorin::database
