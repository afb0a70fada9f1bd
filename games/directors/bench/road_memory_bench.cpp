#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <controller/slave_core.h>
#include <gui/table_script.h>
#include <network/manager.h>

#include "counting_allocator.h"
#include "hands.h"
#include "road_tables.h"

namespace {

// What the process holds before and after the work, after a warm-up that leaves
// every cache and pool in place: flat when "after" stays with "before".
class held_memory {
public:
    explicit held_memory(benchmark::State& state) : m_state(state) {}
    void before() {
        m_live = road_bench::live_bytes();
        m_resident = road_bench::resident_kib();
    }
    void after() {
        m_state.counters["live_bytes_before"] = static_cast<double>(m_live);
        m_state.counters["live_bytes_after"] = static_cast<double>(road_bench::live_bytes());
        m_state.counters["resident_kib_before"] = static_cast<double>(m_resident);
        m_state.counters["resident_kib_after"] = static_cast<double>(road_bench::resident_kib());
    }

private:
    benchmark::State& m_state;
    std::int64_t m_live = 0;
    std::int64_t m_resident = 0;
};

// 10,000 hold'em hands played as table scripts through the client's script player,
// each opening its table and ending it with its state line.
void BM_HoldemHandsMemory(benchmark::State& state) {
    std::int64_t const hands = state.range(0);
    std::vector<std::string> errors;
    std::size_t lines_out = 0;
    frontend::gui::table_script_player player(
        road_bench::director_folder(), [&lines_out](std::string const&) { ++lines_out; },
        [&errors](std::string const& line) { errors.push_back(line); });
    std::vector<std::string> const script = road_bench::holdem_script(1);
    auto const play_hands = [&](std::int64_t count) {
        for (std::int64_t hand = 0; hand < count; ++hand) {
            for (std::string const& line : script) {
                player.play(line);
            }
        }
    };
    held_memory held(state);
    for (auto _ : state) {
        play_hands(100);
        held.before();
        play_hands(hands);
        held.after();
    }
    if (!errors.empty()) {
        state.SkipWithError(errors.front().c_str());
    }
    state.counters["hands"] = static_cast<double>(lines_out);
}
BENCHMARK(BM_HoldemHandsMemory)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Tables of every product opened, their slaves connected, then disconnected and the
// tables closed, one after the other: the subscriptions and joins of each end with
// it, so what stays is what the first tables left.
void BM_TablesOpenedAndEndedMemory(benchmark::State& state) {
    std::int64_t const count = state.range(0);
    road_bench::bound_session bound;
    unsigned const products[] = {3, 2, 4, 1};
    unsigned next_id = 1;
    auto const open_and_end = [&](std::int64_t tables) {
        for (std::int64_t made = 0; made < tables; ++made, ++next_id) {
            unsigned const product = products[next_id % 4];
            session::table_setup setup;
            setup.product = product;
            setup.table_id = next_id;
            setup.seats = {{11, true, 0, 100.0}, {12, true, 0, 100.0}};
            frontend::gui::find_game_type(product, product == 2   ? 1
                                                   : product == 1 ? 10
                                                   : product == 3 ? 11
                                                                  : 15,
                                          setup.game_type);
            vantorin::database::table* const table = bound.tables().open_table(setup);
            vantorin::controller::slave* const slave = bound.tables().connect(
                bound.director_of(product), "table_" + std::to_string(next_id));
            bound.tables().disconnect(slave);
            bound.tables().close_table(table);
        }
    };
    held_memory held(state);
    for (auto _ : state) {
        open_and_end(400);
        held.before();
        open_and_end(count);
        held.after();
    }
    state.counters["subscriptions_left"] =
        static_cast<double>(network::manager::subscriptions().size());
}
BENCHMARK(BM_TablesOpenedAndEndedMemory)->Arg(50000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
