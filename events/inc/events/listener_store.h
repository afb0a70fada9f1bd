#pragma once

#include <cstdint>

#include <events/listener_map.h>

// The listener stores of the events: their maps and every join, leave and walk of
// them, for any argument types. A store learns its types from two small tables:
// the key types of its arguments (how filter values compare, copy and go), and for
// the typed stores the shapes of their functors (how a functor handed in is taken,
// and how it is called with the arguments its filter leaves open). The typed event
// classes only make those tables, so a new event shape adds tables, not machinery.
namespace events {

class base_event;

namespace detail {

// The shapes of the functors of a typed store, one per map in store order (all,
// then filtered on 1, 2, 3, 12, 13, 23, 123; fewer for fewer arguments). `take`
// turns a functor handed in as void const* back into the shape it was made as;
// `call` calls a functor of that shape with the arguments that its filter leaves
// open, taken from the event's arguments (an array of three pointers, null where
// the event has fewer).
struct shape_table {
    functor const* (*take[8])(void const* functor);
    void (*call[8])(functor const& functor, void const* arguments);
};

template <typename Shape>
functor const* take_as(void const* functor) {
    return shape_of<Shape>(functor);
}

// Argument N (0, 1 or 2) of the arguments that a shape's `call` receives.
template <typename A>
A const& argument_at(void const* arguments, int index) {
    return value_of<A>(static_cast<void const* const*>(arguments)[index]);
}

// The serializer listeners of one wrapper: listeners that receive the whole event
// serialized, unfiltered or filtered on any subset of the three arguments (a
// two-argument event has void* as the third type, a one-argument event as the
// second and third, and notification reads only the maps of their own arguments).
//
// The store owns its functors. One listener has at most one functor per map; a
// second join replaces the first, a leave switches the functor off at once. A
// join, leave or value with a missing pointer records its entry and stores or
// removes nothing. Entries carry the lines of events/inc/events/base_event.
class serializer_store {
public:
    using map_type = serializer_map;

    serializer_store(key_type const& type_1, key_type const& type_2, key_type const& type_3);
    serializer_store(serializer_store const&) = delete;
    serializer_store& operator=(serializer_store const&) = delete;
    ~serializer_store();

    void add_to_map(void const* functor, void const* listener, map_type& map);
    void leave_from_map(void const* listener, map_type& map);
    void leave(void const* listener);
    void add1(void const* functor, void const* listener, void const* a1);
    void add2(void const* functor, void const* listener, void const* a2);
    void add3(void const* functor, void const* listener, void const* a3);
    void add12(void const* functor, void const* listener, void const* a1, void const* a2);
    void add13(void const* functor, void const* listener, void const* a1, void const* a3);
    void add23(void const* functor, void const* listener, void const* a2, void const* a3);
    void add123(void const* functor, void const* listener, void const* a1, void const* a2,
                void const* a3);
    void leave1(void const* listener, void const* a1);
    void leave2(void const* listener, void const* a2);
    void leave3(void const* listener, void const* a3);
    void leave12(void const* listener, void const* a1, void const* a2);
    void leave13(void const* listener, void const* a1, void const* a3);
    void leave23(void const* listener, void const* a2, void const* a3);
    void leave123(void const* listener, void const* a1, void const* a2, void const* a3);

    // Runs `event`'s serializer listeners of the maps whose filters the arguments
    // match, in notification order: all, then those filtered on 1, 2, 3, 12, 13, 23,
    // 123. An event with fewer arguments passes null for the missing ones, and only
    // the maps of its own are visited.
    void notify_matching(base_event& event, road const& way, void const* a1, void const* a2,
                         void const* a3);

    // Listeners of the unfiltered map plus filter keys of the filtered ones.
    std::int32_t number_of_entries() const;

    map_type m_map;
    filter_map<serializer_functor> m_map1;
    filter_map<serializer_functor> m_map2;
    filter_map<serializer_functor> m_map3;
    filter_map<serializer_functor> m_map12;
    filter_map<serializer_functor> m_map13;
    filter_map<serializer_functor> m_map23;
    filter_map<serializer_functor> m_map123;

private:
    void add(filter_map<serializer_functor>& filters, filter_key const& lookup, void const* functor,
             void const* listener, std::initializer_list<void const*> values, int line,
             int value_line, char const* function);

    key_type const* m_types[3];
};

// What the three typed stores share: the shapes of their functors, taken and
// called by map index (store order), and the steps of a join that record at the
// lines of their event's header, `file`.
class typed_store {
public:
    // The functor handed in for the map at `index` (store order), as its shape.
    functor const* take(int index, void const* functor) const;

protected:
    typed_store(char const* file, shape_table const& shapes);
    typed_store(typed_store const&) = delete;
    typed_store& operator=(typed_store const&) = delete;
    ~typed_store();

    trace_point at(int line, char const* function) const { return {m_file, line, function}; }

    // A call of the functors of the map at `index` with the event's arguments.
    caller<functor> call(int index, void const* const* arguments) const {
        return caller<functor>{m_shapes->call[index], arguments};
    }

    // Joins `map` as the map at `index`: a missing functor is recorded at `line`, a
    // missing listener on the next.
    void add_step(int index, void const* functor, void const* listener, typed_map& map, int line,
                  char const* function);

    // A filtered join, which records at `line` (a missing value at `value_line`), and
    // its step into the filter's map at `step_line` and the line after it.
    void add(int index, filter_map<functor>& filters, filter_key const& lookup, void const* functor,
             void const* listener, std::initializer_list<void const*> values, int line,
             int value_line, char const* function, int step_line, char const* step);

private:
    char const* m_file;
    shape_table const* m_shapes;
};

// The typed listeners of one three-argument wrapper: unfiltered (m_map, called with
// all three arguments) or filtered on any subset of the arguments (called with the
// rest). Joins and leaves behave as in serializer_store, whose design it shares;
// the entries carry the lines of events/inc/events/ternary_event.
class ternary_store : public typed_store {
public:
    using map_type = typed_map;

    ternary_store(key_type const& type_1, key_type const& type_2, key_type const& type_3,
                  shape_table const& shapes);
    ~ternary_store();

    void add_to_map(void const* functor, void const* listener, map_type& map);
    void add1_to_map(void const* functor, void const* listener, map_type& map);
    void add2_to_map(void const* functor, void const* listener, map_type& map);
    void add3_to_map(void const* functor, void const* listener, map_type& map);
    void add12_to_map(void const* functor, void const* listener, map_type& map);
    void add13_to_map(void const* functor, void const* listener, map_type& map);
    void add23_to_map(void const* functor, void const* listener, map_type& map);
    void add123_to_map(void const* functor, void const* listener, map_type& map);
    void add1(void const* functor, void const* listener, void const* a1);
    void add2(void const* functor, void const* listener, void const* a2);
    void add3(void const* functor, void const* listener, void const* a3);
    void add12(void const* functor, void const* listener, void const* a1, void const* a2);
    void add13(void const* functor, void const* listener, void const* a1, void const* a3);
    void add23(void const* functor, void const* listener, void const* a2, void const* a3);
    void add123(void const* functor, void const* listener, void const* a1, void const* a2,
                void const* a3);

    void leave_from_map(void const* listener, map_type& map);
    void leave(void const* listener);
    void leave1(void const* listener, void const* a1);
    void leave2(void const* listener, void const* a2);
    void leave3(void const* listener, void const* a3);
    void leave12(void const* listener, void const* a1, void const* a2);
    void leave13(void const* listener, void const* a1, void const* a3);
    void leave23(void const* listener, void const* a2, void const* a3);
    void leave123(void const* listener, void const* a1, void const* a2, void const* a3);

    // Notifies, on `way`, the maps whose filters the arguments match, in notification
    // order; each map's functors receive the arguments its filter leaves open.
    void notify_matching(road const& way, void const* a1, void const* a2, void const* a3);

    std::int32_t number_of_entries() const;

    map_type m_map;
    filter_map<functor> m_map1;
    filter_map<functor> m_map2;
    filter_map<functor> m_map3;
    filter_map<functor> m_map12;
    filter_map<functor> m_map13;
    filter_map<functor> m_map23;
    filter_map<functor> m_map123;

private:
    // The maps, in store order: indices into the shape table.
    enum map_index { all, on_1, on_2, on_3, on_12, on_13, on_23, on_123 };

    key_type const* m_types[3];
};

// The typed listeners of one two-argument wrapper: unfiltered (called with both
// arguments), filtered on 1 (called with argument 2), on 2 (with argument 1), or on
// both (called with none). Entries carry the lines of events/inc/events/binary_event.
class binary_store : public typed_store {
public:
    using map_type = typed_map;

    binary_store(key_type const& type_1, key_type const& type_2, shape_table const& shapes);
    ~binary_store();

    void add_to_map(void const* functor, void const* listener, map_type& map);
    void add1_to_map(void const* functor, void const* listener, map_type& map);
    void add2_to_map(void const* functor, void const* listener, map_type& map);
    void add12_to_map(void const* functor, void const* listener, map_type& map);
    void add1(void const* functor, void const* listener, void const* a1);
    void add2(void const* functor, void const* listener, void const* a2);
    void add12(void const* functor, void const* listener, void const* a1, void const* a2);

    void leave_from_map(void const* listener, map_type& map);
    void leave(void const* listener);
    void leave1(void const* listener, void const* a1);
    void leave2(void const* listener, void const* a2);
    void leave12(void const* listener, void const* a1, void const* a2);

    // Notifies, on `way`, the maps whose filters the arguments match, in notification
    // order (all, 1, 2, 12).
    void notify_matching(road const& way, void const* a1, void const* a2);

    std::int32_t number_of_entries() const;

    map_type m_map;
    filter_map<functor> m_map1;
    filter_map<functor> m_map2;
    filter_map<functor> m_map12;

private:
    // The maps, in store order: indices into the shape table.
    enum map_index { all, on_1, on_2, on_12 };

    key_type const* m_types[2];
};

// The typed listeners of one one-argument wrapper: unfiltered (called with the
// argument), or filtered on it (called with nothing). Entries carry the lines of
// events/inc/events/unary_event.
class unary_store : public typed_store {
public:
    using map_type = typed_map;

    unary_store(key_type const& type_1, shape_table const& shapes);
    ~unary_store();

    void add_to_map(void const* functor, void const* listener);
    void add1(void const* functor, void const* listener, void const* a1);
    void leave(void const* listener);
    void leave1(void const* listener, void const* a1);

    // Notifies, on `way`, the unfiltered map with the argument, then the map of its
    // filter with nothing.
    void notify_matching(road const& way, void const* a1);

    std::int32_t number_of_entries() const;

    map_type m_map;
    filter_map<functor> m_map1;

private:
    // The maps, in store order: indices into the shape table.
    enum map_index { all, on_1 };

    key_type const* m_type;
};

}  // namespace detail
}  // namespace events
