/*
 * Stores the listeners of an event with three arguments in one unfiltered map and seven filtered
 * by the combinations of argument values. Each map goes with a shape, such as m_map12 with on_12,
 * and the pairing must be the same when a functor is added and when it is called, because functors
 * pass through as untyped pointers. A notification tries all eight maps in a fixed order, so a
 * listener that joined with several filters can run once for each one that matches.
 */
#include <events/listener_store.h>

namespace events::detail {

// The key types are kept by address and stored keys point to them too, so they must outlive the
// store.
ternary_store::ternary_store(key_type const& type_1, key_type const& type_2, key_type const& type_3,
                             shape_table const& shapes)
    : typed_store("events/inc/events/ternary_event", shapes), m_types{&type_1, &type_2, &type_3} {}

ternary_store::~ternary_store() = default;

// This and the seven methods after it take the map from the caller, and nothing in the signature
// ties it to the shape. Passing on_1 functors into a map that is run with another shape would call
// them in the wrong form.
void ternary_store::add_to_map(void const* functor, void const* listener, map_type& map) {
    add_step(all, functor, listener, map, 447, "add_to_map");
}
void ternary_store::add1_to_map(void const* functor, void const* listener, map_type& map) {
    add_step(on_1, functor, listener, map, 463, "add1_to_map");
}
void ternary_store::add2_to_map(void const* functor, void const* listener, map_type& map) {
    add_step(on_2, functor, listener, map, 479, "add2_to_map");
}
void ternary_store::add3_to_map(void const* functor, void const* listener, map_type& map) {
    add_step(on_3, functor, listener, map, 495, "add3_to_map");
}
void ternary_store::add12_to_map(void const* functor, void const* listener, map_type& map) {
    add_step(on_12, functor, listener, map, 511, "add12_to_map");
}
void ternary_store::add13_to_map(void const* functor, void const* listener, map_type& map) {
    add_step(on_13, functor, listener, map, 527, "add13_to_map");
}
void ternary_store::add23_to_map(void const* functor, void const* listener, map_type& map) {
    add_step(on_23, functor, listener, map, 543, "add23_to_map");
}
void ternary_store::add123_to_map(void const* functor, void const* listener, map_type& map) {
    add_step(on_123, functor, listener, map, 559, "add123_to_map");
}

// Carries two trace points: 375 for this method and 463, the one add1_to_map also uses, for the
// later step. The index into m_types must fit the argument, since that type compares and copies
// the value.
void ternary_store::add1(void const* functor, void const* listener, void const* a1) {
    add(on_1, m_map1, {{m_types[0], a1}}, functor, listener, {a1}, 375, 375, "add1", 463,
        "add1_to_map");
}
void ternary_store::add2(void const* functor, void const* listener, void const* a2) {
    add(on_2, m_map2, {{m_types[1], a2}}, functor, listener, {a2}, 383, 383, "add2", 479,
        "add2_to_map");
}
void ternary_store::add3(void const* functor, void const* listener, void const* a3) {
    add(on_3, m_map3, {{m_types[2], a3}}, functor, listener, {a3}, 391, 391, "add3", 495,
        "add3_to_map");
}
void ternary_store::add12(void const* functor, void const* listener, void const* a1,
                          void const* a2) {
    add(on_12, m_map12, {{m_types[0], a1}, {m_types[1], a2}}, functor, listener, {a1, a2}, 399, 399,
        "add12", 511, "add12_to_map");
}
// The key skips m_types[1]. Keys compare position by position, so leave13 and notify_matching must
// build theirs in this same order to find the filter.
void ternary_store::add13(void const* functor, void const* listener, void const* a1,
                          void const* a3) {
    add(on_13, m_map13, {{m_types[0], a1}, {m_types[2], a3}}, functor, listener, {a1, a3}, 410, 410,
        "add13", 527, "add13_to_map");
}
void ternary_store::add23(void const* functor, void const* listener, void const* a2,
                          void const* a3) {
    add(on_23, m_map23, {{m_types[1], a2}, {m_types[2], a3}}, functor, listener, {a2, a3}, 421, 421,
        "add23", 543, "add23_to_map");
}
// The one filtered join here with two points of its own, 433 and 434; the other six give the same
// one twice.
void ternary_store::add123(void const* functor, void const* listener, void const* a1,
                           void const* a2, void const* a3) {
    add(on_123, m_map123, {{m_types[0], a1}, {m_types[1], a2}, {m_types[2], a3}}, functor, listener,
        {a1, a2, a3}, 433, 434, "add123", 559, "add123_to_map");
}

void ternary_store::leave_from_map(void const* listener, map_type& map) {
    leave_checked(map, listener, at(575, "leave_from_map"));
}
// A null listener is recorded at 266 and again at 575, and nothing is removed.
void ternary_store::leave(void const* listener) {
    are_given(at(266, "leave"), {listener});
    leave_from_map(listener, m_map);
}
// A null a1 stops before the lookup. A null listener does not: it is recorded at 272 and, if a1
// has a filter, again at 586.
void ternary_store::leave1(void const* listener, void const* a1) {
    if (is_leave_given(at(272, "leave1"), at(273, "leave1"), listener, {a1})) {
        m_map1.leave_filter({{m_types[0], a1}}, listener, at(586, "leave1_from_map"));
    }
}
void ternary_store::leave2(void const* listener, void const* a2) {
    if (is_leave_given(at(285, "leave2"), at(286, "leave2"), listener, {a2})) {
        m_map2.leave_filter({{m_types[1], a2}}, listener, at(597, "leave2_from_map"));
    }
}
void ternary_store::leave3(void const* listener, void const* a3) {
    if (is_leave_given(at(298, "leave3"), at(299, "leave3"), listener, {a3})) {
        m_map3.leave_filter({{m_types[2], a3}}, listener, at(608, "leave3_from_map"));
    }
}
// Listener and values share one trace point. A null listener still goes on to leave_filter, which
// refuses it, whereas serializer_store::leave12 stops at once.
void ternary_store::leave12(void const* listener, void const* a1, void const* a2) {
    if (is_leave_given(at(311, "leave12"), at(311, "leave12"), listener, {a1, a2})) {
        m_map12.leave_filter({{m_types[0], a1}, {m_types[1], a2}}, listener,
                             at(619, "leave12_from_map"));
    }
}
void ternary_store::leave13(void const* listener, void const* a1, void const* a3) {
    if (is_leave_given(at(325, "leave13"), at(325, "leave13"), listener, {a1, a3})) {
        m_map13.leave_filter({{m_types[0], a1}, {m_types[2], a3}}, listener,
                             at(630, "leave13_from_map"));
    }
}
void ternary_store::leave23(void const* listener, void const* a2, void const* a3) {
    if (is_leave_given(at(339, "leave23"), at(339, "leave23"), listener, {a2, a3})) {
        m_map23.leave_filter({{m_types[1], a2}, {m_types[2], a3}}, listener,
                             at(641, "leave23_from_map"));
    }
}
// With the listener and a2 both null, 353 is recorded twice and the filters are not searched.
void ternary_store::leave123(void const* listener, void const* a1, void const* a2, void const* a3) {
    if (is_leave_given(at(353, "leave123"), at(353, "leave123"), listener, {a1, a2, a3})) {
        m_map123.leave_filter({{m_types[0], a1}, {m_types[1], a2}, {m_types[2], a3}}, listener,
                              at(652, "leave123_from_map"));
    }
}

// All three values must be given: no null ends the lookups early, as a null a2 or a3 does in the
// serializer store.
void ternary_store::notify_matching(road const& way, void const* a1, void const* a2,
                                    void const* a3) {
    // Each call is handed all three values whatever its shape, from an array that must last until
    // the final travel returns.
    void const* const given[3] = {a1, a2, a3};
    travel(way, m_map, call(all, given));
    // Each lookup happens just before its own run, so filters added or dropped by listeners in an
    // earlier step count in the later ones.
    travel(way, m_map1.find_matching({{m_types[0], a1}}), call(on_1, given),
           at(1275, "run_listener1"));
    travel(way, m_map2.find_matching({{m_types[1], a2}}), call(on_2, given),
           at(1286, "run_listener2"));
    travel(way, m_map3.find_matching({{m_types[2], a3}}), call(on_3, given),
           at(1297, "run_listener3"));
    travel(way, m_map12.find_matching({{m_types[0], a1}, {m_types[1], a2}}), call(on_12, given),
           at(1308, "run_listener12"));
    travel(way, m_map13.find_matching({{m_types[0], a1}, {m_types[2], a3}}), call(on_13, given),
           at(1319, "run_listener13"));
    travel(way, m_map23.find_matching({{m_types[1], a2}, {m_types[2], a3}}), call(on_23, given),
           at(1330, "run_listener23"));
    travel(way, m_map123.find_matching({{m_types[0], a1}, {m_types[1], a2}, {m_types[2], a3}}),
           call(on_123, given), at(1341, "run_listener123"));
}

// A filter counts once however many listeners it holds: one unfiltered listener plus two listeners
// on the same a1 and a2 give 1 + 1 = 2.
std::int32_t ternary_store::number_of_entries() const {
    return static_cast<std::int32_t>(m_map.size() + m_map1.size() + m_map2.size() + m_map3.size() +
                                     m_map12.size() + m_map13.size() + m_map23.size() +
                                     m_map123.size());
}

}  // namespace events::detail
