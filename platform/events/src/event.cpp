/*
 * Carries out the firing of the argument-less event and the joins and leaves of its wrapper and of
 * the one-argument wrapper. Joins arrive with an untyped functor; the accepted ones go into a map
 * under the listener's key, and the firing later calls them through the type they were stored as.
 * Filters on arguments the event does not have are refused: a leave only leaves a trace entry, and
 * a join also disposes of the functor, which needs its real type. The one-argument wrapper passes
 * what it supports on to its typed store.
 */
#include <events/event.h>

#include <fmt/format.h>

#include <globals/exception.h>

namespace events {

using generator = globals::functional::generator;
using bytes_functor = globals::functional::unary<globals::byte_array>;

namespace {

// The second parameter would carry the arguments and is ignored, as there are none. The cast
// relies on join_helper, which puts functors into the typed map as generators.
void call_generator(detail::functor const& functor, void const*) {
    static_cast<generator const&>(functor).call();
}

}  // namespace

event::event(std::string const& name, bool copy, listener_block* listeners)
    : base_event(name, copy), m_listeners(listeners) {}

event::~event() = default;

void event::notify() {
    // Has to come before the first use of m_listeners, since an event may be built without a
    // block.
    if (!detail::are_given(detail::in_framework_event(18, "notify"), {m_listeners})) {
        return;
    }
    // The typed listeners come first and receive no data, hence the null next to the function.
    detail::travel(detail::walking(m_skip_listener), m_listeners->typed,
                   {&call_generator, nullptr});
    // The skipped listener is passed again: the two maps are walked separately, and without it
    // here its serializer entry would still be called.
    run_serializer_listeners(m_listeners->serializers, m_skip_listener);
}

void event::notify(void const* listener) {
    // Unlike the form above, this one also needs a listener, because it is the key looked up in
    // both maps.
    if (!detail::are_given(detail::in_framework_event(27, "notify"), {m_listeners, listener})) {
        return;
    }
    detail::travel(detail::calling_only(listener), m_listeners->typed, {&call_generator, nullptr});
    run_serializer_listener(m_listeners->serializers, listener);
}

void event::copy_arguments(base_event const*) {}

void event::set_argument_1_with_void_pointer(void const*) {
    throw globals::exception(fmt::format("Event \"{}\" has not 1 arguments", m_name));
}

namespace {

// Records the attempt and nothing more: no exception is thrown and no map changes.
void refuse_leave(int line, char const* function) {
    detail::record(detail::in_framework_event(line, function));
}

// F must be the type the functor was really created with, since the functor is freed through the
// shape made from it and the void pointer no longer tells.
template <typename F>
void refuse_join(int line, char const* function, void const* functor) {
    detail::refuse_join(detail::in_framework_event(line, function), detail::shape_of<F>(functor));
}

}  // namespace

// The 0 is the number of arguments of the event; the one-argument wrapper passes 1 in the same
// place.
wrapper<event>::wrapper(std::string const& name) : base_wrapper(0, name) {}

wrapper<event>::~wrapper() = default;

// Hands over the address of the maps and not a copy, so a listener that joins after this call is
// still reached when the event fires.
base_event* wrapper<event>::create_event(std::string const& name, bool copy) {
    return new event(name, copy, &m_listeners);
}

void wrapper<event>::leave_all(void const*) {}

// A listener's typed and serializer entries are separate, and this looks only at the typed map.
void wrapper<event>::leave(void const* listener) {
    detail::leave_checked(m_listeners.typed, listener, detail::in_framework_event(66, "leave"));
}

// The listener and the value are ignored here and in the filtered leaves below: the filtered joins
// store nothing, so there is no entry to look for.
void wrapper<event>::leave1(void const*, void const*) {
    refuse_leave(83, "leave1");
}
void wrapper<event>::leave2(void const*, void const*) {
    refuse_leave(73, "leave2");
}
void wrapper<event>::leave3(void const*, void const*) {
    refuse_leave(76, "leave3");
}
void wrapper<event>::leave12(void const*, void const*, void const*) {
    refuse_leave(86, "leave12");
}
void wrapper<event>::leave13(void const*, void const*, void const*) {
    refuse_leave(82, "leave13");
}
void wrapper<event>::leave23(void const*, void const*, void const*) {
    refuse_leave(85, "leave23");
}
void wrapper<event>::leave123(void const*, void const*, void const*, void const*) {
    refuse_leave(88, "leave123");
}

// The counterpart of join_helper_for_serialize; the typed entry of the same listener is left
// alone.
void wrapper<event>::leave_from_serialize(void const* listener) {
    detail::leave_checked(m_listeners.serializers, listener,
                          detail::in_framework_event(93, "leave_from_serialize"));
}
void wrapper<event>::leave1_from_serialize(void const*, void const*) {
    refuse_leave(96, "leave1_from_serialize");
}
void wrapper<event>::leave2_from_serialize(void const*, void const*) {
    refuse_leave(99, "leave2_from_serialize");
}
void wrapper<event>::leave3_from_serialize(void const*, void const*) {
    refuse_leave(102, "leave3_from_serialize");
}
void wrapper<event>::leave12_from_serialize(void const*, void const*, void const*) {
    refuse_leave(105, "leave12_from_serialize");
}
void wrapper<event>::leave13_from_serialize(void const*, void const*, void const*) {
    refuse_leave(108, "leave13_from_serialize");
}
void wrapper<event>::leave23_from_serialize(void const*, void const*, void const*) {
    refuse_leave(111, "leave23_from_serialize");
}
void wrapper<event>::leave123_from_serialize(void const*, void const*, void const*, void const*) {
    refuse_leave(114, "leave123_from_serialize");
}

// The sizes are added as size_t and then narrowed to the 32-bit result.
std::int32_t wrapper<event>::get_number_of_joins() const {
    return static_cast<std::int32_t>(m_listeners.typed.size() + m_listeners.serializers.size());
}

// Stores the functor with the generator shape, the type call_generator casts back to. If one of
// the two changes, the other must follow.
void wrapper<event>::join_helper(void const* functor, void const* listener) {
    detail::add_checked(m_listeners.typed, detail::shape_of<generator>(functor), listener,
                        detail::in_framework_event(123, "add_to_map"),
                        detail::in_framework_event(124, "add_to_map"));
}

// A filtered listener of an argument-less event would receive nothing: a generator.
void wrapper<event>::join1_helper(void const* functor, void const*, void const*) {
    refuse_join<generator>(97, "add1", functor);
}
void wrapper<event>::join2_helper(void const* functor, void const*, void const*) {
    refuse_join<generator>(132, "add2", functor);
}
void wrapper<event>::join3_helper(void const* functor, void const*, void const*) {
    refuse_join<generator>(135, "add3", functor);
}
void wrapper<event>::join12_helper(void const* functor, void const*, void const*, void const*) {
    refuse_join<generator>(100, "add12", functor);
}
void wrapper<event>::join13_helper(void const* functor, void const*, void const*, void const*) {
    refuse_join<generator>(141, "add13", functor);
}
void wrapper<event>::join23_helper(void const* functor, void const*, void const*, void const*) {
    refuse_join<generator>(144, "add23", functor);
}
void wrapper<event>::join123_helper(void const* functor, void const*, void const*, void const*,
                                    void const*) {
    refuse_join<generator>(148, "add123", functor);
}

// The shape is the unary functor on globals::byte_array, because the serializer listeners of an
// event are called with its bytes.
void wrapper<event>::join_helper_for_serialize(void const* functor, void const* listener) {
    detail::add_checked(m_listeners.serializers, detail::shape_of<bytes_functor>(functor), listener,
                        detail::in_framework_event(153, "add_to_map"),
                        detail::in_framework_event(154, "add_to_map"));
}
// Refused with the bytes shape whatever the filter: a serializer listener receives the whole event
// as bytes, so a filter takes nothing away from what its functor accepts. The typed joins above
// use the generator shape instead.
void wrapper<event>::join1_helper_for_serialize(void const* functor, void const*, void const*) {
    refuse_join<bytes_functor>(157, "add1", functor);
}
void wrapper<event>::join2_helper_for_serialize(void const* functor, void const*, void const*) {
    refuse_join<bytes_functor>(160, "add2", functor);
}
void wrapper<event>::join3_helper_for_serialize(void const* functor, void const*, void const*) {
    refuse_join<bytes_functor>(163, "add3", functor);
}
void wrapper<event>::join12_helper_for_serialize(void const* functor, void const*, void const*,
                                                 void const*) {
    refuse_join<bytes_functor>(167, "add12", functor);
}
void wrapper<event>::join13_helper_for_serialize(void const* functor, void const*, void const*,
                                                 void const*) {
    refuse_join<bytes_functor>(171, "add13", functor);
}
void wrapper<event>::join23_helper_for_serialize(void const* functor, void const*, void const*,
                                                 void const*) {
    refuse_join<bytes_functor>(175, "add23", functor);
}
void wrapper<event>::join123_helper_for_serialize(void const* functor, void const*, void const*,
                                                  void const*, void const*) {
    refuse_join<bytes_functor>(179, "add123", functor);
}

namespace detail {
namespace {

// Uses the same path label as the plain wrapper, so the numbers passed from here on are what
// separates the two in the trace.
void refuse_leave_of_one(int line, char const* function) {
    record(in_framework_event(line, function));
}

// The shapes a refused functor can have: it would have received the argument (the
// shape of the unfiltered map), or nothing when the filter covered it (that of the
// argument's filter).
enum refused_shape { with_argument = 0, with_nothing = 1 };

}  // namespace

// Passes 1 as the number of arguments. The typed store is only bound here, not used, and the
// serializer store goes to the base, which handles the serializer side.
unary_wrapper::unary_wrapper(std::string const& name, unary_store& typed,
                             serializer_store& serializers)
    : wrapper_with_serializers(1, name, serializers), m_typed(typed) {}

unary_wrapper::~unary_wrapper() = default;

void unary_wrapper::leave(void const* listener) {
    m_typed.leave(listener);
}
// The one filtered leave that is supported: the store looks under the value of argument 1.
void unary_wrapper::leave1(void const* listener, void const* a1) {
    m_typed.leave1(listener, a1);
}
void unary_wrapper::leave2(void const*, void const*) {
    refuse_leave_of_one(128, "leave2");
}
void unary_wrapper::leave3(void const*, void const*) {
    refuse_leave_of_one(129, "leave3");
}
// The filter is refused as a whole and not cut down to its argument 1: a listener that joined
// through join1_helper with the same a1 stays joined.
void unary_wrapper::leave12(void const*, void const*, void const*) {
    refuse_leave_of_one(131, "leave12");
}
void unary_wrapper::leave13(void const*, void const*, void const*) {
    refuse_leave_of_one(134, "leave13");
}
void unary_wrapper::leave23(void const*, void const*, void const*) {
    refuse_leave_of_one(137, "leave23");
}
void unary_wrapper::leave123(void const*, void const*, void const*, void const*) {
    refuse_leave_of_one(140, "leave123");
}

// The typed count comes from the store, filtered entries included, and the serializer count from
// the base class; a listener on both sides is in both numbers.
std::int32_t unary_wrapper::get_number_of_joins() const {
    return m_typed.number_of_entries() + serializer_joins();
}

// Unfiltered, so the functor is stored to receive the argument at each firing.
void unary_wrapper::join_helper(void const* functor, void const* listener) {
    m_typed.add_to_map(functor, listener);
}
// With argument 1 fixed by the filter, the functor takes nothing: the listener already knows the
// value it joined for.
void unary_wrapper::join1_helper(void const* functor, void const* listener, void const* a1) {
    m_typed.add1(functor, listener, a1);
}
// A filter on argument 2 does not cover argument 1, so the functor was made to take that argument.
// The choice of shape decides how it is freed.
void unary_wrapper::join2_helper(void const* functor, void const*, void const*) {
    refuse_join(in_framework_event(155, "add2"), m_typed.take(with_argument, functor));
}
void unary_wrapper::join3_helper(void const* functor, void const*, void const*) {
    refuse_join(in_framework_event(158, "add3"), m_typed.take(with_argument, functor));
}
// Here argument 1 is part of the filter, so the functor takes nothing and the other shape applies.
// The same holds for the filters 13 and 123.
void unary_wrapper::join12_helper(void const* functor, void const*, void const*, void const*) {
    refuse_join(in_framework_event(161, "add12"), m_typed.take(with_nothing, functor));
}
void unary_wrapper::join13_helper(void const* functor, void const*, void const*, void const*) {
    refuse_join(in_framework_event(164, "add13"), m_typed.take(with_nothing, functor));
}
// Arguments 2 and 3 leave argument 1 uncovered, so this goes back to the shape that takes it,
// unlike its neighbours above and below.
void unary_wrapper::join23_helper(void const* functor, void const*, void const*, void const*) {
    refuse_join(in_framework_event(167, "add23"), m_typed.take(with_argument, functor));
}
// Refused like the rest, though a1 alone would be a filter the store supports: the listener is not
// joined at all, not even for argument 1.
void unary_wrapper::join123_helper(void const* functor, void const*, void const*, void const*,
                                   void const*) {
    refuse_join(in_framework_event(171, "add123"), m_typed.take(with_nothing, functor));
}

}  // namespace detail

}  // namespace events
