// Runs what the odds workers share between threads on plain std::threads, for the thread
// sanitizer: the board enumeration with its stop flag and skip step, the ranking storages
// read at once (their first use included), and the call-trace ring under concurrent
// pushes. Any report ends the run with a failure; each check also verifies its results.

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <globals/stack_tracer.h>
#include <globals/vt_registrator.h>
#include <holdem_ledger/card_code.h>
#include <holdem_ledger/combination_cost_storage.h>
#include <holdem_ledger/odds_enumeration.h>

extern "C" char const* __tsan_default_options() {
    return "halt_on_error=1:exitcode=66";
}

namespace {

using poker::holdem_ledger::card_code;
using poker::holdem_ledger::card_code_count;
using poker::holdem_ledger::combination_cost_storage;
using poker::holdem_ledger::enumerate_odds;
using poker::holdem_ledger::odds_counts;
using poker::holdem_ledger::odds_enumeration_input;

// Runs `work(i)` on `count` threads at once.
void run_on_threads(std::size_t count, std::function<void(std::size_t)> const& work) {
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < count; ++i) {
        threads.emplace_back(work, i);
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
}

// Aces against seven-deuce: the 48 other cards are the deck.
odds_enumeration_input heads_up_input() {
    odds_enumeration_input input;
    std::array<card_code, 4> const hands = {card_code(51), card_code(48), card_code(21),
                                            card_code(1)};
    input.hands = {{hands[0], hands[1]}, {hands[2], hands[3]}};
    for (int code = 0; code < card_code_count; ++code) {
        if (std::find(hands.begin(), hands.end(), card_code(code)) == hands.end()) {
            input.deck.push_back(card_code(code));
        }
    }
    return input;
}

// Five workers over the default ranges evaluate the known board counts, while other
// threads run workers that are stopped midway and the skip step is read by all of them.
bool enumeration_on_threads() {
    std::array<std::size_t, 6> const starts = {0, 2, 4, 7, 12, 48};
    std::array<std::int32_t, 5> const expected = {6831, 5695, 6733, 7449, 7540};
    std::atomic<std::uint32_t> skip_step{50};
    std::atomic<bool> const keep_going{false};
    std::atomic<bool> stop{false};
    std::array<std::optional<odds_counts>, 5> counts;
    std::array<bool, 5> is_stopped{};
    // Worker 5 sets the stop before it begins; the others may see it at any board.
    run_on_threads(10, [&](std::size_t i) {
        odds_enumeration_input input = heads_up_input();
        input.start_position = starts[i % 5];
        input.end_position = starts[i % 5 + 1];
        if (i < 5) {
            counts[i] = enumerate_odds(input, skip_step, keep_going);
            return;
        }
        if (i == 5) {
            stop = true;
        }
        is_stopped[i - 5] = !enumerate_odds(input, skip_step, stop).has_value();
    });
    bool is_right = is_stopped[0];
    for (std::size_t i = 0; i < counts.size(); ++i) {
        is_right = is_right && counts[i] && counts[i]->total_boards == expected[i];
    }
    return is_right;
}

// Both storages are first used by several threads at once, then read by all of them.
bool storage_reads_on_threads() {
    std::atomic<std::uint32_t> mismatches{0};
    run_on_threads(8, [&](std::size_t i) {
        combination_cost_storage const* storage =
            i % 2 == 0 ? combination_cost_storage::storage()
                       : combination_cost_storage::short_deck_storage();
        // A royal flush of spades outranks every other hand of either deck.
        std::array<card_code, 5> const royal = {card_code(32), card_code(36), card_code(40),
                                                card_code(44), card_code(48)};
        std::array<card_code, 5> const board = {card_code(33), card_code(37), card_code(41),
                                                card_code(45), card_code(50)};
        for (int round = 0; round < 2000; ++round) {
            auto const best = storage->get_best_holdem_cost({royal[0], royal[1]}, board);
            if (storage->get_combination_cost(royal.data()) <= best) {
                ++mismatches;
            }
        }
    });
    return mismatches == 0;
}

// Threads push entries and open scopes while another reads the recording.
bool call_trace_ring_on_threads() {
    vt_registrator::set_recording(true);
    vt_registrator::clear_recorded();
    std::atomic<bool> is_done{false};
    std::thread reader([&] {
        while (!is_done) {
            vt_registrator::current_traces();
            vt_registrator::trace_snapshot();
        }
    });
    constexpr int entries_per_thread = 500;
    run_on_threads(6, [](std::size_t i) {
        std::string const function = "thread " + std::to_string(i);
        for (int n = 0; n < entries_per_thread; ++n) {
            stack_tracer_utility::VTStackLoggerInserter scope(n, "tsan/harness", function, "", "");
            stack_tracer_utility::record_entry(n, "tsan/harness", function);
        }
    });
    // Workers without hands record an entry for every board they evaluate.
    odds_enumeration_input no_hands = heads_up_input();
    no_hands.hands.clear();
    no_hands.board_size = 5;
    no_hands.end_position = no_hands.deck.size();
    std::atomic<std::uint32_t> const step{50};
    std::atomic<bool> const keep_going{false};
    run_on_threads(4, [&](std::size_t) { enumerate_odds(no_hands, step, keep_going); });
    is_done = true;
    reader.join();
    std::size_t const recorded = vt_registrator::recorded().size();
    vt_registrator::set_recording(false);
    vt_registrator::clear_recorded();
    return recorded == 6 * 2 * entries_per_thread + 4;
}

}  // namespace

int main() {
    struct check {
        char const* name;
        bool (*run)();
    };
    check const checks[] = {
        {"enumeration on threads", &enumeration_on_threads},
        {"storage reads on threads", &storage_reads_on_threads},
        {"call-trace ring on threads", &call_trace_ring_on_threads},
    };
    int passed = 0;
    int failed = 0;
    for (check const& c : checks) {
        bool const is_right = c.run();
        std::printf("%s: %s\n", is_right ? "ok" : "FAILED", c.name);
        ++(is_right ? passed : failed);
    }
    std::printf("odds_tsan_harness: %d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
