#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include <database/settings.h>
#include <holdem_ledger/card.h>
#include <holdem_ledger/card_code.h>
#include <holdem_ledger/combination_cost_storage.h>
#include <holdem_ledger/step.h>

// Every allocation of the program is counted, so that a benchmark can show what making,
// copying and assigning the model's records costs on the heap.
namespace {
std::atomic<std::int64_t> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept {
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}

using poker::holdem_ledger::card;
using poker::holdem_ledger::card_code;
using poker::holdem_ledger::combination_cost_storage;
using poker::holdem_ledger::step;

namespace {

// A template folder as long as an installed client's, so that a record's template path
// costs what it costs there.
struct installed_template_folder {
    installed_template_folder() {
        vantorin::database::xml_path = "/home/player/.local/share/table_client/templates";
    }
} const template_folder;

// The allocations per iteration of what the loop did, as a counter beside the time.
class allocation_count {
public:
    explicit allocation_count(benchmark::State& state)
        : m_state(state), m_start(allocations.load()) {}
    ~allocation_count() {
        m_state.counters["allocs_per_iter"] = benchmark::Counter(
            static_cast<double>(allocations.load() - m_start) /
            static_cast<double>(m_state.iterations()));
    }

private:
    benchmark::State& m_state;
    std::int64_t m_start;
};

// A shuffled deck, as cards and as card codes, and the places of 64 five-card hands in it.
struct dealt_deck {
    std::vector<card> cards;
    std::vector<card_code> codes;
    std::vector<std::array<std::size_t, 5>> hands;
};

dealt_deck deal() {
    dealt_deck deck;
    for (int code = 0; code < 52; ++code) {
        deck.codes.push_back(static_cast<card_code>(code));
        deck.cards.emplace_back(static_cast<card::suit_type>(code % 4),
                                static_cast<card::rank_type>(code / 4));
    }
    std::mt19937 random(5);
    std::array<std::size_t, 52> order{};
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    for (int hand = 0; hand < 64; ++hand) {
        std::shuffle(order.begin(), order.end(), random);
        deck.hands.push_back({order[0], order[1], order[2], order[3], order[4]});
    }
    return deck;
}

// The ranking's card-code road: five codes taken from the deck, then the combination cost.
void ranking_of_card_codes(benchmark::State& state) {
    dealt_deck const deck = deal();
    combination_cost_storage const* storage = combination_cost_storage::storage();
    std::array<card_code, 5> hand{};
    allocation_count const counted(state);
    for (auto _ : state) {
        for (auto const& places : deck.hands) {
            for (std::size_t i = 0; i < hand.size(); ++i) {
                hand[i] = deck.codes[places[i]];
            }
            benchmark::DoNotOptimize(storage->get_combination_cost(hand.data()));
        }
    }
    state.SetItemsProcessed(state.iterations() * deck.hands.size());
}
BENCHMARK(ranking_of_card_codes);

// The card-record road: five card records assigned from the deck, then the cost.
void ranking_of_assigned_card_records(benchmark::State& state) {
    dealt_deck const deck = deal();
    combination_cost_storage const* storage = combination_cost_storage::storage();
    std::array<card, 5> hand;
    allocation_count const counted(state);
    for (auto _ : state) {
        for (auto const& places : deck.hands) {
            for (std::size_t i = 0; i < hand.size(); ++i) {
                hand[i] = deck.cards[places[i]];
            }
            benchmark::DoNotOptimize(storage->get_combination_cost(hand.data()));
        }
    }
    state.SetItemsProcessed(state.iterations() * deck.hands.size());
}
BENCHMARK(ranking_of_assigned_card_records);

// The same with five new card records copied from the deck for each hand, as the models
// do when they gather a hand.
void ranking_of_copied_card_records(benchmark::State& state) {
    dealt_deck const deck = deal();
    combination_cost_storage const* storage = combination_cost_storage::storage();
    allocation_count const counted(state);
    for (auto _ : state) {
        for (auto const& places : deck.hands) {
            std::array<card, 5> const hand{deck.cards[places[0]], deck.cards[places[1]],
                                           deck.cards[places[2]], deck.cards[places[3]],
                                           deck.cards[places[4]]};
            benchmark::DoNotOptimize(storage->get_combination_cost(hand.data()));
        }
    }
    state.SetItemsProcessed(state.iterations() * deck.hands.size());
}
BENCHMARK(ranking_of_copied_card_records);

template <typename Record>
void make_record(benchmark::State& state) {
    allocation_count const counted(state);
    for (auto _ : state) {
        Record made;
        benchmark::DoNotOptimize(&made);
    }
}
BENCHMARK_TEMPLATE(make_record, card);
BENCHMARK_TEMPLATE(make_record, step);

template <typename Record>
void copy_record(benchmark::State& state) {
    Record const original;
    allocation_count const counted(state);
    for (auto _ : state) {
        Record copy(original);
        benchmark::DoNotOptimize(&copy);
    }
}
BENCHMARK_TEMPLATE(copy_record, card);
BENCHMARK_TEMPLATE(copy_record, step);

template <typename Record>
void assign_record(benchmark::State& state) {
    Record const original;
    Record target;
    allocation_count const counted(state);
    for (auto _ : state) {
        target = original;
        benchmark::DoNotOptimize(&target);
    }
}
BENCHMARK_TEMPLATE(assign_record, card);
BENCHMARK_TEMPLATE(assign_record, step);

}  // namespace

BENCHMARK_MAIN();
