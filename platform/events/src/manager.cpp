#include <events/manager.h>

namespace events {

std::map<std::string, manager::wrappers> manager::m_event_wrappers_map;

}  // namespace events
