#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>

#include <holdem_ledger/odds_calculator.h>
#include <holdem_ledger/odds_calculator_thread_pool.h>

#include "event_loop.h"
#include "odds_workers.h"

using poker::holdem_ledger::card;
using poker::holdem_ledger::odds_calculator;
using poker::holdem_ledger::odds_calculator_thread_pool;
using poker::holdem_ledger::testing::deck_without;
using poker::holdem_ledger::testing::free_worker_count;
using poker::holdem_ledger::testing::run_events_until;

namespace {

char const* const seed_variable = "HOLDEM_ODDS_STRESS_SEED";

// A fresh seed for every run, unless the variable names the seed of a run to replay.
std::uint32_t stress_seed() {
    char const* const replayed = std::getenv(seed_variable);
    if (replayed != nullptr) {
        return static_cast<std::uint32_t>(std::strtoul(replayed, nullptr, 10));
    }
    return std::random_device()();
}

// One calculator of the stress test and what the test did with it since its last reset.
struct stressed_calculator {
    std::unique_ptr<odds_calculator> calculator;
    std::unique_ptr<QObject> receiver;
    std::size_t hand_count = 0;
    bool is_calculated = false;
    // Stopped by the test or failed for want of workers: both emit stop_calculation().
    bool is_stopped = false;

    void make() {
        receiver = std::make_unique<QObject>();
        calculator = std::make_unique<odds_calculator>();
        QObject::connect(calculator.get(), qNonConstOverload<>(&odds_calculator::stop_calculation),
                         receiver.get(), [this] { is_stopped = true; });
        hand_count = 0;
        is_calculated = false;
        is_stopped = false;
    }

    bool is_expected_ready() const { return is_calculated && !is_stopped; }
};

// A random deal of two to four hold'em hands and a board of 0, 3, 4 or 5 cards; before the
// flop rarely, as it is the longest calculation.
void reset_randomly(stressed_calculator& stressed, std::mt19937& random) {
    std::vector<card> deck = deck_without({});
    std::shuffle(deck.begin(), deck.end(), random);
    std::size_t const hand_count = std::uniform_int_distribution<std::size_t>(2, 4)(random);
    std::array<std::size_t, 8> const board_sizes = {0, 3, 3, 4, 4, 5, 5, 5};
    std::size_t const board_size = board_sizes[random() % board_sizes.size()];
    std::vector<std::vector<card>> hands;
    auto next = deck.begin();
    for (std::size_t i = 0; i < hand_count; ++i, next += 2) {
        hands.emplace_back(next, next + 2);
    }
    std::vector<card> const board(next, next + static_cast<std::ptrdiff_t>(board_size));
    stressed.calculator->reset(hands, board, false);
    stressed.hand_count = hand_count;
    stressed.is_calculated = false;
    stressed.is_stopped = false;
}

}  // namespace

// Many calculators started, stopped, reset and destroyed in a seeded random order, the
// event loop turning now and then. Afterwards every worker is back in the pool, and every
// calculation that was neither stopped nor failed has its results. The run prints its seed;
// the variable replays it.
TEST(OddsStress, CalculatorsComeAndGoWithoutLosingWorkersOrResults) {
    std::uint32_t const seed = stress_seed();
    std::string const replay = seed_variable + ("=" + std::to_string(seed));
    std::cout << "seed " << seed << ", replayed with " << replay << std::endl;
    RecordProperty("seed", std::to_string(seed));
    SCOPED_TRACE("replay with " + replay);
    std::mt19937 random(seed);
    std::array<stressed_calculator, 6> calculators;
    for (stressed_calculator& stressed : calculators) {
        stressed.make();
    }
    for (int step = 0; step < 400; ++step) {
        stressed_calculator& stressed = calculators[random() % calculators.size()];
        switch (random() % 6) {
            case 0:
            case 1:
                reset_randomly(stressed, random);
                break;
            case 2:
                if (stressed.hand_count == 0) {
                    reset_randomly(stressed, random);
                }
                stressed.calculator->calculate();
                stressed.is_calculated = true;
                break;
            case 3:
                emit stressed.calculator->stop_calculation();
                break;
            case 4:
                stressed.make();
                break;
            default:
                // What has arrived by now, without waiting for more.
                for (std::uint32_t turns = random() % 4; turns > 0; --turns) {
                    QCoreApplication::processEvents();
                }
                break;
        }
    }

    for (std::size_t i = 0; i < calculators.size(); ++i) {
        SCOPED_TRACE(i);
        stressed_calculator const& stressed = calculators[i];
        if (!stressed.is_expected_ready()) {
            continue;
        }
        ASSERT_TRUE(run_events_until([&] { return stressed.calculator->is_results_ready(); }));
        std::vector<double> const results = stressed.calculator->get_results();
        ASSERT_EQ(results.size(), stressed.hand_count);
        EXPECT_NEAR(std::accumulate(results.begin(), results.end(), 0.0), 100, 1e-9);
    }
    for (stressed_calculator& stressed : calculators) {
        stressed.calculator.reset();
    }
    EXPECT_EQ(free_worker_count(), odds_calculator_thread_pool::thread_count);
}
