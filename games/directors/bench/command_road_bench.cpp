#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <gui/table_script.h>

#include "hands.h"
#include "road_tables.h"

namespace {

constexpr unsigned table_id = 1;

// The commands of one hand, as the server sends them, handed to the session as the
// framework hands them to the table's slave ("e_handle_command"): the controller
// reads each, raises its step event, and the director's board and match apply it.
// Between hands the table gets a new match and its board data again, untimed.
void play_hands(benchmark::State& state, unsigned product,
                std::vector<std::string> const& commands) {
    road_bench::bound_session bound;
    vantorin::database::table* const table = bound.open(product, table_id);
    std::string const slave = "table_" + std::to_string(table_id);
    std::vector<globals::byte_array> const hand = road_bench::as_bytes(commands);
    for (auto _ : state) {
        state.PauseTiming();
        bound.restart(table, product);
        state.ResumeTiming();
        for (globals::byte_array const& command : hand) {
            std::optional<std::string> const dropped = bound.tables().command(slave, command);
            if (dropped) {
                state.SkipWithError(dropped->c_str());
                return;
            }
        }
    }
    state.counters["commands_per_second"] = benchmark::Counter(
        static_cast<double>(state.iterations() * static_cast<std::int64_t>(hand.size())),
        benchmark::Counter::kIsRate);
}

void BM_HoldemHandThroughSession(benchmark::State& state) {
    play_hands(state, 3, road_bench::holdem_commands(table_id));
}
BENCHMARK(BM_HoldemHandThroughSession)->Unit(benchmark::kMicrosecond);

void BM_SekaHandThroughSession(benchmark::State& state) {
    play_hands(state, 4, road_bench::seka_commands(table_id));
}
BENCHMARK(BM_SekaHandThroughSession)->Unit(benchmark::kMicrosecond);

// The whole client road of a hand: the script player reads each line and plays it
// over its session, from opening the table to the end line with its state.
void BM_HoldemHandThroughClient(benchmark::State& state) {
    std::string last_output;
    std::vector<std::string> errors;
    frontend::gui::table_script_player player(
        road_bench::director_folder(), [&last_output](std::string const& line) { last_output = line; },
        [&errors](std::string const& line) { errors.push_back(line); });
    std::vector<std::string> const script = road_bench::holdem_script(table_id);
    auto const play_hand = [&player, &script] {
        for (std::string const& line : script) {
            player.play(line);
        }
    };
    // The first line played binds the directors: once a run, not a hand's work.
    play_hand();
    for (auto _ : state) {
        play_hand();
        if (!errors.empty()) {
            state.SkipWithError(errors.front().c_str());
            return;
        }
        benchmark::DoNotOptimize(last_output.data());
    }
    state.SetLabel(std::to_string(last_output.size()) + " bytes of state line");
}
BENCHMARK(BM_HoldemHandThroughClient)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
