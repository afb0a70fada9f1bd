/*
 * Holds an event's serializer listeners in eight maps: one unfiltered and seven keyed by one, two
 * or all three argument values. Joins build a key from the values and go through one shared add();
 * leaves build the same key to reach the same map. notify_matching looks up the maps whose values
 * match and lets the event run each of them. The numbers and function names passed along serve
 * trace entries and do not affect which map is used.
 */
#include <events/listener_store.h>

#include <events/base_event.h>

namespace events::detail {
namespace {

trace_point at(int line, char const* function) {
    return in_base_event(line, function);
}

trace_point left_map() {
    return at(393, "leave_from_map");
}

// False only when `value` is null; a null listener is recorded and left for leave_filter to
// refuse.
bool is_leave_given(int listener_line, int value_line, char const* function, void const* listener,
                    void const* value) {
    return detail::is_leave_given(at(listener_line, function), at(value_line, function), listener,
                                  {value});
}

}  // namespace

// Keeps only addresses, and stored keys refer to the same types, so all three must outlive the
// store.
serializer_store::serializer_store(key_type const& type_1, key_type const& type_2,
                                   key_type const& type_3)
    : m_types{&type_1, &type_2, &type_3} {}

serializer_store::~serializer_store() = default;

// The functor arrives as an untyped pointer, so the compiler cannot catch a wrong kind. It is
// owned from here on, even if the join is refused.
void serializer_store::add_to_map(void const* functor, void const* listener, map_type& map) {
    add_checked(map, shape_of<serializer_functor>(functor), listener, at(377, "add_to_map"),
                at(378, "add_to_map"));
}

void serializer_store::leave_from_map(void const* listener, map_type& map) {
    leave_checked(map, listener, left_map());
}

void serializer_store::leave(void const* listener) {
    // The result is ignored: a null listener is recorded here and again in leave_from_map, which
    // refuses it.
    are_given(at(204, "leave"), {listener});
    leave_from_map(listener, m_map);
}

// `line` reports a null functor or listener and `value_line` a null argument value. On either, the
// functor is deleted and no filter is created.
void serializer_store::add(filter_map<serializer_functor>& filters, filter_key const& lookup,
                           void const* functor, void const* listener,
                           std::initializer_list<void const*> values, int line, int value_line,
                           char const* function) {
    add_filtered(filters, lookup, shape_of<serializer_functor>(functor), listener, values,
                 {at(line, function), at(value_line, function), at(377, "add_to_map"),
                  at(378, "add_to_map")});
}

// A null functor and a null a1 both report 313, so with both null the same point is recorded
// twice.
void serializer_store::add1(void const* functor, void const* listener, void const* a1) {
    add(m_map1, {{m_types[0], a1}}, functor, listener, {a1}, 313, 313, "add1");
}

void serializer_store::add2(void const* functor, void const* listener, void const* a2) {
    add(m_map2, {{m_types[1], a2}}, functor, listener, {a2}, 320, 320, "add2");
}

void serializer_store::add3(void const* functor, void const* listener, void const* a3) {
    add(m_map3, {{m_types[2], a3}}, functor, listener, {a3}, 327, 327, "add3");
}

void serializer_store::add12(void const* functor, void const* listener, void const* a1,
                             void const* a2) {
    add(m_map12, {{m_types[0], a1}, {m_types[1], a2}}, functor, listener, {a1, a2}, 334, 334,
        "add12");
}

void serializer_store::add13(void const* functor, void const* listener, void const* a1,
                             void const* a3) {
    add(m_map13, {{m_types[0], a1}, {m_types[2], a3}}, functor, listener, {a1, a3}, 344, 344,
        "add13");
}

void serializer_store::add23(void const* functor, void const* listener, void const* a2,
                             void const* a3) {
    add(m_map23, {{m_types[1], a2}, {m_types[2], a3}}, functor, listener, {a2, a3}, 354, 354,
        "add23");
}

// Here a null functor or listener reports 365 and a null value 366.
void serializer_store::add123(void const* functor, void const* listener, void const* a1,
                              void const* a2, void const* a3) {
    add(m_map123, {{m_types[0], a1}, {m_types[1], a2}, {m_types[2], a3}}, functor, listener,
        {a1, a2, a3}, 365, 366, "add123");
}

void serializer_store::leave1(void const* listener, void const* a1) {
    if (is_leave_given(210, 211, "leave1", listener, a1)) {
        m_map1.leave_filter({{m_types[0], a1}}, listener, left_map());
    }
}

void serializer_store::leave2(void const* listener, void const* a2) {
    if (is_leave_given(223, 224, "leave2", listener, a2)) {
        m_map2.leave_filter({{m_types[1], a2}}, listener, left_map());
    }
}

void serializer_store::leave3(void const* listener, void const* a3) {
    if (is_leave_given(236, 237, "leave3", listener, a3)) {
        m_map3.leave_filter({{m_types[2], a3}}, listener, left_map());
    }
}

// Unlike in leave1 to leave3, a null listener ends the leave here, before the filter is searched.
void serializer_store::leave12(void const* listener, void const* a1, void const* a2) {
    if (are_given(at(249, "leave12"), {listener, a1, a2})) {
        m_map12.leave_filter({{m_types[0], a1}, {m_types[1], a2}}, listener, left_map());
    }
}

void serializer_store::leave13(void const* listener, void const* a1, void const* a3) {
    if (are_given(at(263, "leave13"), {listener, a1, a3})) {
        m_map13.leave_filter({{m_types[0], a1}, {m_types[2], a3}}, listener, left_map());
    }
}

void serializer_store::leave23(void const* listener, void const* a2, void const* a3) {
    if (are_given(at(277, "leave23"), {listener, a2, a3})) {
        m_map23.leave_filter({{m_types[1], a2}, {m_types[2], a3}}, listener, left_map());
    }
}

void serializer_store::leave123(void const* listener, void const* a1, void const* a2,
                                void const* a3) {
    if (are_given(at(291, "leave123"), {listener, a1, a2, a3})) {
        m_map123.leave_filter({{m_types[0], a1}, {m_types[1], a2}, {m_types[2], a3}}, listener,
                              left_map());
    }
}

// a2 and a3 tell how many arguments there are: a null a2 stops after m_map and m_map1, and a null
// a3 skips the four maps that need it. With a1 and a2 alone, the order is m_map, m_map1, m_map2,
// m_map12. a1 must be given, since its key is built in every case.
void serializer_store::notify_matching(base_event& event, road const& way, void const* a1,
                                       void const* a2, void const* a3) {
    auto const run = [&event, &way](map_type* map) {
        if (map != nullptr) {
            record_calling_nobody(way, way.unnamed_at);
            event.run_serializers(way, *map);
        }
    };
    run(&m_map);
    run(m_map1.find_matching({{m_types[0], a1}}));
    if (a2 == nullptr) {
        return;
    }
    run(m_map2.find_matching({{m_types[1], a2}}));
    if (a3 != nullptr) {
        run(m_map3.find_matching({{m_types[2], a3}}));
    }
    run(m_map12.find_matching({{m_types[0], a1}, {m_types[1], a2}}));
    if (a3 != nullptr) {
        run(m_map13.find_matching({{m_types[0], a1}, {m_types[2], a3}}));
        run(m_map23.find_matching({{m_types[1], a2}, {m_types[2], a3}}));
        run(m_map123.find_matching({{m_types[0], a1}, {m_types[1], a2}, {m_types[2], a3}}));
    }
}

// Adds two kinds of count: entries of m_map are listeners, those of the other maps are filters.
// Two unfiltered listeners and one a1 value with three listeners give 2 + 1 = 3.
std::int32_t serializer_store::number_of_entries() const {
    return static_cast<std::int32_t>(m_map.size() + m_map1.size() + m_map2.size() + m_map3.size() +
                                     m_map12.size() + m_map13.size() + m_map23.size() +
                                     m_map123.size());
}

}  // namespace events::detail
