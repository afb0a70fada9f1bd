/*
 * Keeps the listeners of a two-argument event in four maps, by what they filter on: nothing, the
 * first argument, the second, or both. Each add and leave goes to the one map of its filter, and a
 * firing visits all four in a fixed order. The argument types are known only as key types held by
 * address, so values travel as untyped pointers paired with their type. The numbers and names
 * passed along are labels for the trace.
 */
#include <events/listener_store.h>

namespace events::detail {

// The key types are kept by address, not copied, so the objects passed in must outlive the store.
binary_store::binary_store(key_type const& type_1, key_type const& type_2,
                           shape_table const& shapes)
    : typed_store("events/inc/events/binary_event", shapes), m_types{&type_1, &type_2} {}

binary_store::~binary_store() = default;

// The first argument of add_step names the functor's shape and has to fit the map: a functor
// stored under the wrong one would be called with the wrong arguments.
void binary_store::add_to_map(void const* functor, void const* listener, map_type& map) {
    add_step(all, functor, listener, map, 388, "add_to_map");
}
void binary_store::add1_to_map(void const* functor, void const* listener, map_type& map) {
    add_step(on_1, functor, listener, map, 404, "add1_to_map");
}
void binary_store::add2_to_map(void const* functor, void const* listener, map_type& map) {
    add_step(on_2, functor, listener, map, 420, "add2_to_map");
}
void binary_store::add12_to_map(void const* functor, void const* listener, map_type& map) {
    add_step(on_12, functor, listener, map, 436, "add12_to_map");
}

// The filter is the pair of type and value, so m_types[0] must go with a1 and m_types[1] with a2;
// swapped, the value would be read as the other type.
void binary_store::add1(void const* functor, void const* listener, void const* a1) {
    add(on_1, m_map1, {{m_types[0], a1}}, functor, listener, {a1}, 354, 354, "add1", 404,
        "add1_to_map");
}
void binary_store::add2(void const* functor, void const* listener, void const* a2) {
    add(on_2, m_map2, {{m_types[1], a2}}, functor, listener, {a2}, 362, 362, "add2", 420,
        "add2_to_map");
}
void binary_store::add12(void const* functor, void const* listener, void const* a1,
                         void const* a2) {
    add(on_12, m_map12, {{m_types[0], a1}, {m_types[1], a2}}, functor, listener, {a1, a2}, 370, 370,
        "add12", 436, "add12_to_map");
}

void binary_store::leave_from_map(void const* listener, map_type& map) {
    leave_checked(map, listener, at(452, "leave_from_map"));
}
void binary_store::leave(void const* listener) {
    are_given(at(297, "leave"), {listener});
    leave_from_map(listener, m_map);
}
// Needs the same filter value the listener joined with. Entries of that listener in the other
// maps, or under another value of argument 1, stay.
void binary_store::leave1(void const* listener, void const* a1) {
    if (is_leave_given(at(303, "leave1"), at(304, "leave1"), listener, {a1})) {
        m_map1.leave_filter({{m_types[0], a1}}, listener, at(463, "leave1_from_map"));
    }
}
void binary_store::leave2(void const* listener, void const* a2) {
    if (is_leave_given(at(316, "leave2"), at(317, "leave2"), listener, {a2})) {
        m_map2.leave_filter({{m_types[1], a2}}, listener, at(474, "leave2_from_map"));
    }
}
void binary_store::leave12(void const* listener, void const* a1, void const* a2) {
    if (is_leave_given(at(329, "leave12"), at(329, "leave12"), listener, {a1, a2})) {
        m_map12.leave_filter({{m_types[0], a1}, {m_types[1], a2}}, listener,
                             at(485, "leave12_from_map"));
    }
}

// Order of a firing: unfiltered listeners, then those on argument 1, on argument 2, and on both.
// Fired with (5, 7), it reaches the filters 5, 7 and (5, 7) besides the unfiltered ones. A
// listener present in several of these is called from each.
void binary_store::notify_matching(road const& way, void const* a1, void const* a2) {
    // The array has a slot for a third argument, which a two-argument event leaves null.
    void const* const given[3] = {a1, a2, nullptr};
    travel(way, m_map, call(all, given));
    travel(way, m_map1.find_matching({{m_types[0], a1}}), call(on_1, given),
           at(679, "run_listener1"));
    travel(way, m_map2.find_matching({{m_types[1], a2}}), call(on_2, given),
           at(690, "run_listener2"));
    travel(way, m_map12.find_matching({{m_types[0], a1}, {m_types[1], a2}}), call(on_12, given),
           at(701, "run_listener12"));
}

// Adds the sizes of the four maps without merging: a listener found in two of them is not reduced
// to one.
std::int32_t binary_store::number_of_entries() const {
    return static_cast<std::int32_t>(m_map.size() + m_map1.size() + m_map2.size() + m_map12.size());
}

}  // namespace events::detail
