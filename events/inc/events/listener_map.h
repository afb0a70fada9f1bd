#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>

#include <globals/byte_array.h>
#include <globals/functional.h>
#include <globals/map.h>
#include <globals/smart_pointer.h>
#include <events/pair.h>

// The pieces every listener store is built from: a lockable map from listener key
// to functor, the filtered maps from a filter value to such a map, and the walk that
// notification makes over one map. A listener key names the listening object; it
// is compared, never dereferenced, and never null in a map.
//
// None of it depends on an event's argument types: every typed map holds its
// functors as globals::functional::functor and every filter map keys its values as
// a filter_key, so the machinery is compiled once, in the events library. Only small
// tables know the types: a functor is cast to the shape of its map when it is
// handed in or called, a filter value to its type when it is compared or copied.
namespace events::detail {

using functor = globals::functional::functor;
// The one shape of every serializer listener: it receives the event serialized.
using serializer_functor = globals::functional::unary<globals::byte_array>;

template <typename F>
using functor_pointer = globals::memory::smart_pointer<F const>;

// A parameter whose type follows from the others: a functor of any shape passes as
// the kind of its map.
template <typename T>
struct same_as {
    using type = T;
};
template <typename T>
using not_deduced = typename same_as<T>::type;

// Listener key -> functor. F is `functor` in the typed stores and
// `serializer_functor` in the serializer stores; the library builds both.
template <typename F>
class listener_map : public globals::map<void const*, functor_pointer<F>> {
public:
    listener_map();
    listener_map(listener_map const& other);
    listener_map& operator=(listener_map const& other);
    ~listener_map() override;
};

extern template class listener_map<functor>;
extern template class listener_map<serializer_functor>;

using typed_map = listener_map<functor>;
using serializer_map = listener_map<serializer_functor>;

// Where a failed precondition is recorded.
struct trace_point {
    char const* file;
    int line;
    char const* function;
};

void record(trace_point const& at);

// Records one entry per missing pointer; true when none is missing.
bool are_given(trace_point const& at, std::initializer_list<void const*> pointers);

template <typename A>
A const& value_of(void const* pointer) {
    return *static_cast<A const*>(pointer);
}

// A functor handed in type-erased, as the stored shape: the joining side made an
// object of that shape, and only this cast may turn the pointer back.
template <typename Shape>
Shape const* shape_of(void const* functor) {
    return static_cast<Shape const*>(functor);
}

// Joins a listener with `functor` (taken over; a null one is recorded at
// `no_functor`, a null listener at `no_listener`, and then nothing is joined).
// A listener already in the map, or whose join still waits for the map's replay,
// has that functor switched off and replaced at once, so the later join wins. A
// listener whose leave waits for the replay joins anew after it. Otherwise the
// insert acts now, or at the replay while a walk holds the map.
template <typename F>
void add_checked(listener_map<F>& map, not_deduced<F> const* functor, void const* listener,
                 trace_point const& no_functor, trace_point const& no_listener);

// Leaves: the functor is switched off at once, so a walk that still reaches it
// calls nothing; its entry goes now, or at the replay. A join still waiting for the
// replay is cancelled, so its functor never runs. A null listener is recorded.
template <typename F>
void leave_checked(listener_map<F>& map, void const* listener, trace_point const& no_listener);

// A filtered join needs its functor, its listener and its values: each missing one
// is recorded (the first two at `join_at`), and the functor is then freed.
bool is_join_given(trace_point const& join_at, trace_point const& values_at, functor const* functor,
                   void const* listener, std::initializer_list<void const*> values);

// A filtered leave records a null listener and goes on (nothing is stored under
// null); it needs its values to look the filter up.
bool is_leave_given(trace_point const& listener_at, trace_point const& values_at,
                    void const* listener, std::initializer_list<void const*> values);

// Records that a store does not take a join and frees its functor.
void refuse_join(trace_point const& at, functor const* functor);

// How the filter values of one argument type are ordered (std::less: pointers by
// address), copied into a stored key and freed. One table per type, shared by every
// event with an argument of that type.
struct key_type {
    bool (*less)(void const* left, void const* right);
    void const* (*store)(void const* value);
    void (*release)(void const* stored);
};

template <typename K>
struct key_operations {
    static bool less(void const* left, void const* right) {
        return std::less<K>()(value_of<K>(left), value_of<K>(right));
    }
    static void const* store(void const* value) { return new K(value_of<K>(value)); }
    static void release(void const* stored) { delete static_cast<K const*>(stored); }
};

template <typename K>
inline constexpr key_type key_type_of{&key_operations<K>::less, &key_operations<K>::store,
                                      &key_operations<K>::release};

// The filter values of one join or one look-up: one, two or three arguments, each
// of its own type, ordered by the first, then the second, then the third, as an
// events::pair orders by its halves. A look-up key points at values held elsewhere,
// which outlive it; a stored key (an outer map's entry) owns copies. The keys of
// one map have parts of the same types.
class filter_key {
public:
    struct part {
        key_type const* type;
        void const* value;
    };

    filter_key(std::initializer_list<part> parts);
    filter_key(filter_key const& other);
    filter_key(filter_key&& other) noexcept;
    filter_key& operator=(filter_key const& other);
    filter_key& operator=(filter_key&& other) noexcept;
    ~filter_key();

    // A key that owns copies of this key's values.
    filter_key stored() const;

    bool operator<(filter_key const& other) const;

    // A look-up key of a typed filter value; the halves of a pair are parts of their
    // own, so a pair finds the filter that its values were joined with.
    template <typename K>
    static filter_key of(K const& value) {
        filter_key key{};
        key.append(value);
        return key;
    }

private:
    filter_key() = default;

    template <typename K>
    void append(K const& value) {
        add_part(part{&key_type_of<K>, &value});
    }
    template <typename A, typename B>
    void append(pair<A, B> const& value) {
        append(value.first());
        append(value.second());
    }

    void add_part(part const& added);
    void release();

    part m_parts[3] = {};
    int m_size = 0;
    bool m_is_stored = false;
};

// Filter values -> the listeners joined with that filter. Never locked: its changes
// act at once, also during a notification.
template <typename F>
class filter_map : public globals::map<filter_key, listener_map<F>> {
public:
    filter_map();
    filter_map(filter_map const& other);
    filter_map& operator=(filter_map const& other);
    ~filter_map() override;

    // The listeners of a filter, made empty (under a stored copy of the key) for a
    // new one.
    listener_map<F>& listeners_for(filter_key const& lookup);
    listener_map<F>* find_listeners_for(filter_key const& lookup);
    // As find_listeners_for, for a notification: a map without filters is not
    // looked up, as most are not.
    listener_map<F>* find_matching(std::initializer_list<filter_key::part> values) {
        return this->empty() ? nullptr : find_listeners_for(filter_key(values));
    }

    // The listeners of the filter `lookup`, a value of the filter's type (a pair for a
    // filter on two or three arguments), or null.
    template <typename Key>
    listener_map<F>* find_listeners(Key const& lookup) {
        return find_listeners_for(filter_key::of(lookup));
    }

    // Leaves the filter `lookup`; a null listener is recorded at `no_listener`. A
    // filter left without listeners goes with its map (a walk's map keeps its
    // entries until the walk ends).
    void leave_filter(filter_key const& lookup, void const* listener,
                      trace_point const& no_listener);
};

extern template class filter_map<functor>;
extern template class filter_map<serializer_functor>;

// The trace points of a filtered join: of a missing functor or listener, of a
// missing value, then those of its step into the filter's map.
struct join_points {
    trace_point join;
    trace_point values;
    trace_point no_functor;
    trace_point no_listener;
};

// Joins with the filter `lookup` (which points at the caller's values, copied into
// the filter map for a new filter) once the functor, listener and values are given;
// otherwise records what is missing and frees the functor.
template <typename F>
void add_filtered(filter_map<F>& filters, filter_key const& lookup, not_deduced<F> const* functor,
                  void const* listener, std::initializer_list<void const*> values,
                  join_points const& at);

// A call of the functors of one map: `call` casts a functor to the map's shape and
// calls it with the arguments that `arguments` points at.
template <typename F>
struct caller {
    void (*call)(F const& functor, void const* arguments);
    void const* arguments;
};

// How a notification reaches the listeners of each map: a walk over every listener
// (passing over `listener` when it is set), or a call of `listener` only. A call of
// a null listener reaches nobody, since nobody joins under null, but each map's step
// records it: the serializer maps' steps at `unnamed_at`, the typed maps' at points
// of their own.
struct road {
    void const* listener;
    bool is_one_listener;
    std::optional<trace_point> unnamed_at;

    bool is_calling_nobody() const { return is_one_listener && listener == nullptr; }
};

// A map's step on the road: records a call of a null listener at `step`, when given.
inline void record_calling_nobody(road const& way, std::optional<trace_point> const& step) {
    if (step && way.is_calling_nobody()) {
        record(*step);
    }
}

inline road walking(void const* skipped) {
    return road{skipped, false, std::nullopt};
}
inline road calling_only(void const* listener,
                         std::optional<trace_point> const& unnamed_at = std::nullopt) {
    return road{listener, true, unnamed_at};
}

// A walk locks the map meanwhile, so listeners may join and leave it from inside; a
// running functor is held for its call, so its listener may leave or join again.
// A globals::exception leaves as a copy of itself, after the unlock; any other
// exception passes unchanged, also after the unlock. The call of one listener
// locks nothing and catches nothing.
template <typename F>
void travel(road const& way, listener_map<F>& map, caller<F> const& call);

// Travels the map of a filter, when the arguments match one; there the filter's
// step records a call of a null listener at `unnamed_at`, when given.
template <typename F>
void travel(road const& way, listener_map<F>* map, caller<F> const& call,
            std::optional<trace_point> const& unnamed_at = std::nullopt) {
    if (map != nullptr) {
        record_calling_nobody(way, unnamed_at);
        travel(way, *map, call);
    }
}

}  // namespace events::detail
