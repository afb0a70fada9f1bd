#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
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

    // The newest queued change of `key`, or null. Lets a store see what waits for
    // the replay: a join still queued, or a leave already made.
    element* find_queued(K const& key) {
        auto const newest = find_newest_queued(key);
        return newest != m_elements.rend() ? &*newest : nullptr;
    }

    // Takes the newest queued change of `key` back, as if it had never been made.
    void withdraw_queued(K const& key) {
        auto const newest = find_newest_queued(key);
        if (newest != m_elements.rend()) {
            m_elements.erase(std::next(newest).base());
        }
    }

private:
    bool is_locked() const { return m_lock_count != 0; }

    auto find_newest_queued(K const& key) {
        auto const less = base::key_comp();
        return std::find_if(m_elements.rbegin(), m_elements.rend(), [&](element const& change) {
            return !less(change.key, key) && !less(key, change.key);
        });
    }

    std::int32_t m_lock_count = 0;
    std::deque<element> m_elements;
};

}  // namespace globals
