#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include <holdem_ledger/board.h>
#include <holdem_ledger/match.h>

#include "../tests/poker_table.h"
#include "../tests/recorded_hand.h"

namespace {

using poker::holdem_ledger::board;
using poker::holdem_ledger::match;
using poker::holdem_ledger::step;
using poker::holdem_ledger::testing::poker_session;

// A recorded six-seat hand, deal to win, raised step by step through "e_poker_step" on
// a session table whose board, match and the listener stores are in place: what the
// model spends on the server's steps. The board is reset and the match's kept steps
// dropped before each hand, so every hand starts alike.
void BM_SixSeatHand(benchmark::State& state) {
    poker_session tables;
    vantorin::database::table* const table =
        tables.open(poker::holdem_ledger::testing::six_players());
    match* const played = tables.start(table);
    board* const applied = poker_session::board_of(table);
    std::vector<step> const hand = poker::holdem_ledger::testing::six_seat_hand();
    for (auto _ : state) {
        applied->reset();
        played->get_steps().clear();
        for (step const& next : hand) {
            poker::holdem_ledger::testing::raise_step(table, next);
        }
        benchmark::DoNotOptimize(applied->get_total_pot());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(hand.size()));
    state.counters["steps_per_second"] = benchmark::Counter(
        static_cast<double>(state.iterations() * static_cast<std::int64_t>(hand.size())),
        benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SixSeatHand)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
