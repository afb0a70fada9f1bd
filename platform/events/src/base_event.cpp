#include <events/base_event.h>

#include <algorithm>
#include <map>
#include <vector>

#include <fmt/format.h>

#include <globals/exception.h>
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

void base_event::set_argument_2_with_void_pointer(void const*) {
    throw globals::exception(fmt::format("Event \"{}\" has not 2 arguments", m_name));
}

void base_event::set_argument_3_with_void_pointer(void const*) {
    throw globals::exception(fmt::format("Event \"{}\" has not 3 arguments", m_name));
}

void base_event::run_serializers(detail::road const& way, serializer_map& map) {
    if (way.is_one_listener) {
        run_serializer_listener(map, way.listener);
    } else {
        run_serializer_listeners(map, way.listener);
    }
}

namespace {

void call_with_bytes(detail::serializer_functor const& functor, void const* bytes) {
    functor.call(*static_cast<globals::byte_array const*>(bytes));
}

}  // namespace

void base_event::run_serializer_listeners(serializer_map& map, void const* skipped) {
    if (map.empty()) {
        return;
    }
    event_owner envelope(this);
    globals::byte_array const bytes = getByteArray(&envelope);
    detail::travel(detail::walking(skipped), map, {&call_with_bytes, &bytes});
}

void base_event::run_serializer_listener(serializer_map& map, void const* listener) {
    auto const found = map.find(listener);
    if (found == map.end()) {
        return;
    }
    event_owner envelope(this);
    globals::byte_array const bytes = getByteArray(&envelope);
    detail::travel(detail::calling_only(listener), map, {&call_with_bytes, &bytes});
}

base_event::finder::finder() : protocol::serializer(utilities::xml_path + "/event_finder.xml") {
    register_properties();
}

base_event::finder::finder(finder const& other)
    : protocol::serializer(other), m_name(other.m_name) {
    register_properties();
}

base_event::finder& base_event::finder::operator=(finder const& other) {
    protocol::serializer::operator=(other);
    m_name = other.m_name;
    return *this;
}

base_event::finder::~finder() = default;

void base_event::finder::register_properties() {
    add_property("name", &m_name);
}

event_owner::event_owner() : protocol::serializer(utilities::xml_path + "/event_owner.xml") {
    create_property("event",
                    new protocol::property_value<base_event*>(
                        protocol::property::serializer_pointer_type, "event", &m_event, true));
}

event_owner::event_owner(base_event* event) : event_owner() {
    m_event = event;
}

event_owner::~event_owner() = default;

}  // namespace events
