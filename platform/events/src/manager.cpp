/*
 * Keeps a registry from event name to one wrapper per priority, and fires events through it. A
 * name must be registered before joining, leaving or creating can find it; an unknown name throws,
 * while null objects, bad priorities and null wrappers are recorded as trace entries. Firing
 * creates the events from the highest priority down, passes them one by one to the caller's notify
 * function and deletes each afterwards.
 */
#include <events/manager.h>

#include <fmt/format.h>

#include <globals/exception.h>

namespace events {

// The map is never deleted, so it stays usable while other static objects are destroyed.
std::map<std::string, manager::wrappers>& manager::m_event_wrappers_map =
    *new std::map<std::string, manager::wrappers>();

namespace {

// The word of a wrong number of arguments for a join that expects `expected`.
char const* arity_word(int expected) {
    switch (expected) {
        case 1:
            return "unary";
        case 2:
            return "binary";
        default:
            return "ternary";
    }
}

}  // namespace

// An empty name is recorded but still registered, and a repeated name keeps its first wrappers. A
// null wrapper is recorded and still takes its place, because the position in the vector is the
// priority.
void manager::register_wrappers(std::string const& name, wrapper_maker make,
                                detail::trace_point const& empty_name,
                                detail::trace_point const& repeated,
                                detail::trace_point const& no_wrapper) {
    if (name.empty()) {
        detail::record(empty_name);
    }
    if (m_event_wrappers_map.count(name) != 0) {
        detail::record(repeated);
        return;
    }
    wrappers made;
    made.reserve(number_of_priorities);
    for (std::size_t level = 0; level < number_of_priorities; ++level) {
        base_wrapper* const wrapper = make(name);
        detail::are_given(no_wrapper, {wrapper});
        made.push_back(wrapper);
    }
    m_event_wrappers_map.emplace(name, std::move(made));
}

manager::wrappers const& manager::registered(std::string const& name, char const* purpose) {
    auto const found = m_event_wrappers_map.find(name);
    if (found == m_event_wrappers_map.end()) {
        throw globals::exception(
            fmt::format("There is no event with name \"{}\" for {}", name, purpose));
    }
    return found->second;
}

base_wrapper* manager::wrapper_at(wrappers const& entry, priority at,
                                  detail::trace_point const& out_of_range,
                                  detail::trace_point const& missing) {
    if (at >= entry.size()) {
        detail::record(out_of_range);
        return nullptr;
    }
    base_wrapper* const wrapper = entry[at];
    if (wrapper == nullptr) {
        detail::record(missing);
    }
    return wrapper;
}

// The trace points are offsets from first_line: with 100, a null object gives 100, an empty name
// 101, a bad priority 106 and a null wrapper 107. A null object returns before the lookup, so an
// unknown name does not throw then.
base_wrapper* manager::joinable(std::string const& name, void const* object, priority at,
                                int expected, int first_line, char const* function) {
    if (object == nullptr) {
        detail::record(manager::at(first_line, function));
        return nullptr;
    }
    if (name.empty()) {
        detail::record(manager::at(first_line + 1, function));
    }
    wrappers const& entry = registered(name, "join");
    base_wrapper* const wrapper = wrapper_at(entry, at, manager::at(first_line + 6, function),
                                             manager::at(first_line + 7, function));
    // With `expected` 1, an event of two arguments throws with the word "unary": the text names
    // what the join wanted, not what the event is.
    if (wrapper != nullptr && wrapper->get_number_of_arguments() != expected) {
        throw globals::exception(
            fmt::format("The event \"{}\" is not {}", name, arity_word(expected)));
    }
    return wrapper;
}

// Takes no argument count, so a leave is not refused for one. The offsets from first_line are 0, 5
// and 6.
base_wrapper* manager::leavable(std::string const& name, priority at, int first_line,
                                char const* function) {
    if (name.empty()) {
        detail::record(manager::at(first_line, function));
    }
    wrappers const& entry = registered(name, "leaving");
    return wrapper_at(entry, at, manager::at(first_line + 5, function),
                      manager::at(first_line + 6, function));
}

// The caller owns the events. Null wrappers are skipped, so the result can be shorter than the
// entry, but a null event is recorded and kept.
std::vector<base_event*> manager::create_events(std::string const& name, bool copy) {
    if (name.empty()) {
        detail::record(at(1116, "create_events"));
    }
    auto const found = m_event_wrappers_map.find(name);
    if (found == m_event_wrappers_map.end()) {
        throw globals::exception("unsupported_event_type " + name);
    }
    wrappers const& entry = found->second;
    std::vector<base_event*> events;
    events.reserve(entry.size());
    for (auto wrapper = entry.rbegin(); wrapper != entry.rend(); ++wrapper) {
        if (*wrapper == nullptr) {
            detail::record(at(1125, "create_events"));
            continue;
        }
        base_event* const event = (*wrapper)->create_event(name, copy);
        detail::are_given(at(1127, "create_events"), {event});
        events.push_back(event);
    }
    return events;
}

// Starts at `first` because fire has already deleted the events before it.
void manager::delete_events(std::vector<base_event*> const& events, unsigned first) {
    for (std::size_t index = first; index < events.size(); ++index) {
        if (events[index] == nullptr) {
            detail::record(at(1153, "delete_events"));
            continue;
        }
        delete events[index];
    }
}

void manager::fire(std::string const& name, typed_notification notify_as, void const* arguments) {
    // Frees the events not yet notified, the failing one included, on every way out.
    struct unnotified {
        std::vector<base_event*> events;
        unsigned next = 0;
        ~unnotified() { delete_events(events, next); }
    } firing{create_events(name, false)};

    while (firing.next < firing.events.size()) {
        base_event* const event = firing.events[firing.next];
        if (event == nullptr) {
            detail::record(at(903, "notify"));
        }
        if (!notify_as(event, arguments)) {
            throw globals::exception("Incorrect event parameters - " + name);
        }
        // Advances before the delete, so the guard does not free this event again. If the second
        // of three events fails, `next` is 1: the first is already gone and the guard frees the
        // other two.
        ++firing.next;
        delete event;
    }
}

}  // namespace events
