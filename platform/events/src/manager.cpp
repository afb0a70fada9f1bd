#include <events/manager.h>

namespace events {

std::map<std::string, manager::wrappers>& manager::m_event_wrappers_map =
    *new std::map<std::string, manager::wrappers>();

}  // namespace events
