/*
 * Exercises a recorded match: adding steps, replaying them with a cursor and holding copies of the
 * seats. The cursor is an index that starts at 0; forward and backward move it by one, while
 * get_steps and get_prev_steps return a run of steps and move it as a side effect. It can also
 * stand at a special outside value, where no step is current. Calls that cannot be met leave trace
 * entries, and the tests compare the names and order of those entries.
 */
#include <trinka_ledger/match_history.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <database/seat.h>
#include <test_support/records_traces.h>

using seka::trinka_ledger::match_history;
using seka::trinka_ledger::step;

namespace {

using SekaMatchHistory = test_support::RecordsTraces;
using entries = std::vector<std::string>;

// The seat number serves as the identity of a step, so a list of players shows which steps came
// back and in what order.
step fold_by(unsigned seat) {
    step folded;
    folded.set_type(step::fold);
    folded.set_current_player(seat);
    return folded;
}

// Adds `count` folds by seats 1, 2, 3 ...
void add_folds(match_history& history, unsigned count) {
    for (unsigned seat = 1; seat <= count; ++seat) {
        history.add_step(fold_by(seat));
    }
}

std::vector<unsigned> players_of(std::vector<step*> const& steps) {
    std::vector<unsigned> players;
    for (step const* s : steps) {
        players.push_back(s->get_current_player());
    }
    return players;
}

}  // namespace

TEST_F(SekaMatchHistory, ReplayMovesTheCursorOverTheSteps) {
    struct replay_case {
        char const* name;
        unsigned steps;
        // The conditions in a replay also move the cursor, so their order matters: && stops at the
        // first false one and leaves the later moves undone.
        std::function<bool(match_history&)> replay;
        std::uint32_t cursor;
        entries expected;
    };
    // Asking for the first n steps puts the cursor on the last one returned: 3 of 5 gives index 2,
    // and 5 of 2 is cut to both steps with index 1. Asking for none, or asking an empty history,
    // puts it outside. get_prev_steps first steps back and then returns everything up to the new
    // position, so from index 2 it gives seats 1 and 2 and leaves index 1. Running into either end
    // with forward or backward returns false without an entry.
    replay_case const cases[] = {
        {"empty",
         0,
         [](match_history& h) {
             return !h.is_first_step() && !h.is_last_step() && h.get_current_step() == nullptr &&
                    !h.forward() && !h.backward();
         },
         0,
         {}},
        {"empty: previous steps",
         0,
         [](match_history& h) { return h.get_prev_steps().empty(); },
         0,
         {"get_prev_steps", "get_prev_steps"}},
        {"three steps forward to the end",
         3,
         [](match_history& h) {
             bool const first = h.is_first_step() && !h.is_last_step();
             bool const moved = h.forward() && h.forward() && !h.forward();
             return first && moved && h.is_last_step() && h.get_current_step() != nullptr &&
                    h.get_current_step()->get_current_player() == 3;
         },
         2,
         {}},
        {"three steps: the previous steps of the last",
         3,
         [](match_history& h) {
             h.forward();
             h.forward();
             return players_of(h.get_prev_steps()) == std::vector<unsigned>{1, 2};
         },
         1,
         {}},
        {"backward stops at the first step",
         3,
         [](match_history& h) { return h.forward() && h.backward() && !h.backward(); },
         0,
         {}},
        {"the first 3 of 5",
         5,
         [](match_history& h) {
             return players_of(h.get_steps(3)) == std::vector<unsigned>{1, 2, 3};
         },
         2,
         {}},
        {"the first 0 of 5",
         5,
         [](match_history& h) {
             return h.get_steps(0).empty() && !h.forward() && !h.is_first_step() &&
                    !h.is_last_step();
         },
         match_history::outside,
         {"get_steps", "forward"}},
        {"more than there are",
         2,
         [](match_history& h) {
             return players_of(h.get_steps(5)) == std::vector<unsigned>{1, 2};
         },
         1,
         {"get_steps"}},
        {"steps of an empty history",
         0,
         [](match_history& h) { return h.get_steps(2).empty(); },
         match_history::outside,
         {"get_steps", "get_steps"}},
        {"an empty history with the cursor outside is at its last step",
         0,
         [](match_history& h) { return h.get_steps(0).empty() && h.is_last_step(); },
         match_history::outside,
         {"get_steps", "get_steps"}},
        {"outside: no current step",
         3,
         [](match_history& h) {
             h.get_steps(0);
             return h.get_current_step() == nullptr;
         },
         match_history::outside,
         {"get_steps", "get_current_step"}},
        {"outside: the previous steps stop at the last step",
         3,
         [](match_history& h) {
             h.get_steps(0);
             return players_of(h.get_prev_steps()) == std::vector<unsigned>{1, 2, 3};
         },
         match_history::outside - 1,
         {"get_steps", "get_prev_steps"}},
    };
    for (replay_case const& c : cases) {
        SCOPED_TRACE(c.name);
        match_history history(7);
        add_folds(history, c.steps);
        // Clears what building the history may have logged, so the expected entries belong to the
        // replay alone.
        take_records();
        EXPECT_TRUE(c.replay(history));
        // Read after the replay, because the cursor left behind is part of the result.
        EXPECT_EQ(history.get_index(), c.cursor);
        EXPECT_EQ(take_functions("match_history"), c.expected);
    }
}

TEST_F(SekaMatchHistory, KeepsEveryStepButACollectionWithoutPots) {
    match_history history(12);
    step empty_collection;
    empty_collection.set_type(step::collect_pot);
    // A separate copy gets the pot. Were the two to share their values, the empty collection would
    // have a pot as well and four steps would be kept.
    step collection = empty_collection;
    collection.add_pot({2, 30, 1});
    history.add_step(fold_by(1));
    history.add_step(empty_collection);
    history.add_step(collection);
    // Repeats the first step exactly and is still kept, so equal steps are not merged. Of the four
    // added, only the collection without pots is dropped.
    history.add_step(fold_by(1));
    ASSERT_EQ(history.get_count_of_steps(), 3u);
    std::vector<step*> const kept = history.get_steps(3);
    EXPECT_EQ(kept[0]->get_type(), step::fold);
    EXPECT_EQ(*kept[1]->get_values(), (std::vector<double>{2, 30, 1}));
    EXPECT_EQ(kept[2]->get_type(), step::fold);
    EXPECT_EQ(history.get_id(), 12u);
    EXPECT_EQ(match_history::get_type_name(), "seka::trinka_ledger::seka_match_history");
}

TEST_F(SekaMatchHistory, SeatsAreReplacedByCopies) {
    match_history history(1);
    std::vector<vantorin::database::table::seat> first(3);
    first[1].balance = 250.0;
    std::vector<vantorin::database::table::seat> second(2);
    second[0].balance = 80.0;
    history.set_seats(&first);
    history.set_seats(&second);
    // Changing the caller's vector after the call must not reach the history, which still reports
    // 80.
    second[0].balance = 1.0;
    // Two seats, not three or five: the second call replaces the first list as a whole.
    ASSERT_EQ(history.get_seats().size(), 2u);
    EXPECT_EQ(history.get_seats()[0].balance, 80.0);

    // A null pointer is logged and leaves the stored seats as they were; it does not clear them.
    history.set_seats(nullptr);
    history.set_tournament_results(nullptr);
    EXPECT_EQ(take_functions("match_history"), (entries{"set_seats", "set_tournament_results"}));
    EXPECT_EQ(history.get_seats().size(), 2u);
}
