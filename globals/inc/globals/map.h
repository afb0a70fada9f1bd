#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <utility>

#include <globals/stack_tracer.h>

namespace globals {

// A sorted map that a walker can lock while it calls out of the walk.
//
// The lock is a counted re-entrancy guard for one thread, not a mutex: nothing is
// atomic and nothing is guarded against other threads. While the map is locked,
// insert and erase are queued instead of applied, so every walker and lookup sees
// a stable set of entries and no iterator is invalidated; the last unlock() replays
// the queue, oldest change first, each judged against the entries as the earlier
// changes left them. Changing an entry's value in place acts at once in any state.
// Only insert and erase below are deferred: std::map's other modifiers (operator[],
// emplace, clear) act at once and are for maps known to be unlocked.
template <typename K, typename V>
class map : public std::map<K, V> {
public:
    using base = std::map<K, V>;
    using typename base::iterator;
    using typename base::value_type;

    // One queued change; a queued erase carries a default value.
    struct element {
        K key;
        V value;
        bool is_insert;
    };

    map() = default;
    map(map const&) = default;
    map& operator=(map const&) = default;
    // Queued changes are discarded, never applied; m_elements goes before the entries.
    virtual ~map() = default;

    void lock() { ++m_lock_count; }

    void unlock() {
        if (m_lock_count == 0) {
            stack_tracer_utility::record_entry(69, "globals/inc/globals/map", "unlock");
        }
        if (--m_lock_count != 0) {
            return;
        }
        while (!m_elements.empty()) {
            element const& change = m_elements.front();
            if (change.is_insert) {
                base::insert(value_type(change.key, change.value));
            } else {
                base::erase(change.key);
            }
            m_elements.pop_front();
        }
    }

    // A present key keeps its value; the offered one is released.
    void insert(K const& key, V const& value) {
        if (is_locked()) {
            m_elements.push_back(element{key, value, true});
        } else {
            base::insert(value_type(key, value));
        }
    }
    void insert(value_type const& entry) { insert(entry.first, entry.second); }

    // `position` must be an entry of this map. Returns the entry after it; while
    // locked the erased entry stays visible until the replay.
    iterator erase(iterator position) {
        if (is_locked()) {
            m_elements.push_back(element{position->first, V(), false});
            return std::next(position);
        }
        return base::erase(position);
    }

private:
    bool is_locked() const { return m_lock_count != 0; }

    std::int32_t m_lock_count = 0;
    std::deque<element> m_elements;
};

}  // namespace globals
