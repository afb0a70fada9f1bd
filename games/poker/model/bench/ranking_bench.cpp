/*
 * Measures hand ranking from several sides: building the cost tables, looking up every five-card
 * hand, finding the best cost for hole cards plus a board, and ranking cards held as codes or as
 * full records. Hands come from a generator with fixed seeds, so repeated runs and paired
 * benchmarks work on the same input. Most benchmarks prepare their hands before the timed loop and
 * report hands per second. The first card code selects the deck, and with it the storage that is
 * queried, so the two must always be chosen together.
 */
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <holdem_ledger/card.h>
#include <holdem_ledger/combination.h>
#include <holdem_ledger/combination_cost_storage.h>
#include <holdem_ledger/full_deck_combination_cost_storage.h>
#include <holdem_ledger/short_deck_combination_cost_storage.h>

using poker::holdem_ledger::card;
using poker::holdem_ledger::card_code;
using poker::holdem_ledger::card_code_count;
using poker::holdem_ledger::combination;
using poker::holdem_ledger::combination_cost_storage;
using poker::holdem_ledger::full_deck_combination_cost_storage;
using poker::holdem_ledger::short_deck_combination_cost_storage;

namespace {

// 65,536 hands.
constexpr std::size_t random_hand_count = 1 << 16;

// The lowest card code of a deck: the two of spades, or the six of spades in the short deck.
constexpr int full_deck_first_code = 0;
// A code is rank * 4 + suit with ranks counted from the two, so the six of spades is 4 * 4 + 0 =
// 16. That leaves 52 - 16 = 36 cards.
constexpr int short_deck_first_code = 16;

// Any code other than the short deck's first one selects the full-deck storage.
combination_cost_storage const* storage_of(int first_code) {
    return first_code == short_deck_first_code ? combination_cost_storage::short_deck_storage()
                                               : combination_cost_storage::storage();
}

// Hands of `Count` distinct random cards of the deck that starts at `first_code`.
template <std::size_t Count>
std::vector<std::array<card_code, Count>> random_hands(std::uint32_t seed,
                                                       std::size_t hand_count = random_hand_count,
                                                       int first_code = full_deck_first_code) {
    // The seed alone determines the sequence, so equal arguments give equal hands within one
    // build.
    std::mt19937 random(seed);
    std::vector<card_code> deck;
    for (int code = first_code; code < card_code_count; ++code) {
        deck.push_back(card_code(code));
    }
    std::vector<std::array<card_code, Count>> hands(hand_count);
    // The deck is not put back in order between hands; each shuffle starts from the previous
    // arrangement. The front of a permutation cannot contain a card twice, so the cards are
    // distinct as long as Count does not exceed the deck size.
    for (auto& hand : hands) {
        std::shuffle(deck.begin(), deck.end(), random);
        std::copy_n(deck.begin(), Count, hand.begin());
    }
    return hands;
}

// Constructs fresh objects instead of using the shared accessors, so each iteration pays for
// filling the tables. Both objects are destroyed at the end of the loop body, which puts their
// release inside the measured time as well.
void build_both_storages(benchmark::State& state) {
    for (auto _ : state) {
        auto full_deck = std::make_unique<full_deck_combination_cost_storage>();
        auto short_deck = std::make_unique<short_deck_combination_cost_storage>();
        benchmark::DoNotOptimize(full_deck.get());
        benchmark::DoNotOptimize(short_deck.get());
    }
}
BENCHMARK(build_both_storages)->Unit(benchmark::kMillisecond);

// Every five-card hand of the deck, in the order of its cards' codes.
void measure_every_hand(benchmark::State& state, int first_code) {
    combination_cost_storage const* storage = storage_of(first_code);
    std::array<card_code, 5> hand;
    std::int64_t look_ups = 0;
    for (auto _ : state) {
        // The sum exists only to keep the look-ups from being optimized away. It may wrap, which
        // is harmless for an unsigned value, and it is handed to DoNotOptimize once per pass so
        // that the inner loop carries no extra work.
        std::uint32_t sum = 0;
        std::int64_t hands = 0;
        // Each index starts one above the one outside it, so a < b < c < d < e and each set of
        // five cards appears once: 2,598,960 hands for 52 cards and 376,992 for 36. A slot of the
        // hand is rewritten only when its own loop advances.
        for (int a = first_code; a < card_code_count; ++a) {
            hand[0] = card_code(a);
            for (int b = a + 1; b < card_code_count; ++b) {
                hand[1] = card_code(b);
                for (int c = b + 1; c < card_code_count; ++c) {
                    hand[2] = card_code(c);
                    for (int d = c + 1; d < card_code_count; ++d) {
                        hand[3] = card_code(d);
                        for (int e = d + 1; e < card_code_count; ++e) {
                            hand[4] = card_code(e);
                            sum += storage->get_combination_cost(hand.data());
                            ++hands;
                        }
                    }
                }
            }
        }
        benchmark::DoNotOptimize(sum);
        look_ups += hands;
    }
    state.SetItemsProcessed(look_ups);
}

void cost_of_every_full_deck_hand(benchmark::State& state) {
    measure_every_hand(state, full_deck_first_code);
}
BENCHMARK(cost_of_every_full_deck_hand)->Unit(benchmark::kMillisecond);

void cost_of_every_short_deck_hand(benchmark::State& state) {
    measure_every_hand(state, short_deck_first_code);
}
BENCHMARK(cost_of_every_short_deck_hand)->Unit(benchmark::kMillisecond);

// The hole-card count is part of the method's signature, so pairing a method with the wrong
// HoleCount fails to compile.
template <std::size_t HoleCount>
using best_cost_function = combination_cost_storage::cost_type (combination_cost_storage::*)(
    std::array<card_code, HoleCount> const&, std::array<card_code, 5> const&) const;

// The best cost of random hands of HoleCount hole cards and five board cards.
template <std::size_t HoleCount>
void measure_best_costs(benchmark::State& state, best_cost_function<HoleCount> best_cost,
                        int first_code = full_deck_first_code) {
    combination_cost_storage const* storage = storage_of(first_code);
    // Hole and board cards are drawn as one hand of HoleCount + 5 cards, so they cannot share a
    // card. HoleCount doubles as the seed, which gives each game its own fixed set of hands.
    auto const hands = random_hands<HoleCount + 5>(HoleCount, random_hand_count, first_code);
    std::int64_t evaluated = 0;
    for (auto _ : state) {
        for (auto const& cards : hands) {
            std::array<card_code, HoleCount> hole;
            std::array<card_code, 5> board;
            // Splitting the hand happens inside the timed loop, so these two small copies are part
            // of every result.
            std::copy_n(cards.begin(), HoleCount, hole.begin());
            std::copy_n(cards.begin() + HoleCount, 5, board.begin());
            benchmark::DoNotOptimize((storage->*best_cost)(hole, board));
        }
        evaluated += hands.size();
    }
    state.SetItemsProcessed(evaluated);
}

void best_of_holdem_hands(benchmark::State& state) {
    measure_best_costs<2>(state, &combination_cost_storage::get_best_holdem_cost);
}
BENCHMARK(best_of_holdem_hands)->Unit(benchmark::kMillisecond);

void best_of_short_deck_holdem_hands(benchmark::State& state) {
    measure_best_costs<2>(state, &combination_cost_storage::get_best_holdem_cost,
                          short_deck_first_code);
}
BENCHMARK(best_of_short_deck_holdem_hands)->Unit(benchmark::kMillisecond);

void best_of_omaha_hands(benchmark::State& state) {
    measure_best_costs<4>(state, &combination_cost_storage::get_best_omaha_cost);
}
BENCHMARK(best_of_omaha_hands)->Unit(benchmark::kMillisecond);

void best_of_five_card_omaha_hands(benchmark::State& state) {
    measure_best_costs<5>(state, &combination_cost_storage::get_best_five_card_omaha_cost);
}
BENCHMARK(best_of_five_card_omaha_hands)->Unit(benchmark::kMillisecond);

// Undoes the code's packing: the remainder by 4 is the suit and the quotient is the rank, so code
// 51 gives suit 3 and rank 12, the ace of hearts. The caller must make sure that count codes are
// readable from the pointer.
std::vector<card> cards_of(card_code const* codes, std::size_t count) {
    std::vector<card> cards;
    for (std::size_t i = 0; i < count; ++i) {
        int const code = static_cast<int>(codes[i]);
        cards.emplace_back(static_cast<card::suit_type>(code % 4),
                           static_cast<card::rank_type>(code / 4));
    }
    return cards;
}

// The same random five-card hands as card codes and as card records, few enough for the
// records (80 bytes each) to stay in the first-level cache, as the few cards of a hand the
// game models rank do: the two roads differ only in what they read of a card.
constexpr std::size_t road_hand_count = 64;

// Seed and count are fixed here, so each call returns the same hands. That is what lets the codes
// and the records be compared hand for hand.
std::vector<std::array<card_code, 5>> road_codes() {
    return random_hands<5>(5, road_hand_count);
}

// Builds the records from road_codes, keeping the order of hands and of the cards within each
// hand.
std::vector<std::vector<card>> road_cards() {
    std::vector<std::vector<card>> hands;
    for (auto const& codes : road_codes()) {
        hands.push_back(cards_of(codes.data(), codes.size()));
    }
    return hands;
}

// Works on the full deck only. The pointer from data() has the element type of the hands, so the
// same loop passes either codes or records to the query. The hands are built by the caller before
// this function starts, outside the timed loop.
template <typename Hands, typename Query>
void measure_road(benchmark::State& state, Hands const& hands, Query query) {
    combination_cost_storage const* storage = combination_cost_storage::storage();
    std::int64_t look_ups = 0;
    for (auto _ : state) {
        for (auto const& hand : hands) {
            benchmark::DoNotOptimize(query(storage, hand.data()));
        }
        look_ups += hands.size();
    }
    state.SetItemsProcessed(look_ups);
}

// The hand parameter is generic, which leaves the choice between the storage's overloads for codes
// and for records to the call itself.
auto const cost_query = [](combination_cost_storage const* storage, auto const* hand) {
    return storage->get_combination_cost(hand);
};
auto const type_query = [](combination_cost_storage const* storage, auto const* hand) {
    return storage->get_combination_type(hand);
};

void five_card_cost_of_codes(benchmark::State& state) {
    measure_road(state, road_codes(), cost_query);
}
BENCHMARK(five_card_cost_of_codes);

void five_card_cost_of_cards(benchmark::State& state) {
    measure_road(state, road_cards(), cost_query);
}
BENCHMARK(five_card_cost_of_cards);

void five_card_type_of_codes(benchmark::State& state) {
    measure_road(state, road_codes(), type_query);
}
BENCHMARK(five_card_type_of_codes);

void five_card_type_of_cards(benchmark::State& state) {
    measure_road(state, road_cards(), type_query);
}
BENCHMARK(five_card_type_of_cards);

// The combination of random hold'em hands, 2 hole + 5 board cards, built from card records
// as the board builds it for the user interface. The records are made before the timed loop;
// fewer hands than above, as every card record carries its properties.
void combination_of_holdem_hands(benchmark::State& state) {
    struct holdem_hand {
        std::vector<card> hole;
        std::vector<card> board;
    };
    std::vector<holdem_hand> hands;
    for (auto const& codes : random_hands<7>(7, 4096)) {
        // The first two of the seven cards are the hole cards and the other five the board.
        hands.push_back({cards_of(codes.data(), 2), cards_of(codes.data() + 2, 5)});
    }
    std::int64_t built = 0;
    for (auto _ : state) {
        for (holdem_hand const& hand : hands) {
            // The board comes first in this constructor, before the hole cards. Building the
            // object is the work being measured; reading its cost keeps the result in use.
            combination const result(hand.board, hand.hole, false);
            benchmark::DoNotOptimize(result.get_cost());
        }
        built += hands.size();
    }
    state.SetItemsProcessed(built);
}
BENCHMARK(combination_of_holdem_hands)->Unit(benchmark::kMillisecond);

// The bytes of a storage's look-up tables.
std::size_t table_bytes(combination_cost_storage const* storage) {
    auto const& tables = storage->tables();
    // Counts the elements in use, not any spare capacity a table may hold.
    auto const bytes = [](auto const& table) { return table.size() * sizeof(table[0]); };
    return sizeof(tables) + bytes(tables.five_cards.lower_index) +
           bytes(tables.five_cards.upper_index) + bytes(tables.five_cards.costs) +
           bytes(tables.seven_cards.lower_index) + bytes(tables.seven_cards.upper_index) +
           bytes(tables.seven_cards.costs) + bytes(tables.pair_and_triple_costs);
}

}  // namespace

// Both storages are requested here, before the first benchmark, to report their sizes as "full +
// short" in the context. The context must be set before the run starts, as the report's header
// prints it.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::AddCustomContext(
        "table_bytes",
        std::to_string(table_bytes(combination_cost_storage::storage())) + " + " +
            std::to_string(table_bytes(combination_cost_storage::short_deck_storage())));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
