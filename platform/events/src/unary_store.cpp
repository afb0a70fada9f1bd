/*
 * Keeps the listeners of a one-argument event in two places, m_map for joins without a filter and
 * m_map1 for joins on a value of a1. The shape index has to agree with the map, all with m_map and
 * on_1 with m_map1, both when a functor is added and when it is called.
 */
#include <events/listener_store.h>

namespace events::detail {

unary_store::unary_store(key_type const& type_1, shape_table const& shapes)
    : typed_store("events/inc/events/unary_event", shapes), m_type(&type_1) {}

unary_store::~unary_store() = default;

void unary_store::add_to_map(void const* functor, void const* listener) {
    add_step(all, functor, listener, m_map, 104, "add_to_map");
}

void unary_store::add1(void const* functor, void const* listener, void const* a1) {
    trace_point const join_at = at(108, "add1");
    add_filtered(m_map1, {{m_type, a1}}, take(on_1, functor), listener, {a1},
                 {join_at, join_at, join_at, join_at});
}

void unary_store::leave(void const* listener) {
    leave_checked(m_map, listener, at(115, "leave"));
}

void unary_store::leave1(void const* listener, void const* a1) {
    // The filtered map is touched only when this check accepts the listener and a1.
    if (is_leave_given(at(118, "leave1"), at(118, "leave1"), listener, {a1})) {
        m_map1.leave_filter({{m_type, a1}}, listener, at(120, "leave1"));
    }
}

// Unfiltered listeners are visited before those whose filter matches a1. Both passes share one
// array of three slots, with null in the two that this event does not fill.
void unary_store::notify_matching(road const& way, void const* a1) {
    void const* const given[3] = {a1, nullptr, nullptr};
    travel(way, m_map, call(all, given));
    travel(way, m_map1.find_matching({{m_type, a1}}), call(on_1, given));
}

std::int32_t unary_store::number_of_entries() const {
    return static_cast<std::int32_t>(m_map.size() + m_map1.size());
}

}  // namespace events::detail
