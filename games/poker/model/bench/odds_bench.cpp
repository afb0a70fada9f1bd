/*
 * Measures how long win odds take to compute, along two paths. One drives the calculator as a
 * client would: reset, calculate, then pump the Qt event loop until the results are ready, timed
 * by hand. The other calls the enumeration directly on the benchmark's thread with a prepared
 * deck. Both write cards as short text such as "As", and main must create the Qt application
 * before any benchmark runs because the first path depends on its event loop.
 */
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <holdem_ledger/card.h>
#include <holdem_ledger/odds_calculator.h>
#include <holdem_ledger/odds_enumeration.h>

using poker::holdem_ledger::card;
using poker::holdem_ledger::card_code;
using poker::holdem_ledger::card_code_count;
using poker::holdem_ledger::odds_calculator;
using poker::holdem_ledger::odds_enumeration_input;

namespace {

// "As Kd" is the ace of spades and the king of diamonds.
std::vector<card> cards_of(std::string const& text) {
    // A letter's position is its enum value, so both strings must keep the order of the card
    // enums. "Kd" becomes rank 11 and suit 2.
    static std::string const ranks = "23456789TJQKA";
    static std::string const suits = "scdh";
    std::vector<card> cards;
    // Each card takes two characters and a separator, hence the step of 3. Empty text yields no
    // cards, which is how a pre-flop board is written.
    for (std::size_t i = 0; i + 1 < text.size(); i += 3) {
        cards.emplace_back(static_cast<card::suit_type>(suits.find(text[i + 1])),
                           static_cast<card::rank_type>(ranks.find(text[i])));
    }
    return cards;
}

std::vector<std::vector<card>> hands_of(std::vector<std::string> const& texts) {
    std::vector<std::vector<card>> hands;
    for (std::string const& text : texts) {
        hands.push_back(cards_of(text));
    }
    return hands;
}

// The wall time from calculate() until the results are ready, the reports arriving
// through the event loop as they do in the client.
void time_calculation(benchmark::State& state, std::vector<std::string> const& hands,
                      std::string const& board) {
    odds_calculator calculator;
    std::vector<std::vector<card>> const dealt = hands_of(hands);
    std::vector<card> const board_cards = cards_of(board);
    for (auto _ : state) {
        // The reset happens before the clock starts and is left out of the measured time.
        calculator.reset(dealt, board_cards, false);
        auto const start = std::chrono::steady_clock::now();
        calculator.calculate();
        while (!calculator.is_results_ready()) {
            // Sleeps until an event arrives instead of spinning, so the waiting thread does not
            // compete with the calculation for a core.
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        std::chrono::duration<double> const elapsed = std::chrono::steady_clock::now() - start;
        // This time is what gets reported only because the benchmarks are registered with
        // UseManualTime.
        state.SetIterationTime(elapsed.count());
        benchmark::DoNotOptimize(calculator.get_results());
    }
}

void heads_up_pre_flop(benchmark::State& state) {
    time_calculation(state, {"As Ah", "7c 2d"}, "");
}
BENCHMARK(heads_up_pre_flop)->UseManualTime()->Unit(benchmark::kMillisecond);

void six_hands_pre_flop(benchmark::State& state) {
    time_calculation(state, {"As Ah", "Kd Kc", "Qs Jh", "Td 9d", "8c 8s", "7h 2c"}, "");
}
BENCHMARK(six_hands_pre_flop)->UseManualTime()->Unit(benchmark::kMillisecond);

// With seven cards known, 45 remain and only C(45,2) = 990 boards are possible, against C(48,5) =
// 1,712,304 for the same hands pre-flop.
void heads_up_on_the_flop(benchmark::State& state) {
    time_calculation(state, {"As Ah", "7c 2d"}, "Kd 7s 2h");
}
BENCHMARK(heads_up_on_the_flop)->UseManualTime()->Unit(benchmark::kMillisecond);

// The enumeration of every pre-flop board of aces against seven-deuce on the calling thread
// alone, sampled by `skip_step` (1 evaluates every board): the workers' work without the
// threads and the event loop.
void enumerate_heads_up_pre_flop(benchmark::State& state, std::uint32_t skip_step) {
    odds_enumeration_input input;
    std::vector<card_code> dealt;
    for (card const& playing_card : cards_of("As Ah 7c 2d")) {
        dealt.push_back(make_card_code(playing_card));
    }
    input.hands = {{dealt[0], dealt[1]}, {dealt[2], dealt[3]}};
    // The deck is every code that was not dealt: 52 - 4 = 48 cards, in ascending order.
    for (int code = 0; code < card_code_count; ++code) {
        if (std::find(dealt.begin(), dealt.end(), card_code(code)) == dealt.end()) {
            input.deck.push_back(card_code(code));
        }
    }
    input.end_position = input.deck.size();
    // The enumeration takes its step and stop flag as atomics. Here both stay fixed, so a run is
    // neither resampled nor cut short.
    std::atomic<std::uint32_t> const step{skip_step};
    std::atomic<bool> const stop{false};
    std::int64_t boards = 0;
    for (auto _ : state) {
        auto const counts = poker::holdem_ledger::enumerate_odds(input, step, stop);
        // Throughput is counted in the boards that the enumeration reports, so runs with different
        // steps can be compared per board.
        boards += counts->total_boards;
        benchmark::DoNotOptimize(counts->wins);
    }
    state.SetItemsProcessed(boards);
}

void heads_up_pre_flop_on_one_thread(benchmark::State& state) {
    enumerate_heads_up_pre_flop(state, 50);
}
BENCHMARK(heads_up_pre_flop_on_one_thread)->Unit(benchmark::kMillisecond);

void heads_up_pre_flop_every_board_on_one_thread(benchmark::State& state) {
    enumerate_heads_up_pre_flop(state, 1);
}
BENCHMARK(heads_up_pre_flop_every_board_on_one_thread)->Unit(benchmark::kMillisecond);

// The cores this process may run on, as nproc counts them.
int core_count() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    // A failed query is reported as 0 cores.
    return sched_getaffinity(0, sizeof(cores), &cores) == 0 ? CPU_COUNT(&cores) : 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    // Initialize takes its own flags out of argc and argv, and the context has to be added before
    // the run because it is printed in the report's header.
    benchmark::Initialize(&argc, argv);
    benchmark::AddCustomContext("nproc", std::to_string(core_count()));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
