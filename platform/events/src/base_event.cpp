/*
 * Gives events their common behaviour: a list of those alive, look-up by name, and the serialized
 * form handed to serializer listeners. The constructor and destructor link each event into and out
 * of the list, and the finder functions search it from the newest end. A firing reaches the
 * serializers through run_serializers or one of the two functions it chooses between; these build
 * the JSON once, if there is someone to call, and pass the same bytes along. The finder and the
 * envelope are small serializers whose properties point at their own members.
 */
#include <events/base_event.h>

#include <fmt/format.h>

#include <globals/exception.h>
#include <globals/stack_tracer.h>

namespace events {

// Every event alive, in a list through the events themselves, oldest first: an
// event enters and leaves it without an allocation or a look-up by name.
class live_events {
public:
    // Appends at the newest end: with A in the list, entering B sets B's m_older to A and A's
    // m_newer to B. The event's own m_newer is not written here, so it must already be null, as
    // leave takes a non-null one for a neighbour.
    static void enter(base_event& event) {
        event.m_older = m_newest;
        if (m_newest != nullptr) {
            m_newest->m_newer = &event;
        }
        m_newest = &event;
    }

    // With A, B, C entered in that order, leaving B joins A and C to each other, while leaving C
    // makes B the newest. The links of the leaving event itself are not reset.
    static void leave(base_event& event) {
        if (event.m_older != nullptr) {
            event.m_older->m_newer = event.m_newer;
        }
        if (event.m_newer != nullptr) {
            event.m_newer->m_older = event.m_older;
        } else {
            m_newest = event.m_older;
        }
    }

    // Several live events can share a name; the walk starts at the newest, so the latest one wins.
    // Returns null when none matches.
    static base_event* newest(base_event::finder const& key) {
        for (base_event* event = m_newest; event != nullptr; event = event->m_older) {
            if (event->get_name() == key.get_name()) {
                return event;
            }
        }
        return nullptr;
    }

private:
    // Null exactly when no event is alive; otherwise the one event that has no newer neighbour.
    static inline base_event* m_newest = nullptr;
};

base_event::base_event(std::string const& name, bool copy) : m_name(name), m_copy(copy) {
    live_events::enter(*this);
}

// Without this the list would keep a pointer to a destroyed event, and the next look-up would read
// it.
base_event::~base_event() {
    live_events::leave(*this);
}

void base_event::add_argument_properties_on_first_use(argument_properties add) {
    build_properties_on_first_look(add);
}

// The owner is only tested for null here; the text is built from this event, not from the owner.
globals::byte_array base_event::getByteArray(event_owner* owner) const {
    if (owner == nullptr) {
        stack_tracer_utility::record_entry(46, "events/src/base_event", "getByteArray");
        return globals::byte_array("", -1);
    }
    // {"name":"..."} and {<arguments>} joined into one object.
    globals::byte_array const name = generate_finder().serialize(protocol::utilities::json);
    globals::byte_array const arguments = serialize(protocol::utilities::json);
    std::string event = name.substr(0, name.size() - 1);
    // An event without arguments serializes to {}, which is 2 characters, and only needs the
    // closing brace back. Otherwise {"name":"x"} and {"argument_1":5} become
    // {"name":"x","argument_1":5}: the first loses its last brace, the second its first, and a
    // comma joins them.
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
    return live_events::newest(key);
}

// Does not create anything: like its two neighbours it returns the newest live event of that name,
// or null. The event still belongs to whoever made it.
base_event* base_event::create_by_finder(finder& key) {
    return live_events::newest(key);
}

base_event* base_event::creating_by_finder(finder& key) {
    return live_events::newest(key);
}

// Only the pointer is kept, and it stays in force for later firings of this event until it is set
// again.
void base_event::set_skip_listener(void const* listener) {
    m_skip_listener = listener;
}

void base_event::set_argument_2_with_void_pointer(void const*) {
    throw globals::exception(fmt::format("Event \"{}\" has not 2 arguments", m_name));
}

void base_event::set_argument_3_with_void_pointer(void const*) {
    throw globals::exception(fmt::format("Event \"{}\" has not 3 arguments", m_name));
}

// The listener in way has two meanings: the only one to call when is_one_listener is set,
// otherwise the one to pass over.
void base_event::run_serializers(detail::road const& way, serializer_map& map) {
    if (way.is_one_listener) {
        run_serializer_listener(map, way.listener);
    } else {
        run_serializer_listeners(map, way.listener);
    }
}

namespace {

// The cast undoes the loss of type in travel; it is right because both callers below pair this
// function with the address of a globals::byte_array.
void call_with_bytes(detail::serializer_functor const& functor, void const* bytes) {
    functor.call(*static_cast<globals::byte_array const*>(bytes));
}

}  // namespace

// The test for an empty map comes first because building the JSON is the costly part.
void base_event::run_serializer_listeners(serializer_map& map, void const* skipped) {
    if (map.empty()) {
        return;
    }
    event_owner envelope(this);
    globals::byte_array const bytes = getByteArray(&envelope);
    // Travel gets the address of the local bytes, so they have to live until it returns; all
    // listeners of the walk read the same array.
    detail::travel(detail::walking(skipped), map, {&call_with_bytes, &bytes});
}

// Looks the listener up before serializing, so a key that is not in this map costs one search and
// no JSON.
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

// The name property holds the address of a member, so the copy registers its own m_name.
// Assignment below need not do so, because the address stays the same.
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

// The property was bound to the address of m_event by the delegated constructor, so setting the
// pointer afterwards is enough for it to be serialized.
event_owner::event_owner(base_event* event) : event_owner() {
    m_event = event;
}

event_owner::~event_owner() = default;

}  // namespace events
