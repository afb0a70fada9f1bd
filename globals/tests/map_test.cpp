/*
 * Checks globals::map in its locked and unlocked states: what it holds, and which values it
 * releases and when. The values are smart pointers to probes, and a dying probe writes its id to
 * the fixture's m_deleted, so that list tells what the map let go. While the lock count is not
 * zero, insert and erase wait in a queue; the unlock that brings the count to zero replays them
 * oldest first. One test runs a table of short step sequences, and the others cover the call
 * trace, destruction, copying, walking and the queue look-up.
 */
#include <globals/map.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <globals/smart_pointer.h>
#include <globals/vt_registrator.h>

namespace {

// A value whose deletion is recorded by id: a leak shows as a missing id, a double
// release as a repeated one (and ASan reports it).
struct probe {
    probe(int id, std::vector<int>* deleted) : id(id), deleted(deleted) {}
    virtual ~probe() { deleted->push_back(id); }
    int id;
    // Borrowed: the destructor writes through it, so the list must outlive every probe. The
    // fixture's m_deleted does, as the maps are local to the test bodies.
    std::vector<int>* deleted;
};

using value = globals::memory::smart_pointer<probe const>;
using probe_map = globals::map<int, value>;

class LockableMap : public testing::Test {
protected:
    value make(int id) { return value(new probe(id, &m_deleted)); }

    // The entries as key -> probe id.
    static std::map<int, int> contents(probe_map const& map) {
        // Walks the applied entries only. With an insert of key 2 still queued beside an applied 1
        // -> 10, the result is {1: 10}.
        std::map<int, int> result;
        for (auto const& [key, entry] : map) {
            result[key] = entry->id;
        }
        return result;
    }

    std::vector<int> m_deleted;
};

struct map_case {
    char const* name;
    // The second argument makes a probe by id. The steps get it passed in because the lambdas
    // capture nothing and so cannot reach the fixture.
    std::function<void(probe_map&, std::function<value(int)> const&)> steps;
    // Its ids also serve as the releases expected when the map dies. They must rise with the keys,
    // since they are compared in key order with a sorted list.
    std::map<int, int> expected_contents;
    std::vector<int> expected_deleted;  // released during the steps, in order
};

}  // namespace

TEST_F(LockableMap, DeferredChangesReplayAtTheLastUnlock) {
    map_case const cases[] = {
        {"an insert while locked is found only after the unlock",
         [](probe_map& map, auto const& make) {
             map.lock();
             // The count is 1, so the insert only joins the queue; find and size look at applied
             // entries alone.
             map.insert(1, make(10));
             EXPECT_EQ(map.find(1), map.end());
             EXPECT_EQ(map.size(), 0u);
             map.unlock();
             EXPECT_NE(map.find(1), map.end());
         },
         {{1, 10}},
         {}},
        {"an erase while locked stays visible until the unlock",
         [](probe_map& map, auto const& make) {
             map.insert(1, make(10));
             map.lock();
             map.erase(map.find(1));
             EXPECT_NE(map.find(1), map.end());
             EXPECT_EQ(map.size(), 1u);
             map.unlock();
         },
         {},
         {10}},
        {"two inserts of one absent key keep the first value",
         [](probe_map& map, auto const& make) {
             map.lock();
             map.insert(1, make(10));
             // Both inserts wait. On replay the first puts probe 10 in, the second finds key 1
             // present and is dropped, which releases 11.
             map.insert(1, make(11));
             map.unlock();
         },
         {{1, 10}},
         {11}},
        {"an insert of a present key keeps the old value",
         [](probe_map& map, auto const& make) {
             map.insert(1, make(10));
             map.lock();
             map.insert(1, make(11));
             map.unlock();
         },
         {{1, 10}},
         {11}},
        {"erase then insert of one key leaves the new value",
         [](probe_map& map, auto const& make) {
             map.insert(1, make(10));
             map.lock();
             // Order matters on replay: the erase releases 10, then the insert finds the key
             // absent and stores 11. The other way round, the insert would be refused and the map
             // left empty.
             map.erase(map.find(1));
             map.insert(1, make(11));
             map.unlock();
         },
         {{1, 11}},
         {10}},
        {"a value changed in place after a queued erase is seen at once, then removed",
         [](probe_map& map, auto const& make) {
             map.insert(1, make(10));
             map.lock();
             map.erase(map.find(1));
             // The queued erase removes the entry whatever it holds by then, so the new probe 11
             // goes at the unlock, after 10.
             map.find(1)->second = make(11);
             EXPECT_EQ(map.find(1)->second->id, 11);
             map.unlock();
         },
         {},
         {10, 11}},
        {"a second erase of the same entry has no effect",
         [](probe_map& map, auto const& make) {
             map.insert(1, make(10));
             map.insert(2, make(20));
             map.lock();
             map.erase(map.find(1));
             // The find still succeeds because the first erase is only queued. Both erases name
             // one entry, so probe 10 is released once and key 2 is untouched.
             map.erase(map.find(1));
             map.unlock();
         },
         {{2, 20}},
         {10}},
        {"nested locks: only the outer unlock replays, oldest first",
         [](probe_map& map, auto const& make) {
             map.insert(1, make(10));
             map.lock();
             map.erase(map.find(1));
             map.lock();
             map.insert(1, make(11));
             map.insert(2, make(20));
             // Takes the count from 2 to 1, so nothing is replayed yet and key 1 still shows probe
             // 10.
             map.unlock();
             EXPECT_EQ(map.find(2), map.end());
             EXPECT_EQ(map.find(1)->second->id, 10);
             map.unlock();
         },
         {{1, 11}, {2, 20}},
         {10}},
        {"an unbalanced unlock leaves the map locked until a lock evens it",
         [](probe_map& map, auto const& make) {
             map.unlock();
             map.insert(1, make(10));  // queued: the count is -1
             EXPECT_EQ(map.find(1), map.end());
             map.lock();  // count 0: changes act at once again
             map.insert(2, make(20));
             EXPECT_NE(map.find(2), map.end());
             // Zero was reached by a lock, not an unlock, so the queued insert of key 1 is still
             // waiting.
             EXPECT_EQ(map.find(1), map.end());
             map.lock();
             map.unlock();  // 1 -> 0 replays what waited
         },
         {{1, 10}, {2, 20}},
         {}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture, and the record must start empty for each.
        m_deleted.clear();
        {
            // The inner block ends the map's life before the last check, so that its remaining
            // values are released by then.
            probe_map map;
            c.steps(map, [this](int id) { return make(id); });
            EXPECT_EQ(contents(map), c.expected_contents);
            EXPECT_EQ(m_deleted, c.expected_deleted);
            // From here on the list gets only what the map's destructor releases.
            m_deleted.clear();
        }
        // Whatever stayed is released exactly once with the map.
        std::vector<int> remaining;
        for (auto const& [key, id] : c.expected_contents) {
            remaining.push_back(id);
        }
        // The order in which a dying map releases its values is left open; a missing or repeated
        // id still fails the comparison.
        std::sort(m_deleted.begin(), m_deleted.end());
        EXPECT_EQ(m_deleted, remaining);
    }
}

TEST_F(LockableMap, AnUnbalancedUnlockRecordsOneCallTraceEntry) {
    vt_registrator::set_recording(true);
    // Recording is shared state, so entries left by earlier code would spoil the count below.
    vt_registrator::clear_recorded();
    probe_map map;
    map.lock();
    map.unlock();
    // The pair before it is balanced and records nothing; this call takes the count to -1 and
    // makes the one entry.
    map.unlock();
    auto const entries = vt_registrator::recorded();
    // Switched off before the assertions, because a failing ASSERT leaves the test at once and
    // would keep recording on for later tests.
    vt_registrator::set_recording(false);
    ASSERT_EQ(entries.size(), 1u);
    // These three literals must match what unlock records, so a change of line, file or function
    // there has to be made here too.
    EXPECT_EQ(entries[0].line, 69);
    EXPECT_EQ(entries[0].file, "globals/inc/globals/map");
    EXPECT_EQ(entries[0].function, "unlock");
}

TEST_F(LockableMap, DestroyingALockedMapReleasesQueuedValuesWithoutInserting) {
    {
        probe_map map;
        map.insert(1, make(10));
        map.lock();
        map.insert(2, make(20));
        // At the closing brace probe 10 is still an entry and probe 20 is held only by the queue.
        // Each must be released once, without a replay.
        map.erase(map.find(1));
        EXPECT_TRUE(m_deleted.empty());
    }
    std::sort(m_deleted.begin(), m_deleted.end());
    EXPECT_EQ(m_deleted, (std::vector<int>{10, 20}));
}

TEST_F(LockableMap, ACopyOfALockedMapReplaysItsOwnQueue) {
    probe_map original;
    original.insert(1, make(10));
    original.lock();
    original.insert(2, make(20));
    original.erase(original.find(1));

    // The copy takes the lock count and the queue along with the entries, so one unlock of its own
    // is enough to replay them. The probes themselves are shared.
    probe_map copy(original);
    copy.unlock();
    EXPECT_EQ(contents(copy), (std::map<int, int>{{2, 20}}));
    EXPECT_EQ(contents(original), (std::map<int, int>{{1, 10}}));
    EXPECT_TRUE(m_deleted.empty());  // the original still holds probe 10

    // Drops the last pointer to probe 10. Probe 20 now lives in both maps.
    original.unlock();
    EXPECT_EQ(contents(original), (std::map<int, int>{{2, 20}}));
    EXPECT_EQ(m_deleted, (std::vector<int>{10}));
}

TEST_F(LockableMap, AWalkSurvivesEntriesJoiningAndLeavingFromInside) {
    probe_map map;
    for (int key = 1; key <= 4; ++key) {
        map.insert(key, make(key * 10));
    }
    std::vector<int> walked;
    // Without the lock, erasing key 2 would act at once on the entry the iterator stands on, and
    // the next step would start from a removed entry.
    map.lock();
    for (auto it = map.begin(); it != map.end(); ++it) {
        walked.push_back(it->first);
        if (it->first == 2) {
            map.erase(map.find(2));   // leaves itself
            map.erase(map.find(3));   // and a later one: still walked this time
            map.insert(5, make(50));  // joins: not walked this time
        }
    }
    // Replays in queue order: 2 and 3 leave, releasing 20 and then 30, and 5 joins.
    map.unlock();
    EXPECT_EQ(walked, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(contents(map), (std::map<int, int>{{1, 10}, {4, 40}, {5, 50}}));
    EXPECT_EQ(m_deleted, (std::vector<int>{20, 30}));
}

TEST_F(LockableMap, TheQueueLookUpSeesAndWithdrawsTheNewestChangeOfAKey) {
    probe_map map;
    map.insert(1, make(10));
    EXPECT_EQ(map.find_queued(1), nullptr);  // unlocked: nothing waits

    map.lock();
    map.erase(map.find(1));
    map.insert(1, make(11));
    map.insert(2, make(20));
    // Two changes of key 1 wait, an erase and then an insert; the look-up gives the newer one.
    ASSERT_NE(map.find_queued(1), nullptr);
    EXPECT_TRUE(map.find_queued(1)->is_insert);
    EXPECT_EQ(map.find_queued(1)->value->id, 11);

    map.find_queued(2)->value = make(21);  // a store replaces a queued value in place
    // Only the newest change is withdrawn. Probe 11 goes with it, and the older erase of key 1 is
    // again the newest.
    map.withdraw_queued(1);                // the re-insert of 1 is taken back
    ASSERT_NE(map.find_queued(1), nullptr);
    EXPECT_FALSE(map.find_queued(1)->is_insert);
    map.withdraw_queued(3);  // nothing queued for 3: no change

    // The erase of 1 releases 10, and the insert of 2 stores 21, the value put in its place; 20
    // went when it was replaced.
    map.unlock();
    EXPECT_EQ(contents(map), (std::map<int, int>{{2, 21}}));
    std::sort(m_deleted.begin(), m_deleted.end());
    EXPECT_EQ(m_deleted, (std::vector<int>{10, 11, 20}));
}
