/*
 * Keeps functors keyed by listener address, and groups such maps by argument values in filter
 * maps. Joins and leaves first pass null checks that record trace entries, then are settled
 * against changes queued in the map and entries already in it. Notifications come through travel,
 * which runs one listener or walks the locked map. Filter keys borrow the caller's values for
 * lookups and own copies once they become keys of a filter map.
 */
#include <events/listener_map.h>

#include <algorithm>
#include <utility>

#include <globals/exception.h>
#include <globals/stack_tracer.h>

// The type-independent machinery of the listener stores, built once for the two
// functor kinds the stores hold.
namespace events::detail {
namespace {

// A queued insert is overwritten in the queue and a present entry in place, so a listener does not
// get two functors, and the replaced one is told through destroyed(). With a removal queued, the
// present entry is already on its way out, so the new functor goes through insert().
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

// A queued change decides alone: an insert is withdrawn, while a queued removal leaves nothing
// more to do. Without one, the present entry is erased. destroyed() comes first, while the map
// still holds the functor.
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

// Holds a map locked for the length of a walk and unlocks it on every way out.
template <typename F>
class walk_lock {
public:
    explicit walk_lock(listener_map<F>& map) : m_map(map) { m_map.lock(); }
    ~walk_lock() { m_map.unlock(); }
    walk_lock(walk_lock const&) = delete;
    walk_lock& operator=(walk_lock const&) = delete;

private:
    listener_map<F>& m_map;
};

template <typename F>
void walk(listener_map<F>& map, void const* skipped, caller<F> const& call) {
    try {
        // Declared inside the try block, so the map is unlocked before the handler throws again.
        walk_lock<F> const locked(map);
        for (auto const& [listener, functor] : map) {
            if (skipped != nullptr && listener == skipped) {
                continue;
            }
            // This copy keeps the functor alive when the call makes its own listener leave or join
            // again, which may drop the map's reference.
            functor_pointer<F> const running = functor;
            call.call(*running, call.arguments);
        }
    } catch (globals::exception const& error) {
        // Throws a new globals::exception, so a derived type is reduced to its base. Other
        // exceptions pass unchanged, and either way the remaining listeners are not run.
        throw globals::exception(error);
    }
}

// Takes no lock, so `found` may be invalid after the call and must not be used then. An absent
// listener is no error.
template <typename F>
void run_one(listener_map<F>& map, void const* listener, caller<F> const& call) {
    auto const found = map.find(listener);
    if (found != map.end()) {
        functor_pointer<F> const running = found->second;
        call.call(*running, call.arguments);
    }
}

}  // namespace

template <typename F>
listener_map<F>::listener_map() = default;
template <typename F>
listener_map<F>::listener_map(listener_map const& other) = default;
template <typename F>
listener_map<F>& listener_map<F>::operator=(listener_map const& other) = default;
template <typename F>
listener_map<F>::~listener_map() = default;

void record(trace_point const& at) {
    stack_tracer_utility::record_entry(at.line, at.file, at.function);
}

// Records `at` once for each null pointer instead of stopping at the first, so {nullptr, p,
// nullptr} leaves two entries and returns false.
bool are_given(trace_point const& at, std::initializer_list<void const*> pointers) {
    bool is_complete = true;
    for (void const* pointer : pointers) {
        if (pointer == nullptr) {
            record(at);
            is_complete = false;
        }
    }
    return is_complete;
}

template <typename F>
void add_checked(listener_map<F>& map, not_deduced<F> const* functor, void const* listener,
                 trace_point const& no_functor, trace_point const& no_listener) {
    // Takes ownership before the checks, so a refused functor is freed on return.
    functor_pointer<F> const owned(functor);
    bool const has_functor = are_given(no_functor, {functor});
    bool const has_listener = are_given(no_listener, {listener});
    if (has_functor && has_listener) {
        join(map, listener, owned);
    }
}

template <typename F>
void leave_checked(listener_map<F>& map, void const* listener, trace_point const& no_listener) {
    if (are_given(no_listener, {listener})) {
        leave(map, listener);
    }
}

// Runs both checks before deciding, so one refusal records everything that was null. On false the
// functor has been deleted and the caller must not touch it; on true it still belongs to the
// caller.
bool is_join_given(trace_point const& join_at, trace_point const& values_at, functor const* functor,
                   void const* listener, std::initializer_list<void const*> values) {
    bool const has_join = are_given(join_at, {functor, listener});
    bool const has_values = are_given(values_at, values);
    if (!has_join || !has_values) {
        delete functor;
    }
    return has_join && has_values;
}

bool is_leave_given(trace_point const& listener_at, trace_point const& values_at,
                    void const* listener, std::initializer_list<void const*> values) {
    // A null listener is only recorded here; the result depends on the values, and leave_checked
    // refuses the listener later.
    are_given(listener_at, {listener});
    return are_given(values_at, values);
}

void refuse_join(trace_point const& at, functor const* functor) {
    record(at);
    delete functor;
}

filter_key::filter_key(std::initializer_list<part> parts) {
    for (part const& given : parts) {
        add_part(given);
    }
}

// A stored key duplicates its values through their types, while a borrowing key copies just the
// pointers.
filter_key::filter_key(filter_key const& other) : m_is_stored(other.m_is_stored) {
    for (int index = 0; index < other.m_size; ++index) {
        part const& copied = other.m_parts[index];
        add_part(part{copied.type, m_is_stored ? copied.type->store(copied.value) : copied.value});
    }
}

filter_key::filter_key(filter_key&& other) noexcept
    : m_size(other.m_size), m_is_stored(other.m_is_stored) {
    std::copy(other.m_parts, other.m_parts + other.m_size, m_parts);
    // The source keeps its pointers but no longer releases them.
    other.m_is_stored = false;
}

filter_key& filter_key::operator=(filter_key const& other) {
    if (this != &other) {
        *this = filter_key(other);
    }
    return *this;
}

filter_key& filter_key::operator=(filter_key&& other) noexcept {
    std::swap(m_parts, other.m_parts);
    std::swap(m_size, other.m_size);
    std::swap(m_is_stored, other.m_is_stored);
    return *this;
}

filter_key::~filter_key() {
    release();
}

void filter_key::release() {
    if (!m_is_stored) {
        return;
    }
    for (int index = 0; index < m_size; ++index) {
        m_parts[index].type->release(m_parts[index].value);
    }
}

filter_key filter_key::stored() const {
    filter_key copy;
    // Set before the first part is added, so that if store() throws, the destructor releases the
    // parts already copied.
    copy.m_is_stored = true;
    for (int index = 0; index < m_size; ++index) {
        part const& copied = m_parts[index];
        copy.add_part(part{copied.type, copied.type->store(copied.value)});
    }
    return copy;
}

// Compares part by part using this key's types, so both keys need the same number and types of
// parts. (1, 5) is less than (1, 7) through the second part; (2, 0) against (1, 9) is settled as
// false by the first.
bool filter_key::operator<(filter_key const& other) const {
    for (int index = 0; index < m_size; ++index) {
        key_type const& type = *m_parts[index].type;
        if (type.less(m_parts[index].value, other.m_parts[index].value)) {
            return true;
        }
        if (type.less(other.m_parts[index].value, m_parts[index].value)) {
            return false;
        }
    }
    return false;
}

// Does not check the bound: a key must not get more parts than m_parts holds.
void filter_key::add_part(part const& added) {
    m_parts[m_size++] = added;
}

template <typename F>
filter_map<F>::filter_map() = default;
template <typename F>
filter_map<F>::filter_map(filter_map const& other) = default;
template <typename F>
filter_map<F>& filter_map<F>::operator=(filter_map const& other) = default;
template <typename F>
filter_map<F>::~filter_map() = default;

template <typename F>
listener_map<F>& filter_map<F>::listeners_for(filter_key const& lookup) {
    auto const found = this->lower_bound(lookup);
    if (found != this->end() && !(lookup < found->first)) {
        return found->second;
    }
    // Values are copied only for a new filter, because its key outlives the caller's arguments.
    return this->emplace_hint(found, lookup.stored(), listener_map<F>())->second;
}

template <typename F>
listener_map<F>* filter_map<F>::find_listeners_for(filter_key const& lookup) {
    auto const found = this->find(lookup);
    return found != this->end() ? &found->second : nullptr;
}

// An unknown filter is passed over without a trace entry. A filter left without listeners is
// dropped, which frees the values its key owns.
template <typename F>
void filter_map<F>::leave_filter(filter_key const& lookup, void const* listener,
                                 trace_point const& no_listener) {
    auto const found = this->find(lookup);
    if (found == this->end()) {
        return;
    }
    leave_checked(found->second, listener, no_listener);
    if (found->second.empty()) {
        this->erase(found);
    }
}

template <typename F>
void add_filtered(filter_map<F>& filters, filter_key const& lookup, not_deduced<F> const* functor,
                  void const* listener, std::initializer_list<void const*> values,
                  join_points const& at) {
    // Checked first because listeners_for creates the filter, and a refused join would leave an
    // empty one behind.
    if (is_join_given(at.join, at.values, functor, listener, values)) {
        add_checked(filters.listeners_for(lookup), functor, listener, at.no_functor,
                    at.no_listener);
    }
}

template <typename F>
void travel(road const& way, listener_map<F>& map, caller<F> const& call) {
    // way.listener has two roles: the one to run here, or the one to skip in a walk, where null
    // skips nobody.
    if (way.is_one_listener) {
        run_one(map, way.listener, call);
    } else {
        walk(map, way.listener, call);
    }
}

// The two functor kinds of the stores: a store of any event is made of these.
template class listener_map<functor>;
template class filter_map<functor>;
template void add_checked(listener_map<functor>&, functor const*, void const*, trace_point const&,
                          trace_point const&);
template void leave_checked(listener_map<functor>&, void const*, trace_point const&);
template void add_filtered(filter_map<functor>&, filter_key const&, functor const*, void const*,
                           std::initializer_list<void const*>, join_points const&);
template void travel(road const&, listener_map<functor>&, caller<functor> const&);

// The template bodies are defined in this source, so a further functor kind needs the same set of
// instantiations.
template class listener_map<serializer_functor>;
template class filter_map<serializer_functor>;
template void add_checked(listener_map<serializer_functor>&, serializer_functor const*, void const*,
                          trace_point const&, trace_point const&);
template void leave_checked(listener_map<serializer_functor>&, void const*, trace_point const&);
template void add_filtered(filter_map<serializer_functor>&, filter_key const&,
                           serializer_functor const*, void const*,
                           std::initializer_list<void const*>, join_points const&);
template void travel(road const&, listener_map<serializer_functor>&,
                     caller<serializer_functor> const&);

}  // namespace events::detail
