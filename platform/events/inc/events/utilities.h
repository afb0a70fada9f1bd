#pragma once

#include <string>

namespace events::utilities {

// The folder of the events' XML templates (the event finder's, the envelope's);
// read at each construction. Empty until the session sets it.
extern std::string xml_path;

}  // namespace events::utilities
