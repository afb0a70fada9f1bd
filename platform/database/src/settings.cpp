/*
 * Defines the shared template folder and keeps a template's full name cached, rebuilding it when
 * the folder has changed.
 */
#include <database/settings.h>

namespace vantorin::database {

std::string xml_path;
std::uint16_t insurance_cash_out_decision_time = 15;


protocol::kept_name template_under_xml_path::name() {
    if (!m_known || m_folder != xml_path) {
        m_folder = xml_path;
        m_name = protocol::kept_name(xml_path + "/" + m_file);
        m_known = true;
    }
    return m_name;
}

}  // namespace vantorin::database
