#pragma once

#include <cstdint>
#include <string>

#include <protocol/serializer_core.h>

namespace vantorin::database {

// The folder of the model objects' XML templates; read whenever a model object is
// constructed, so it is set before the game libraries run. Empty until then.
extern std::string xml_path;

// "<xml_path>/<file>" as a kept template name, worked out again only when the folder
// changes: a model object made often finds its template without building the text.
// Each kind of object holds one per thread.
class template_under_xml_path {
public:
    explicit template_under_xml_path(char const* file) : m_file(file) {}
    protocol::kept_name name();

private:
    char const* m_file;
    bool m_known = false;
    std::string m_folder;
    protocol::kept_name m_name;
};

// The poker insurance decision time that new insurance records start from.
extern std::uint16_t insurance_cash_out_decision_time;

}  // namespace vantorin::database
