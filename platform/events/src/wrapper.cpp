/*
 * Forwards the joins and leaves of an event to one of two stores: the serializer store for the
 * methods with serialize in their names, the typed store for the others. The digits in a method
 * name tell which arguments are filtered on, and the values are passed in that order. The base
 * class serves the serializer side for both wrappers, and each wrapper adds its typed side. The
 * two-argument wrapper records a leave and refuses a join when the filter includes a third
 * argument.
 */
#include <events/wrapper.h>

namespace events::detail {

// The argument count comes from the derived class, 3 for ternary_wrapper and 2 for binary_wrapper,
// and goes on to base_wrapper unchanged.
wrapper_with_serializers::wrapper_with_serializers(std::int32_t number_of_arguments,
                                                   std::string const& name,
                                                   serializer_store& serializers)
    : base_wrapper(number_of_arguments, name), m_serializers(serializers) {}

wrapper_with_serializers::~wrapper_with_serializers() = default;

// Ignores the listener and leaves the serializer store as it is.
void wrapper_with_serializers::leave_all(void const*) {}

// Works on the serializer store alone. A join of the same listener in the typed store is untouched
// and has to be ended through leave().
void wrapper_with_serializers::leave_from_serialize(void const* listener) {
    m_serializers.leave(listener);
}
void wrapper_with_serializers::leave1_from_serialize(void const* listener, void const* a1) {
    m_serializers.leave1(listener, a1);
}
void wrapper_with_serializers::leave2_from_serialize(void const* listener, void const* a2) {
    m_serializers.leave2(listener, a2);
}
void wrapper_with_serializers::leave3_from_serialize(void const* listener, void const* a3) {
    m_serializers.leave3(listener, a3);
}
// The values are all void const*, so the compiler cannot notice a swapped pair. Keep a1 before a2
// here and in the matching join, or the two would name different filters.
void wrapper_with_serializers::leave12_from_serialize(void const* listener, void const* a1,
                                                      void const* a2) {
    m_serializers.leave12(listener, a1, a2);
}
void wrapper_with_serializers::leave13_from_serialize(void const* listener, void const* a1,
                                                      void const* a3) {
    m_serializers.leave13(listener, a1, a3);
}
void wrapper_with_serializers::leave23_from_serialize(void const* listener, void const* a2,
                                                      void const* a3) {
    m_serializers.leave23(listener, a2, a3);
}
void wrapper_with_serializers::leave123_from_serialize(void const* listener, void const* a1,
                                                       void const* a2, void const* a3) {
    m_serializers.leave123(listener, a1, a2, a3);
}

// An unfiltered join names its destination map, while add1 to add123 are given only the filter
// values.
void wrapper_with_serializers::join_helper_for_serialize(void const* functor,
                                                         void const* listener) {
    m_serializers.add_to_map(functor, listener, m_serializers.m_map);
}
void wrapper_with_serializers::join1_helper_for_serialize(void const* functor, void const* listener,
                                                          void const* a1) {
    m_serializers.add1(functor, listener, a1);
}
void wrapper_with_serializers::join2_helper_for_serialize(void const* functor, void const* listener,
                                                          void const* a2) {
    m_serializers.add2(functor, listener, a2);
}
void wrapper_with_serializers::join3_helper_for_serialize(void const* functor, void const* listener,
                                                          void const* a3) {
    m_serializers.add3(functor, listener, a3);
}
void wrapper_with_serializers::join12_helper_for_serialize(void const* functor,
                                                           void const* listener, void const* a1,
                                                           void const* a2) {
    m_serializers.add12(functor, listener, a1, a2);
}
void wrapper_with_serializers::join13_helper_for_serialize(void const* functor,
                                                           void const* listener, void const* a1,
                                                           void const* a3) {
    m_serializers.add13(functor, listener, a1, a3);
}
void wrapper_with_serializers::join23_helper_for_serialize(void const* functor,
                                                           void const* listener, void const* a2,
                                                           void const* a3) {
    m_serializers.add23(functor, listener, a2, a3);
}
// Joins take the functor before the listener, whereas leaves take the listener first and no
// functor. Both are untyped pointers, so exchanging them would still compile.
void wrapper_with_serializers::join123_helper_for_serialize(void const* functor,
                                                            void const* listener, void const* a1,
                                                            void const* a2, void const* a3) {
    m_serializers.add123(functor, listener, a1, a2, a3);
}

// Gives only the serializer share of the count; the derived wrappers add their typed share to it.
std::int32_t wrapper_with_serializers::serializer_joins() const {
    return m_serializers.number_of_entries();
}

ternary_wrapper::ternary_wrapper(std::string const& name, ternary_store& typed,
                                 serializer_store& serializers)
    : wrapper_with_serializers(3, name, serializers), m_typed(typed) {}

ternary_wrapper::~ternary_wrapper() = default;

void ternary_wrapper::leave(void const* listener) {
    m_typed.leave(listener);
}
void ternary_wrapper::leave1(void const* listener, void const* a1) {
    m_typed.leave1(listener, a1);
}
void ternary_wrapper::leave2(void const* listener, void const* a2) {
    m_typed.leave2(listener, a2);
}
void ternary_wrapper::leave3(void const* listener, void const* a3) {
    m_typed.leave3(listener, a3);
}
void ternary_wrapper::leave12(void const* listener, void const* a1, void const* a2) {
    m_typed.leave12(listener, a1, a2);
}
void ternary_wrapper::leave13(void const* listener, void const* a1, void const* a3) {
    m_typed.leave13(listener, a1, a3);
}
void ternary_wrapper::leave23(void const* listener, void const* a2, void const* a3) {
    m_typed.leave23(listener, a2, a3);
}
void ternary_wrapper::leave123(void const* listener, void const* a1, void const* a2,
                               void const* a3) {
    m_typed.leave123(listener, a1, a2, a3);
}

// Counts both stores, so 2 typed entries and 1 serializer entry give 3. A listener with an entry
// in each store is counted twice.
std::int32_t ternary_wrapper::get_number_of_joins() const {
    return m_typed.number_of_entries() + serializer_joins();
}

// Both stores have a member called m_map. The map passed here has to be the typed store's own, so
// that the join is found again by leave(), which goes to m_typed.
void ternary_wrapper::join_helper(void const* functor, void const* listener) {
    m_typed.add_to_map(functor, listener, m_typed.m_map);
}
void ternary_wrapper::join1_helper(void const* functor, void const* listener, void const* a1) {
    m_typed.add1(functor, listener, a1);
}
void ternary_wrapper::join2_helper(void const* functor, void const* listener, void const* a2) {
    m_typed.add2(functor, listener, a2);
}
void ternary_wrapper::join3_helper(void const* functor, void const* listener, void const* a3) {
    m_typed.add3(functor, listener, a3);
}
void ternary_wrapper::join12_helper(void const* functor, void const* listener, void const* a1,
                                    void const* a2) {
    m_typed.add12(functor, listener, a1, a2);
}
void ternary_wrapper::join13_helper(void const* functor, void const* listener, void const* a1,
                                    void const* a3) {
    m_typed.add13(functor, listener, a1, a3);
}
void ternary_wrapper::join23_helper(void const* functor, void const* listener, void const* a2,
                                    void const* a3) {
    m_typed.add23(functor, listener, a2, a3);
}
void ternary_wrapper::join123_helper(void const* functor, void const* listener, void const* a1,
                                     void const* a2, void const* a3) {
    m_typed.add123(functor, listener, a1, a2, a3);
}

namespace {

// Places the reports of binary_wrapper under the event's path with a fixed number and name, such
// as 341 and "leave3", instead of the position in this source file.
constexpr trace_point in_binary_event(int line, char const* function) {
    return trace_point{"events/inc/events/binary_event", line, function};
}

}  // namespace

binary_wrapper::binary_wrapper(std::string const& name, binary_store& typed,
                               serializer_store& serializers)
    : wrapper_with_serializers(2, name, serializers), m_typed(typed) {}

binary_wrapper::~binary_wrapper() = default;

void binary_wrapper::leave(void const* listener) {
    m_typed.leave(listener);
}
void binary_wrapper::leave1(void const* listener, void const* a1) {
    m_typed.leave1(listener, a1);
}
void binary_wrapper::leave2(void const* listener, void const* a2) {
    m_typed.leave2(listener, a2);
}
void binary_wrapper::leave12(void const* listener, void const* a1, void const* a2) {
    m_typed.leave12(listener, a1, a2);
}

// No typed join on a third argument can exist to be removed, because join3_helper refuses it. The
// call is therefore only recorded, its arguments are ignored and m_typed is not touched.
void binary_wrapper::leave3(void const*, void const*) {
    record(in_binary_event(341, "leave3"));
}
// Does not fall back to leave1: a listener joined on a1 alone keeps that join.
void binary_wrapper::leave13(void const*, void const*, void const*) {
    record(in_binary_event(342, "leave13"));
}
void binary_wrapper::leave23(void const*, void const*, void const*) {
    record(in_binary_event(343, "leave23"));
}
// Likewise does not fall back to leave12, so a join on the first two values stays in place.
void binary_wrapper::leave123(void const*, void const*, void const*, void const*) {
    record(in_binary_event(344, "leave123"));
}

// A refused join adds nothing to the typed share, since the refusing helpers call only take() on
// m_typed and none of its add methods.
std::int32_t binary_wrapper::get_number_of_joins() const {
    return m_typed.number_of_entries() + serializer_joins();
}

void binary_wrapper::join_helper(void const* functor, void const* listener) {
    m_typed.add_to_map(functor, listener, m_typed.m_map);
}
void binary_wrapper::join1_helper(void const* functor, void const* listener, void const* a1) {
    m_typed.add1(functor, listener, a1);
}
void binary_wrapper::join2_helper(void const* functor, void const* listener, void const* a2) {
    m_typed.add2(functor, listener, a2);
}
// This is the narrowest filter the typed store is given here; a filter that includes a third
// argument goes to the refusing helpers below.
void binary_wrapper::join12_helper(void const* functor, void const* listener, void const* a1,
                                   void const* a2) {
    m_typed.add12(functor, listener, a1, a2);
}

// A refused functor has the shape of the arguments its listener would have received:
// those of the map of the same filter without the third argument.
void binary_wrapper::join3_helper(void const* functor, void const*, void const*) {
    // Without its third argument this filter is empty, which is index 0, the unfiltered shape. The
    // functor goes through take() first because refuse_join is handed the converted functor, not
    // the untyped pointer.
    refuse_join(in_binary_event(379, "add3"), m_typed.take(0, functor));
}
// Dropping the third argument from 13 leaves a filter on the first, hence index 1. The value
// itself is not passed on, as only the shape matters for the refusal.
void binary_wrapper::join13_helper(void const* functor, void const*, void const*, void const*) {
    refuse_join(in_binary_event(380, "add13"), m_typed.take(1, functor));
}
// Dropping the third argument from 23 leaves a filter on the second, hence index 2.
void binary_wrapper::join23_helper(void const* functor, void const*, void const*, void const*) {
    refuse_join(in_binary_event(381, "add23"), m_typed.take(2, functor));
}
// Dropping the third argument from 123 leaves 12, hence index 3. The indexes thus run in the order
// no filter, 1, 2, 12, and a change to the order of the shape table must be followed in all four
// helpers.
void binary_wrapper::join123_helper(void const* functor, void const*, void const*, void const*,
                                    void const*) {
    refuse_join(in_binary_event(383, "add123"), m_typed.take(3, functor));
}

}  // namespace events::detail
