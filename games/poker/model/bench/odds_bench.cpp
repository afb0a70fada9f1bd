#include <sched.h>

#include <chrono>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <holdem_ledger/card.h>
#include <holdem_ledger/odds_calculator.h>

using poker::holdem_ledger::card;
using poker::holdem_ledger::odds_calculator;

namespace {

// "As Kd" is the ace of spades and the king of diamonds.
std::vector<card> cards_of(std::string const& text) {
    static std::string const ranks = "23456789TJQKA";
    static std::string const suits = "scdh";
    std::vector<card> cards;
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
        calculator.reset(dealt, board_cards, false);
        auto const start = std::chrono::steady_clock::now();
        calculator.calculate();
        while (!calculator.is_results_ready()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        std::chrono::duration<double> const elapsed = std::chrono::steady_clock::now() - start;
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

void heads_up_on_the_flop(benchmark::State& state) {
    time_calculation(state, {"As Ah", "7c 2d"}, "Kd 7s 2h");
}
BENCHMARK(heads_up_on_the_flop)->UseManualTime()->Unit(benchmark::kMillisecond);

// The cores this process may run on, as nproc counts them.
int core_count() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    return sched_getaffinity(0, sizeof(cores), &cores) == 0 ? CPU_COUNT(&cores) : 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::AddCustomContext("nproc", std::to_string(core_count()));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
