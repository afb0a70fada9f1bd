#pragma once

#include <cstdint>
#include <string>

namespace vantorin::database {

// The folder of the model objects' XML templates; read whenever a model object is
// constructed, so it is set before the game libraries run. Empty until then.
extern std::string xml_path;

// The poker insurance decision time that new insurance records start from.
extern std::uint16_t insurance_cash_out_decision_time;

}  // namespace vantorin::database
