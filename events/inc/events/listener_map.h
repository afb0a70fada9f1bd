#pragma once

#include <initializer_list>

#include <globals/exception.h>
#include <globals/map.h>
#include <globals/smart_pointer.h>
#include <globals/stack_tracer.h>
#include <events/pair.h>

// The pieces every listener store is built from: a lockable map from listener key
// to functor, the filtered maps from a filter key to such a map, and the walk that
// notification makes over one map. A listener key names the listening object; it
// is compared, never dereferenced, and never null in a map.
namespace events::detail {

template <typename F>
using functor_pointer = globals::memory::smart_pointer<F const>;

template <typename F>
using listener_map = globals::map<void const*, functor_pointer<F>>;

// Where a failed precondition is recorded.
struct trace_point {
    char const* file;
    int line;
    char const* function;
};

inline void record(trace_point const& at) {
    stack_tracer_utility::record_entry(at.line, at.file, at.function);
}

// Records one entry per missing pointer; true when none is missing.
inline bool are_given(trace_point const& at, std::initializer_list<void const*> pointers) {
    bool is_complete = true;
    for (void const* pointer : pointers) {
        if (pointer == nullptr) {
            record(at);
            is_complete = false;
        }
    }
    return is_complete;
}

template <typename A>
A const& value_of(void const* pointer) {
    return *static_cast<A const*>(pointer);
}

// Stored keys hold copies of the filter values; look-up keys point at them.
template <typename A1, typename A2>
pair<A1, A2> stored_key(void const* a1, void const* a2) {
    return pair<A1, A2>(value_of<A1>(a1), value_of<A2>(a2));
}
template <typename A1, typename A2>
pair<A1, A2> lookup_key(void const* a1, void const* a2) {
    return pair<A1, A2>(static_cast<A1 const*>(a1), static_cast<A2 const*>(a2));
}

// Takes over a functor handed in type-erased; a null one gives a null pointer.
template <typename F>
functor_pointer<F> adopt(void const* functor) {
    return functor_pointer<F>(static_cast<F const*>(functor));
}

// Frees a functor that a join could not store.
template <typename F>
void discard(void const* functor) {
    delete static_cast<F const*>(functor);
}

// Joins a listener. A listener already in the map, or whose join still waits for the
// map's replay, has that functor switched off and replaced at once, so the later
// join wins. A listener whose leave waits for the replay joins anew after it.
// Otherwise the insert acts now, or at the replay while a walk holds the map.
template <typename F>
void join(listener_map<F>& map, void const* listener, functor_pointer<F> const& functor) {
    auto* const queued = map.find_queued(listener);
    auto const present = map.find(listener);
    if (queued != nullptr && queued->is_insert) {
        queued->value->destroyed();
        queued->value = functor;
    } else if (queued == nullptr && present != map.end()) {
        present->second->destroyed();
        present->second = functor;
    } else {
        map.insert(listener, functor);
    }
}

// Leaves: the functor is switched off at once, so a walk that still reaches it
// calls nothing; its entry goes now, or at the replay. A join still waiting for the
// replay is cancelled, so its functor never runs.
template <typename F>
void leave(listener_map<F>& map, void const* listener) {
    if (auto* const queued = map.find_queued(listener)) {
        if (queued->is_insert) {
            queued->value->destroyed();
            map.withdraw_queued(listener);
        }
        return;
    }
    auto const present = map.find(listener);
    if (present != map.end()) {
        present->second->destroyed();
        map.erase(present);
    }
}

// The join step of every store: records a missing functor or listener at its own
// line and joins only when both are given.
template <typename F>
void add_checked(listener_map<F>& map, void const* functor, void const* listener,
                 trace_point const& no_functor, trace_point const& no_listener) {
    functor_pointer<F> const owned = adopt<F>(functor);
    bool const has_functor = are_given(no_functor, {functor});
    bool const has_listener = are_given(no_listener, {listener});
    if (has_functor && has_listener) {
        join(map, listener, owned);
    }
}

// The leave step of every store; nothing is stored under a null listener.
template <typename F>
void leave_checked(listener_map<F>& map, void const* listener, trace_point const& no_listener) {
    if (are_given(no_listener, {listener})) {
        leave(map, listener);
    }
}

// A filtered join needs its functor, its listener and its values: each missing one
// is recorded (the first two at `join_at`), and the functor is then freed.
template <typename F>
bool is_join_given(trace_point const& join_at, trace_point const& values_at, void const* functor,
                   void const* listener, std::initializer_list<void const*> values) {
    bool const has_join = are_given(join_at, {functor, listener});
    bool const has_values = are_given(values_at, values);
    if (!has_join || !has_values) {
        discard<F>(functor);
    }
    return has_join && has_values;
}

// A filtered leave records a null listener and goes on (nothing is stored under
// null); it needs its values to look the filter up.
inline bool is_leave_given(trace_point const& listener_at, trace_point const& values_at,
                           void const* listener, std::initializer_list<void const*> values) {
    are_given(listener_at, {listener});
    return are_given(values_at, values);
}

// Filter key -> the listeners joined with that filter. Never locked: its changes act
// at once, also during a notification.
template <typename Key, typename F>
class filter_map : public globals::map<Key, listener_map<F>> {
public:
    // The listeners of a filter, made empty for a new one.
    listener_map<F>& listeners_of(Key const& stored) {
        return this->try_emplace(stored).first->second;
    }

    listener_map<F>* find_listeners(Key const& lookup) {
        auto const found = this->find(lookup);
        return found != this->end() ? &found->second : nullptr;
    }

    // Leaves the filter's map through `leave_step`; a filter left without listeners
    // goes with its map (a walk's map keeps its entries until the walk ends).
    template <typename LeaveStep>
    void leave(Key const& lookup, LeaveStep const& leave_step) {
        auto const found = this->find(lookup);
        if (found == this->end()) {
            return;
        }
        leave_step(found->second);
        if (found->second.empty()) {
            this->erase(found);
        }
    }

    // Leaves the filter `lookup`; a null listener is recorded at `no_listener`.
    void leave(Key const& lookup, void const* listener, trace_point const& no_listener) {
        leave(lookup, [listener, &no_listener](listener_map<F>& map) {
            leave_checked(map, listener, no_listener);
        });
    }
};

// Holds a map locked for the length of a walk and unlocks it on every way out.
template <typename Map>
class walk_lock {
public:
    explicit walk_lock(Map& map) : m_map(map) { m_map.lock(); }
    ~walk_lock() { m_map.unlock(); }
    walk_lock(walk_lock const&) = delete;
    walk_lock& operator=(walk_lock const&) = delete;

private:
    Map& m_map;
};

// Calls every functor of the map with `call`, passing over `skipped` when it is set.
// The map is locked meanwhile, so listeners may join and leave it from inside; a
// running functor is held for its call, so its listener may leave or join again.
// A globals::exception leaves as a copy of itself, after the unlock; any other
// exception passes unchanged, also after the unlock.
template <typename F, typename Call>
void walk(listener_map<F>& map, void const* skipped, Call const& call) {
    try {
        walk_lock<listener_map<F>> const locked(map);
        for (auto const& [listener, functor] : map) {
            if (skipped != nullptr && listener == skipped) {
                continue;
            }
            functor_pointer<F> const running = functor;
            call(*running);
        }
    } catch (globals::exception const& error) {
        throw globals::exception(error);
    }
}

// Calls the one listener's functor, if the map holds it; nothing is locked or caught.
template <typename F, typename Call>
void run_one(listener_map<F>& map, void const* listener, Call const& call) {
    auto const found = map.find(listener);
    if (found != map.end()) {
        functor_pointer<F> const running = found->second;
        call(*running);
    }
}

// The two roads of a notification through the typed maps, as steps for a block's
// visit_matching: every listener (passing over `skipped`), or only `listener`.
inline auto walking(void const* skipped) {
    return [skipped](auto& map, auto const& call) { walk(map, skipped, call); };
}
inline auto calling_only(void const* listener) {
    return [listener](auto& map, auto const& call) { run_one(map, listener, call); };
}

}  // namespace events::detail
