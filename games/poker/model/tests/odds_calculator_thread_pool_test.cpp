#include <signal.h>

#include <cstdint>
#include <string>
#include <vector>

#include <QObject>

#include <gtest/gtest.h>

#include <holdem_ledger/odds_calculator_thread.h>
#include <holdem_ledger/odds_calculator_thread_pool.h>

#include "event_loop.h"
#include "odds_workers.h"
#include "playing_cards.h"
#include "trace_recording.h"

using poker::holdem_ledger::card;
using poker::holdem_ledger::odds_calculator_thread;
using poker::holdem_ledger::odds_calculator_thread_pool;
using poker::holdem_ledger::testing::all_workers_held;
using poker::holdem_ledger::testing::cards_of;
using poker::holdem_ledger::testing::deck_without;
using poker::holdem_ledger::testing::free_worker_count;
using poker::holdem_ledger::testing::RecordsTraces;
using poker::holdem_ledger::testing::run_events_until;

namespace {

using workers = std::vector<odds_calculator_thread*>;

// Leaves the default setting behind, whatever a test configured.
class OddsWorkerPool : public RecordsTraces {
protected:
    void TearDown() override {
        odds_calculator_thread_pool::configure_calculation_accuracy(
            odds_calculator_thread_pool::default_accuracy);
        EXPECT_EQ(free_worker_count(), odds_calculator_thread_pool::thread_count);
        RecordsTraces::TearDown();
    }

    static odds_calculator_thread_pool* pool() { return odds_calculator_thread_pool::object(); }

    static void give_back(workers const& taken) {
        for (odds_calculator_thread* worker : taken) {
            pool()->return_thread(worker);
        }
    }

    // Counts the reports of the workers, delivered on this thread.
    struct report_counter {
        explicit report_counter(workers const& watched) {
            for (odds_calculator_thread* worker : watched) {
                QObject::connect(worker, &odds_calculator_thread::results_ready, &receiver,
                                 [this] { ++reports; });
            }
        }
        QObject receiver;
        std::size_t reports = 0;
    };
};

std::vector<std::vector<card>> const heads_up = {cards_of("As Ah"), cards_of("7c 2d")};

}  // namespace

TEST_F(OddsWorkerPool, HandsOutWorkersByTheKindOfCalculation) {
    workers const first = pool()->get_threads(0, false);
    workers const second = pool()->get_threads(0, false);
    EXPECT_EQ(first.size(), 5u);
    EXPECT_EQ(second.size(), 5u);
    EXPECT_TRUE(pool()->get_threads(0, false).empty());
    EXPECT_TRUE(pool()->get_threads(3, false).empty());
    give_back(first);

    workers const river = pool()->get_threads(5, false);
    workers const two_boards = pool()->get_threads(3, true);
    EXPECT_EQ(river.size(), 1u);
    EXPECT_EQ(two_boards.size(), 2u);
    workers const last_but_one = pool()->get_threads(4, false);
    ASSERT_EQ(last_but_one.size(), 1u);
    EXPECT_TRUE(pool()->get_threads(3, true).empty());
    workers const last = pool()->get_threads(3, false);
    EXPECT_EQ(last.size(), 1u) << "one worker was left";
    give_back(last);
    give_back(second);
    give_back(river);
    give_back(two_boards);
    give_back(last_but_one);
}

TEST_F(OddsWorkerPool, HandsOutWorkersInTheOrderTheyCameBack) {
    all_workers_held held;
    workers const order = held.workers();
    ASSERT_EQ(order.size(), odds_calculator_thread_pool::thread_count);
    held.give_back();
    workers const first_five = pool()->get_threads(0, false);
    EXPECT_EQ(first_five, workers(order.begin(), order.begin() + 5));
    give_back({order[3], order[1]});
    workers const next_five = pool()->get_threads(0, false);
    EXPECT_EQ(next_five, workers(order.begin() + 5, order.end()));
    EXPECT_EQ(pool()->get_threads(3, false), workers{order[3]});
    EXPECT_EQ(pool()->get_threads(3, false), workers{order[1]});
    give_back(order);
}

TEST_F(OddsWorkerPool, ReturningANullOrFreeWorkerChangesNothing) {
    pool()->return_thread(nullptr);
    workers const one = pool()->get_threads(3, false);
    give_back(one);
    give_back(one);
    std::string const entry = "games/poker/model/src/odds_calculator_thread_pool return_thread";
    EXPECT_EQ(take_entries(), std::vector<std::string>(2, entry));
}

TEST_F(OddsWorkerPool, AccuracySwitchesThePreFlopSettings) {
    auto const start_indices = [] {
        std::vector<unsigned int> indices;
        for (unsigned int i = 0; i < 5; ++i) {
            indices.push_back(pool()->calculation_start_index_in_pre_flop(i));
        }
        return indices;
    };
    odds_calculator_thread_pool::configure_calculation_accuracy(
        odds_calculator_thread_pool::high_accuracy);
    EXPECT_EQ(pool()->get_thread_count_for_pre_flop_calculation(), 3u);
    EXPECT_EQ(start_indices(), (std::vector<unsigned int>{0, 4, 10, 7, 12}));
    std::string const entry =
        "games/poker/model/src/odds_calculator_thread_pool calculation_start_index_in_pre_flop";
    EXPECT_EQ(take_entries(), std::vector<std::string>(2, entry)) << "indices 3 and 4";
    workers const taken = pool()->get_threads(0, false);
    EXPECT_EQ(taken.size(), 3u);

    odds_calculator_thread_pool::configure_calculation_accuracy(
        odds_calculator_thread_pool::default_accuracy);
    EXPECT_EQ(pool()->get_thread_count_for_pre_flop_calculation(), 5u);
    EXPECT_EQ(start_indices(), (std::vector<unsigned int>{0, 2, 4, 7, 12}));
    EXPECT_TRUE(take_entries().empty());
    EXPECT_EQ(free_worker_count(), 7u);
    give_back(taken);
}

// Two hands leave 48 cards; each worker evaluates every 50th (or 20th) board of its range.
TEST_F(OddsWorkerPool, PreFlopWorkersEvaluateTheKnownBoardCounts) {
    struct accuracy_case {
        odds_calculator_thread_pool::CalculationAccuracy accuracy;
        std::vector<std::int32_t> evaluated;
    };
    accuracy_case const cases[] = {
        {odds_calculator_thread_pool::default_accuracy, {6831, 5695, 6733, 7449, 7540}},
        {odds_calculator_thread_pool::high_accuracy, {31315, 29204, 25098}},
    };
    std::vector<card> const deck = deck_without(cards_of("As Ah 7c 2d"));
    for (accuracy_case const& c : cases) {
        SCOPED_TRACE(c.accuracy);
        odds_calculator_thread_pool::configure_calculation_accuracy(c.accuracy);
        workers const taken = pool()->get_threads(0, false);
        report_counter counter(taken);
        unsigned int const count = pool()->get_thread_count_for_pre_flop_calculation();
        ASSERT_EQ(taken.size(), count);
        for (unsigned int i = 0; i < count; ++i) {
            int const end =
                i + 1 < count ? static_cast<int>(pool()->calculation_start_index_in_pre_flop(i + 1))
                              : static_cast<int>(deck.size());
            taken[i]->start_calculate(
                heads_up, deck, static_cast<int>(pool()->calculation_start_index_in_pre_flop(i)),
                end, false);
        }
        ASSERT_TRUE(run_events_until([&] { return counter.reports == count; }));
        std::vector<std::int32_t> evaluated;
        for (odds_calculator_thread* worker : taken) {
            EXPECT_FALSE(worker->is_stopped());
            evaluated.push_back(worker->get_total_flop());
        }
        EXPECT_EQ(evaluated, c.evaluated);
        give_back(taken);
    }
}

TEST_F(OddsWorkerPool, AStopBeforeTheRunBeginsIsKept) {
    workers const taken = pool()->get_threads(5, false);
    report_counter counter(taken);
    odds_calculator_thread* worker = taken.front();
    std::vector<card> const river = cards_of("2s 5s 7s 9s Js");
    std::vector<card> deck = river;
    for (card const& unseen : deck_without(cards_of("As Ah 7c 2d 2s 5s 7s 9s Js"))) {
        deck.push_back(unseen);
    }
    worker->start_calculate(heads_up, river, deck, false);
    ASSERT_TRUE(run_events_until([&] { return counter.reports == 1; }));
    EXPECT_EQ(worker->get_total_flop(), 1);
    EXPECT_EQ(worker->get_wins(), (std::vector<std::int32_t>{1, 0}));

    worker->wait();
    worker->start_calculate(heads_up, deck_without(cards_of("As Ah 7c 2d")), 0, 48, false);
    worker->on_stop_calculation();
    ASSERT_TRUE(run_events_until([&] { return counter.reports == 2; }));
    EXPECT_TRUE(worker->is_stopped());
    EXPECT_EQ(worker->get_total_flop(), 1) << "the last completed run's counts stay";
    EXPECT_EQ(worker->get_wins(), (std::vector<std::int32_t>{1, 0}));
    give_back(taken);
}

// A worker's run is a thread of its own: it has a signal stack, on which the crash
// handler reports an overflow of the run's stack (a sanitizer may have given it one).
TEST_F(OddsWorkerPool, EveryRunHasASignalStack) {
    workers const taken = pool()->get_threads(5, false);
    report_counter counter(taken);
    odds_calculator_thread* worker = taken.front();
    std::vector<bool> has_signal_stack;
    QObject::connect(
        worker, &odds_calculator_thread::results_ready, &counter.receiver,
        [&has_signal_stack] {
            stack_t current{};
            has_signal_stack.push_back(::sigaltstack(nullptr, &current) == 0 &&
                                       (current.ss_flags & SS_DISABLE) == 0);
        },
        Qt::DirectConnection);
    std::vector<card> const river = cards_of("2s 5s 7s 9s Js");
    std::vector<card> deck = river;
    for (card const& unseen : deck_without(cards_of("As Ah 7c 2d 2s 5s 7s 9s Js"))) {
        deck.push_back(unseen);
    }
    for (std::size_t run = 1; run <= 2; ++run) {
        worker->start_calculate(heads_up, river, deck, false);
        ASSERT_TRUE(run_events_until([&] { return counter.reports == run; }));
        worker->wait();
    }
    EXPECT_EQ(has_signal_stack, (std::vector<bool>{true, true}));
    give_back(taken);
}
