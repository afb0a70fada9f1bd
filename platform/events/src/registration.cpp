/*
 * Registers an event by name and attaches std::function listeners to its serialized bytes. Joining
 * finds the wrapper for the name and priority, wraps the function in a functor and hands it over
 * under a key; leaving needs the same name, priority and key.
 */
#include <events/registration.h>

#include <utility>

#include <globals/functional.h>

namespace events::utilities {
namespace {

// A serializer listener over a std::function; the bytes it receives are its own copy.
class serializer_listener : public globals::functional::unary<globals::byte_array> {
public:
    explicit serializer_listener(std::function<void(globals::byte_array&)> listener)
        : m_listener(std::move(listener)) {}
    void call(globals::byte_array const& bytes) const override {
        if (!m_is_destroyed) {
            globals::byte_array copy(bytes);
            m_listener(copy);
        }
    }
    // Once this has run, call() does nothing, even if something still holds the functor. The flag
    // is mutable because both methods are const.
    void destroyed() const override { m_is_destroyed = true; }

private:
    std::function<void(globals::byte_array&)> m_listener;
    mutable bool m_is_destroyed = false;
};

// An unknown name throws; a bad priority or a null wrapper is recorded and gives null, on which
// the join and leave below do nothing.
base_wrapper* wrapper_of(std::string const& name, manager::priority at, char const* purpose,
                         char const* function) {
    return manager::wrapper_at(manager::registered(name, purpose), at,
                               detail::in_registration(31, function),
                               detail::in_registration(32, function));
}

}  // namespace

void register_plain_event(std::string const& name) {
    manager::register_wrappers(name, &events::detail::make_wrapper<event>,
                               detail::in_registration(40, "register_plain_event"),
                               detail::in_registration(41, "register_plain_event"),
                               detail::in_registration(42, "register_plain_event"));
}

void join_serializer_listener(std::string const& name, manager::priority at, void const* key,
                              std::function<void(globals::byte_array&)> listener) {
    if (base_wrapper* const wrapper = wrapper_of(name, at, "join", "join_serializer_listener")) {
        // Created only once the wrapper is known, so a failed lookup leaves no functor to free.
        // The event's argument count is not compared as in manager::joinable, because the listener
        // takes bytes whatever the arguments are.
        wrapper->join_helper_for_serialize(new serializer_listener(std::move(listener)), key);
    }
}

void leave_serializer_listener(std::string const& name, manager::priority at, void const* key) {
    if (base_wrapper* const wrapper =
            wrapper_of(name, at, "leaving", "leave_serializer_listener")) {
        wrapper->leave_from_serialize(key);
    }
}

}  // namespace events::utilities
