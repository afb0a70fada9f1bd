#include <atomic>
#include <chrono>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <holdem_ledger/odds_calculator.h>
#include <holdem_ledger/odds_calculator_thread.h>
#include <holdem_ledger/odds_calculator_thread_pool.h>

#include "event_loop.h"
#include "odds_workers.h"
#include "playing_cards.h"
#include "trace_recording.h"

using poker::holdem_ledger::card;
using poker::holdem_ledger::odds_calculator;
using poker::holdem_ledger::odds_calculator_thread;
using poker::holdem_ledger::odds_calculator_thread_pool;
using poker::holdem_ledger::testing::all_workers_held;
using poker::holdem_ledger::testing::cards_of;
using poker::holdem_ledger::testing::free_worker_count;
using poker::holdem_ledger::testing::RecordsTraces;
using poker::holdem_ledger::testing::run_events_until;

namespace {

using hands_type = std::vector<std::vector<card>>;

hands_type hands_of(std::vector<std::string> const& texts) {
    hands_type hands;
    for (std::string const& text : texts) {
        hands.push_back(cards_of(text));
    }
    return hands;
}

std::string const calculator_file = "games/poker/model/src/odds_calculator";

// Each test ends with every worker back in the pool. The retry comes as soon as the event
// loop turns: the tests hold workers or give them back to decide what the retry finds.
class OddsCalculator : public RecordsTraces {
protected:
    void SetUp() override {
        RecordsTraces::SetUp();
        odds_calculator::set_retry_delay(std::chrono::milliseconds(0));
    }

    void TearDown() override {
        odds_calculator::set_retry_delay(std::chrono::milliseconds(50));
        odds_calculator_thread::set_skip_step_count(50);
        EXPECT_TRUE(run_events_until(
            [] { return free_worker_count() == odds_calculator_thread_pool::thread_count; }));
        RecordsTraces::TearDown();
    }

    static bool wait_for_results(odds_calculator const& calculator) {
        return run_events_until([&] { return calculator.is_results_ready(); });
    }

    // Input that a reset refuses, with the number of its call-trace entries.
    struct refused_case {
        char const* name;
        std::vector<std::string> hands;
        char const* board;
        char const* second_board;  // null: one board
        bool is_short_deck;
        std::size_t entries = 1;
    };

    // The calculator records the entries and stays failed: no worker, no results.
    void expect_refused(odds_calculator& calculator, refused_case const& c) {
        if (c.second_board == nullptr) {
            calculator.reset(hands_of(c.hands), cards_of(c.board), c.is_short_deck);
        } else {
            calculator.reset(hands_of(c.hands), cards_of(c.board), cards_of(c.second_board),
                             c.is_short_deck);
        }
        EXPECT_EQ(take_entries(), std::vector<std::string>(c.entries, calculator_file + " reset"));
        EXPECT_FALSE(calculator.is_results_ready());
        calculator.calculate();
        EXPECT_EQ(take_entries(), std::vector<std::string>{calculator_file + " calculate"});
        EXPECT_EQ(free_worker_count(), odds_calculator_thread_pool::thread_count);
        EXPECT_FALSE(calculator.is_results_ready());
        EXPECT_TRUE(calculator.get_results().empty());
    }

    // Whether the calculator emitted stop_calculation(), as it does when it fails.
    struct stop_watch {
        explicit stop_watch(odds_calculator& calculator) {
            QObject::connect(&calculator, qNonConstOverload<>(&odds_calculator::stop_calculation),
                             &receiver, [this] { is_stopped = true; });
        }
        QObject receiver;
        bool is_stopped = false;
    };
};

}  // namespace

// Worked by hand: the turn leaves 44 river cards, and only the last king beats the aces.
TEST_F(OddsCalculator, GivesEachHandItsShareOfTheBoards) {
    struct odds_case {
        char const* name;
        std::vector<std::string> hands;
        char const* board;
        std::vector<double> expected;
        bool is_tie_match;
        bool is_winner_determined;
    };
    odds_case const cases[] = {
        {"one hand", {"As Ah"}, "", {100}, false, true},
        {"river, one winner", {"As Ah", "7c 2d"}, "2s 5s 7s 9s Js", {100, 0}, false, true},
        {"river, split", {"Ac Kd", "Ad Kc"}, "2s 5s 7h 9s Jd", {50, 50}, true, false},
        {"three hands play the board",
         {"2c 3d", "2d 3h", "4c 5d"},
         "As Ks Qs Js Ts",
         {33.3, 33.3, 33.4},
         true,
         false},
        {"omaha: no flush from one spade",
         {"Ah Ad Kh Kd", "Qs 3c 4d Kc"},
         "2s 5s 7s 9s Js",
         {100, 0},
         false,
         true},
        {"turn", {"As Ah", "Ks Kh"}, "Ac Kc 2d 7h", {97.7, 2.3}, false, false},
    };
    odds_calculator calculator;
    for (odds_case const& c : cases) {
        SCOPED_TRACE(c.name);
        calculator.reset(hands_of(c.hands), cards_of(c.board), false);
        calculator.calculate();
        ASSERT_TRUE(wait_for_results(calculator));
        EXPECT_EQ(calculator.get_results(), c.expected);
        EXPECT_EQ(calculator.is_tie_match(), c.is_tie_match);
        EXPECT_EQ(calculator.is_winner_determined(), c.is_winner_determined);
    }
    EXPECT_TRUE(take_entries().empty());
}

TEST_F(OddsCalculator, NoHandsGiveNoResults) {
    odds_calculator calculator;
    EXPECT_TRUE(calculator.is_results_ready());
    calculator.reset({}, {}, false);
    EXPECT_EQ(take_entries(), std::vector<std::string>{calculator_file + " reset"});
    EXPECT_TRUE(calculator.is_results_ready());
    EXPECT_TRUE(calculator.get_results().empty());
    EXPECT_TRUE(calculator.is_tie_match());
    EXPECT_FALSE(calculator.is_winner_determined());
}

// Aces against seven-deuce off-suit win about 88 % of the boards.
TEST_F(OddsCalculator, SamplesTheBoardsBeforeTheFlop) {
    odds_calculator calculator;
    calculator.reset(hands_of({"As Ah", "7c 2d"}), {}, false);
    calculator.calculate();
    EXPECT_EQ(free_worker_count(), 5u);
    ASSERT_TRUE(wait_for_results(calculator));
    std::vector<double> const results = calculator.get_results();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_NEAR(results[0] + results[1], 100, 1e-9);
    EXPECT_GT(results[0], 85);
    EXPECT_LT(results[0], 91);
    EXPECT_TRUE(take_entries().empty());
}

// The first board gives the aces quads over quads. The second shares the flop; the aces
// on the first board's turn and river cannot come again, so the kings keep their quads on
// all C(43, 2) = 903 completions: 1 board of 904 for the aces.
TEST_F(OddsCalculator, CountsBothBoardsOfRunItTwice) {
    odds_calculator calculator;
    calculator.reset(hands_of({"As Ah", "Ks Kh"}), cards_of("Kd Kc 2s Ad Ac"), cards_of("Kd Kc 2s"),
                     false);
    calculator.calculate();
    ASSERT_TRUE(wait_for_results(calculator));
    EXPECT_EQ(calculator.get_results(), (std::vector<double>{0.1, 99.9}));
    EXPECT_FALSE(calculator.is_tie_match());
    EXPECT_FALSE(calculator.is_winner_determined());
    EXPECT_TRUE(take_entries().empty());
}

TEST_F(OddsCalculator, AnEmptySecondBoardIsSampledAsBeforeTheFlop) {
    odds_calculator calculator;
    calculator.reset(hands_of({"As Ah", "7c 2d"}), cards_of("2s 5s 7s"), {}, false);
    calculator.calculate();
    ASSERT_TRUE(wait_for_results(calculator));
    std::vector<double> const results = calculator.get_results();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_NEAR(results[0] + results[1], 100, 1e-9);
    EXPECT_EQ(take_entries(), std::vector<std::string>{
                                  "games/poker/model/src/odds_calculator_thread start_calculate"});
}

TEST_F(OddsCalculator, RefusesHandsThatCannotBeDealt) {
    std::vector<std::string> eleven_hands;
    for (char const* rank : {"2", "3", "4", "5", "6", "7", "8", "9", "T", "J", "Q"}) {
        eleven_hands.push_back(std::string(rank) + "s " + rank + "h");
    }
    refused_case const cases[] = {
        {"a hidden card", {"As Ah", "?? 2d"}, "", nullptr, false},
        {"a card twice in a hand", {"As As", "7c 2d"}, "", nullptr, false},
        {"a card in two hands", {"As Ah", "As 2d"}, "", nullptr, false},
        {"a hand card on the board", {"As Ah", "7c 2d"}, "2s As 7s", nullptr, false},
        {"a card twice on the board", {"As Ah", "7c 2d"}, "2s 2s 7s", nullptr, false},
        {"a short-deck hand card below six", {"As Ah", "5c Kd"}, "", nullptr, true},
        {"a short-deck board card below six", {"As Ah", "7c Kd"}, "9s 2s 7s", nullptr, true},
        {"eleven hands", eleven_hands, "", nullptr, false},
        {"a hand card on the second board", {"As Ah", "7c 2d"}, "2s 5s 7s", "2s 5s Ah", false},
        {"a board card elsewhere on the second board",
         {"As Ah", "7c 2d"},
         "2s 5s 7s",
         "2s 7s 9h",
         false},
    };
    odds_calculator calculator;
    for (refused_case const& c : cases) {
        SCOPED_TRACE(c.name);
        expect_refused(calculator, c);
    }
    calculator.reset(hands_of({"As Ah", "7c 2d"}), cards_of("2s 5s 7s Kd Qc"),
                     cards_of("2s 5s 7s 3h"), false);
    EXPECT_TRUE(take_entries().empty()) << "shared positions are one card";
    EXPECT_TRUE(calculator.is_results_ready());
}

// Each of these once gave odds that were plainly wrong: two empty hands 50 and 50, a board
// of one or two cards filled from the deck, a longer one cut to five cards.
TEST_F(OddsCalculator, RefusesCardCountsThatGiveNoTrueOdds) {
    refused_case const cases[] = {
        {"a board of one card", {"As Ah", "7c 2d"}, "2s", nullptr, false, 1},
        {"a board of two cards", {"As Ah", "7c 2d"}, "2s 5s", nullptr, false, 1},
        {"a board of six cards", {"As Ah", "7c 2d"}, "2s 5s 7s 9s Js Qd", nullptr, false, 1},
        {"a board of seven cards", {"As Ah", "7c 2d"}, "2s 5s 7s 9s Js Qd Kd", nullptr, false, 1},
        {"two hands without cards", {"", ""}, "", nullptr, false, 1},
        {"a hand without cards", {"As Ah", ""}, "2s 5s 7s", nullptr, false, 1},
        {"a first hand without cards", {"", "As Ah", "Kd Kh"}, "", nullptr, false, 2},
        {"run it twice, a board of two cards", {"As Ah", "7c 2d"}, "2s 5s", "2s 5s 7s", false, 1},
        {"run it twice, a second board of one card",
         {"As Ah", "7c 2d"},
         "2s 5s 7s",
         "2s",
         false,
         1},
        {"run it twice, a second board of six cards",
         {"As Ah", "7c 2d"},
         "2s 5s 7s 9s Js",
         "2s 5s 7s 9s Js Qd",
         false,
         1},
        {"run it twice, a hand without cards", {"As Ah", ""}, "2s 5s 7s", "2s 5s 7s 9d", false, 1},
    };
    odds_calculator calculator;
    for (refused_case const& c : cases) {
        SCOPED_TRACE(c.name);
        expect_refused(calculator, c);
    }
}

TEST_F(OddsCalculator, OneBoardAcceptsSixAndSevenCardHandsTwoBoardsDoNot) {
    odds_calculator calculator;
    for (char const* const hand : {"As Ah Ad Ac Ks Kh", "As Ah Ad Ac Ks Kh Kd"}) {
        SCOPED_TRACE(hand);
        calculator.reset(hands_of({hand}), cards_of("2s 5s 7s"), false);
        EXPECT_TRUE(take_entries().empty());
        calculator.reset(hands_of({hand}), cards_of("2s 5s 7s"), {}, false);
        EXPECT_EQ(take_entries(), std::vector<std::string>{calculator_file + " reset"});
        EXPECT_FALSE(calculator.is_results_ready()) << "refused";
    }
}

// As against Kc on 2h 7c 9d once gave 50.0 and 50.0: a hand's card count must be one the
// game deals, and the same for every hand.
TEST_F(OddsCalculator, RefusesHandsOfTheWrongSize) {
    refused_case const cases[] = {
        {"one card each", {"As", "Kc"}, "2h 7c 9d", nullptr, false, 1},
        {"three cards each", {"As Ah Ad", "Kc Kd Kh"}, "2h 7c 9d", nullptr, false, 1},
        {"two cards against four", {"As Ah", "Kc Kd Kh Qs"}, "2h 7c 9d", nullptr, false, 1},
        {"four cards against two", {"As Ah Ad Ac", "Kc Kd"}, "", nullptr, false, 1},
        {"two cards against one", {"As Ah", "Kc"}, "2h 7c 9d", nullptr, false, 1},
        {"one card against two", {"As", "Kc Kd"}, "2h 7c 9d", nullptr, false, 2},
        {"a third hand of three cards",
         {"As Ah", "Kc Kd", "Qs Qh Qd"},
         "2h 7c 9d",
         nullptr,
         false,
         1},
        {"short deck, one card each", {"As", "Kc"}, "6h 7c 9d", nullptr, true, 1},
        {"run it twice, one card each", {"As", "Kc"}, "2h 7c 9d", "2h 7c 9d Js", false, 1},
        {"run it twice, two cards against four",
         {"As Ah", "Kc Kd Kh Qs"},
         "2h 7c 9d",
         "2h 7c 9d Js",
         false,
         1},
    };
    odds_calculator calculator;
    for (refused_case const& c : cases) {
        SCOPED_TRACE(c.name);
        expect_refused(calculator, c);
    }
}

TEST_F(OddsCalculator, CountsHandsOfTheGamesSizes) {
    struct sized_case {
        char const* name;
        std::vector<std::string> hands;
        char const* board;
        bool is_short_deck;
    };
    sized_case const cases[] = {
        {"hold'em", {"As Ah", "Kc Kd"}, "2h 7c 9d", false},
        {"short deck", {"As Ah", "Kc Kd"}, "6h 7c 9d", true},
        {"omaha", {"As Ah Qs Qh", "Kc Kd Jc Jd"}, "2h 7c 9d", false},
        {"five-card omaha", {"As Ah Qs Qh Ts", "Kc Kd Jc Jd Tc"}, "2h 7c 9d", false},
    };
    odds_calculator calculator;
    for (sized_case const& c : cases) {
        SCOPED_TRACE(c.name);
        calculator.reset(hands_of(c.hands), cards_of(c.board), c.is_short_deck);
        calculator.calculate();
        ASSERT_TRUE(wait_for_results(calculator));
        std::vector<double> const results = calculator.get_results();
        ASSERT_EQ(results.size(), 2u);
        EXPECT_NEAR(results[0] + results[1], 100, 1e-9);
        EXPECT_GT(results[0], results[1]) << "the aces lead";
        EXPECT_TRUE(take_entries().empty());
    }
}

TEST_F(OddsCalculator, CalculateWhileItsWorkersAreOutDoesNothing) {
    odds_calculator calculator;
    calculator.reset(hands_of({"As Ah", "7c 2d"}), {}, false);
    calculator.calculate();
    calculator.calculate();
    EXPECT_EQ(take_entries(), std::vector<std::string>{calculator_file + " calculate"});
    EXPECT_EQ(free_worker_count(), 5u);
    EXPECT_FALSE(calculator.is_results_ready());
    calculator.get_results();
    EXPECT_EQ(take_entries(), std::vector<std::string>{calculator_file + " get_results"});
    ASSERT_TRUE(wait_for_results(calculator));
    std::vector<double> const results = calculator.get_results();
    EXPECT_NEAR(std::accumulate(results.begin(), results.end(), 0.0), 100, 1e-9);
}

TEST_F(OddsCalculator, IsNeverReadyAfterAStop) {
    odds_calculator calculator;
    calculator.reset(hands_of({"As Ah", "7c 2d"}), {}, false);
    calculator.calculate();
    emit calculator.stop_calculation();
    ASSERT_TRUE(run_events_until(
        [] { return free_worker_count() == odds_calculator_thread_pool::thread_count; }));
    EXPECT_FALSE(calculator.is_results_ready());
    calculator.reset(hands_of({"As Ah", "7c 2d"}), {}, false);
    EXPECT_TRUE(calculator.is_results_ready());
}

// Two pre-flop calculations take all ten workers. A third finds none and waits for its
// retry; when the pool is still empty then, it fails. For that part the test holds the
// workers itself, so that the outcome does not hang on how long the first two run.
TEST_F(OddsCalculator, AThirdPreFlopCalculationFailsAfterItsRetry) {
    hands_type const heads_up = hands_of({"As Ah", "7c 2d"});
    {
        odds_calculator first;
        odds_calculator second;
        first.reset(heads_up, {}, false);
        first.calculate();
        second.reset(heads_up, {}, false);
        second.calculate();
        EXPECT_EQ(free_worker_count(), 0u);
    }
    all_workers_held held;
    odds_calculator third;
    stop_watch third_stop(third);
    third.reset(heads_up, {}, false);
    third.calculate();
    EXPECT_FALSE(third.is_results_ready()) << "waiting for the retry";
    EXPECT_FALSE(third_stop.is_stopped);
    ASSERT_TRUE(run_events_until([&] { return third_stop.is_stopped; }));
    EXPECT_FALSE(third.is_results_ready());
    EXPECT_TRUE(take_entries().empty());

    held.give_back();
    third.calculate();
    EXPECT_EQ(take_entries(), std::vector<std::string>{calculator_file + " calculate"});
    EXPECT_EQ(free_worker_count(), odds_calculator_thread_pool::thread_count);
    EXPECT_FALSE(third.is_results_ready()) << "failed until the next reset";
    third.reset(hands_of({"As Ah", "7c 2d"}), cards_of("2s 5s 7s 9s Js"), false);
    third.calculate();
    ASSERT_TRUE(wait_for_results(third));
    EXPECT_EQ(third.get_results(), (std::vector<double>{100, 0}));
}

TEST_F(OddsCalculator, TheRetryTakesWorkersFreedMeanwhile) {
    odds_calculator calculator;
    all_workers_held held;
    calculator.reset(hands_of({"As Ah", "7c 2d"}), cards_of("2s 5s 7s 9s Js"), false);
    calculator.calculate();
    EXPECT_FALSE(calculator.is_results_ready());
    held.give_back();
    ASSERT_TRUE(wait_for_results(calculator));
    EXPECT_EQ(calculator.get_results(), (std::vector<double>{100, 0}));
}

// A retry overtaken by a reset, a successful calculate() or the calculator's end starts
// nothing. The retry would be due at the first turn of the event loop; once the calculator
// is ready no retry is pending, and the workers' starts tell that none came before.
TEST_F(OddsCalculator, AnOvertakenRetryStartsNothing) {
    enum class overtaken_by { reset, calculate, destruction };
    struct retry_case {
        char const* name;
        overtaken_by event;
        int expected_starts;
    };
    retry_case const cases[] = {
        {"reset", overtaken_by::reset, 0},
        {"a successful calculate", overtaken_by::calculate, 1},
        {"destruction", overtaken_by::destruction, 0},
    };
    hands_type const hands = hands_of({"As Ah", "7c 2d"});
    std::vector<card> const river = cards_of("2s 5s 7s 9s Js");
    for (retry_case const& c : cases) {
        SCOPED_TRACE(c.name);
        auto calculator = std::make_unique<odds_calculator>();
        all_workers_held held;
        std::atomic<int> starts{0};
        QObject context;
        for (odds_calculator_thread* worker : held.workers()) {
            QObject::connect(
                worker, &QThread::started, &context, [&starts] { ++starts; }, Qt::DirectConnection);
        }
        calculator->reset(hands, river, false);
        calculator->calculate();
        EXPECT_FALSE(calculator->is_results_ready()) << "waiting for the retry";
        if (c.event == overtaken_by::reset) {
            calculator->reset(hands, river, false);
        } else if (c.event == overtaken_by::destruction) {
            calculator.reset();
        }
        held.give_back();
        if (c.event == overtaken_by::calculate) {
            calculator->calculate();
        }
        ASSERT_TRUE(run_events_until([&] {
            return free_worker_count() == odds_calculator_thread_pool::thread_count &&
                   (calculator == nullptr || calculator->is_results_ready());
        }));
        QCoreApplication::processEvents();
        EXPECT_EQ(starts.load(), c.expected_starts);
        EXPECT_EQ(free_worker_count(), odds_calculator_thread_pool::thread_count);
        EXPECT_TRUE(calculator == nullptr || calculator->is_results_ready());
        EXPECT_TRUE(take_entries().empty());
    }
}

TEST_F(OddsCalculator, AResetStopsTheRunningWorkersAndDropsTheirReports) {
    odds_calculator calculator;
    calculator.reset(hands_of({"As Ah", "7c 2d"}), {}, false);
    calculator.calculate();
    calculator.reset(hands_of({"7c 2d", "As Ah"}), cards_of("2s 5s 7s 9s Js"), false);
    EXPECT_EQ(free_worker_count(), odds_calculator_thread_pool::thread_count);
    calculator.calculate();
    ASSERT_TRUE(wait_for_results(calculator));
    // Whatever report is still queued arrives now, and must not count.
    QCoreApplication::processEvents();
    EXPECT_EQ(calculator.get_results(), (std::vector<double>{0, 100}));
    EXPECT_TRUE(take_entries().empty());
}

TEST_F(OddsCalculator, DestroyingARunningCalculatorGivesItsWorkersBack) {
    auto calculator = std::make_unique<odds_calculator>();
    calculator->reset(hands_of({"As Ah", "7c 2d"}), {}, false);
    calculator->calculate();
    EXPECT_EQ(free_worker_count(), 5u);
    calculator.reset();
    EXPECT_EQ(free_worker_count(), odds_calculator_thread_pool::thread_count);
    // A report queued for the destroyed calculator is dropped, not delivered.
    QCoreApplication::processEvents();
    EXPECT_EQ(free_worker_count(), odds_calculator_thread_pool::thread_count);
}
