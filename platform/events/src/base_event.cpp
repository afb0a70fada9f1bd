#include <events/base_event.h>

#include <algorithm>
#include <map>
#include <vector>

#include <globals/stack_tracer.h>

namespace events {
namespace {

// Every event alive, by name, oldest first.
std::map<std::string, std::vector<base_event*>>& live_events() {
    static std::map<std::string, std::vector<base_event*>> events;
    return events;
}

base_event* newest_live(base_event::finder const& key) {
    auto const found = live_events().find(key.get_name());
    if (found == live_events().end() || found->second.empty()) {
        return nullptr;
    }
    return found->second.back();
}

}  // namespace

base_event::base_event(std::string const& name, bool copy) : m_name(name), m_copy(copy) {
    live_events()[m_name].push_back(this);
}

base_event::~base_event() {
    auto const found = live_events().find(m_name);
    if (found == live_events().end()) {
        return;
    }
    auto& same_name = found->second;
    same_name.erase(std::remove(same_name.begin(), same_name.end(), this), same_name.end());
    if (same_name.empty()) {
        live_events().erase(found);
    }
}

globals::byte_array base_event::getByteArray(event_owner* owner) const {
    if (owner == nullptr) {
        stack_tracer_utility::record_entry(46, "events/src/base_event", "getByteArray");
        return globals::byte_array("", -1);
    }
    // {"name":"..."} and {<arguments>} joined into one object.
    globals::byte_array const name = generate_finder().serialize(protocol::utilities::json);
    globals::byte_array const arguments = serialize(protocol::utilities::json);
    std::string event = name.substr(0, name.size() - 1);
    if (arguments.size() > 2) {
        event += "," + arguments.substr(1);
    } else {
        event += "}";
    }
    return globals::byte_array("{\"event\":" + event + "}");
}

base_event::finder base_event::generate_finder() const {
    finder identity;
    identity.set_name(m_name);
    return identity;
}

base_event* base_event::get_by_finder(finder& key) {
    return newest_live(key);
}

base_event* base_event::create_by_finder(finder& key) {
    return newest_live(key);
}

base_event* base_event::creating_by_finder(finder& key) {
    return newest_live(key);
}

void base_event::set_skip_listener(void const* listener) {
    m_skip_listener = listener;
}

}  // namespace events
