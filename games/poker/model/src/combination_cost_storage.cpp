/*
 * Answers questions about poker hands (category, cost, flush, straight, best hold'em or Omaha
 * cost) from tables that the constructor fills once for the rules of one deck. A cost query adds
 * up the cards, checks in a single test that they are distinct cards of the deck, and uses the sum
 * as the key to a cost; the category is then looked up from the cost. Costs start at 1 and grow
 * with the strength of the hand, which leaves 0 to mean a refused hand.
 */
#include <holdem_ledger/combination_cost_storage.h>

#include <array>
#include <cstddef>

#include <globals/stack_tracer.h>
#include <holdem_ledger/card.h>
#include <holdem_ledger/full_deck_combination_cost_storage.h>
#include <holdem_ledger/short_deck_combination_cost_storage.h>

#include "ranking_lookups.h"
#include "ranking_tables_build.h"
#include "source_traces.h"

namespace poker::holdem_ledger {

using detail::five_card_sum;
using detail::seven_card_sum;

namespace {

// Divides by the lowest set bit, which shifts the ranks down to bit 0: 0x3E0 / 0x20 is 0x1F, a
// run, while 0x5E / 0x2 is 0x2F, which has a gap. The bits must not be zero, as the divisor would
// be zero too.
bool is_run_of_five(std::uint32_t rank_bits) {
    return rank_bits / (rank_bits & (0u - rank_bits)) == 0x1F;
}

// Guards the lookups by type. It relies on the categories being consecutive enumerators from
// high_card to straight_flush.
bool is_poker_category(combination::type type) {
    return type >= combination::high_card && type <= combination::straight_flush;
}

// Kept out of line and marked cold so that the failure path adds little code to the lookups.
[[gnu::cold, gnu::noinline]] void record_failure(int line, char const* file, char const* function) {
    stack_tracer_utility::record_entry(line, file, function);
}

card_code code_of(card_code code) {
    return code;
}

// A card record is read once, into a code held in a register.
card_code code_of(card const& playing_card) {
    return make_card_code(playing_card);
}

// The sum of five cards' words; false, with an entry for `function`, unless they are five
// distinct cards of the deck.
template <typename Card>
bool sum_five(detail::ranking_tables const& tables, Card const* hand, five_card_sum& sum,
              char const* function) {
    if (hand != nullptr) {
        for (std::size_t i = 0; i < 5; ++i) {
            sum.add(tables.cards, code_of(hand[i]));
        }
        if (sum.are_distinct_deck_cards()) {
            return true;
        }
    }
    record_failure(__LINE__, combination_cost_storage_source, function);
    return false;
}

template <typename Card>
combination::type type_of_five(detail::ranking_tables const& tables, Card const* hand) {
    five_card_sum sum;
    if (!sum_five(tables, hand, sum, "get_combination_type")) {
        return combination::none;
    }
    // Goes from key to cost to type, so the type and the cost reported for a hand cannot disagree.
    return static_cast<combination::type>(
        tables.types_by_cost[detail::five_card_cost(tables, sum.key)]);
}

template <typename Card>
combination_cost_storage::cost_type cost_of_five(detail::ranking_tables const& tables,
                                                 Card const* hand) {
    five_card_sum sum;
    if (!sum_five(tables, hand, sum, "get_combination_cost")) {
        return 0;
    }
    return detail::five_card_cost(tables, sum.key);
}

template <typename Card>
bool is_flush_of_five(detail::ranking_tables const& tables, Card const* hand) {
    five_card_sum sum;
    if (!sum_five(tables, hand, sum, "is_flush")) {
        return false;
    }
    // Looks at the suits alone, so a straight flush is a flush here although its type is another.
    return detail::suits_held(sum.key, 5) != 0;
}

}  // namespace

combination_cost_storage const* combination_cost_storage::storage() {
    return full_deck_combination_cost_storage::the_object();
}

combination_cost_storage const* combination_cost_storage::short_deck_storage() {
    return short_deck_combination_cost_storage::the_object();
}

// The three steps depend on each other: the writers in build() look up the index of a rank
// pattern, and the derived tables start from finished five-card costs.
combination_cost_storage::combination_cost_storage(deck_rules const& rules) : m_rules(rules) {
    detail::lay_out_rank_patterns(m_tables, rules.lowest_rank);
    build();
    detail::derive_from_five_card_costs(m_tables, rules.lowest_rank);
}

combination::type combination_cost_storage::get_combination_type(card_code const* hand) const {
    return type_of_five(m_tables, hand);
}

combination_cost_storage::cost_type combination_cost_storage::get_combination_cost(
    card_code const* hand) const {
    return cost_of_five(m_tables, hand);
}

bool combination_cost_storage::is_flush(card_code const* hand) const {
    return is_flush_of_five(m_tables, hand);
}

combination::type combination_cost_storage::get_combination_type(card const* hand) const {
    return type_of_five(m_tables, hand);
}

combination_cost_storage::cost_type combination_cost_storage::get_combination_cost(
    card const* hand) const {
    return cost_of_five(m_tables, hand);
}

bool combination_cost_storage::is_flush(card const* hand) const {
    return is_flush_of_five(m_tables, hand);
}

bool combination_cost_storage::is_straight(std::int32_t rank1, std::int32_t rank2,
                                           std::int32_t rank3, std::int32_t rank4,
                                           std::int32_t rank5) const {
    // Bit rank + 1, so that low_ace has a bit of its own.
    std::uint32_t present = 0;
    std::uint32_t sum = 0;
    for (std::int32_t rank : {rank1, rank2, rank3, rank4, rank5}) {
        if (rank < card_values::low_ace || rank > card_values::ace) {
            record_failure(__LINE__, combination_cost_storage_source, "is_straight");
            return false;
        }
        present |= 1u << (rank + 1);
        sum += 1u << (rank + 1);
    }
    // A repeated rank carries in the sum but not in the union: bit 0x4 twice gives 0x8 against
    // 0x4. So a hand with a pair is refused before the run tests.
    if (present != sum) {
        return false;
    }
    if (is_run_of_five(present)) {
        return true;
    }
    // The high ace has been tried above. Here its bit is moved to low_ace_rank, the place the
    // deck's rules give an ace at the bottom of a straight, so ace, two, three, four, five closes
    // up into a run in the full deck.
    std::uint32_t const ace_bit = 1u << (card_values::ace + 1);
    if ((present & ace_bit) == 0) {
        return false;
    }
    return is_run_of_five((present & ~ace_bit) | 1u << (m_rules.low_ace_rank + 1));
}

combination_cost_storage::cost_type combination_cost_storage::get_best_holdem_cost(
    std::array<card_code, 2> const& hole, std::array<card_code, 5> const& board) const {
    seven_card_sum cards;
    for (card_code const code : hole) {
        cards.add(m_tables.cards, code);
    }
    for (card_code const code : board) {
        cards.add(m_tables.cards, code);
    }
    if (!cards.are_distinct_deck_cards()) {
        record_failure(__LINE__, combination_cost_storage_source, "get_best_holdem_cost");
        return 0;
    }
    return detail::seven_card_cost(m_tables, cards);
}

template <std::size_t HoleCount>
combination_cost_storage::cost_type combination_cost_storage::best_omaha_cost(
    std::array<card_code, HoleCount> const& hole, std::array<card_code, 5> const& board,
    char const* function) const {
    // Hole and board are summed apart because each sum feeds its own half of the evaluation; they
    // are joined only to find a card that occurs in both.
    five_card_sum const hole_sum =
        detail::sum_of<five_card_sum>(m_tables, hole.data(), hole.size());
    five_card_sum const board_sum =
        detail::sum_of<five_card_sum>(m_tables, board.data(), board.size());
    if (!(hole_sum + board_sum).are_distinct_deck_cards()) {
        record_failure(__LINE__, combination_cost_storage_source, function);
        return 0;
    }
    return detail::best_omaha_cost(
        m_tables,
        detail::omaha_board_of(m_tables, board.data(), board_sum.key, board_sum.suit_ranks),
        detail::omaha_hole_of<HoleCount>(m_tables, hole.data(), hole_sum.suit_ranks));
}

combination_cost_storage::cost_type combination_cost_storage::get_best_omaha_cost(
    std::array<card_code, 4> const& hole, std::array<card_code, 5> const& board) const {
    return best_omaha_cost(hole, board, "get_best_omaha_cost");
}

combination_cost_storage::cost_type combination_cost_storage::get_best_five_card_omaha_cost(
    std::array<card_code, 5> const& hole, std::array<card_code, 5> const& board) const {
    return best_omaha_cost(hole, board, "get_best_five_card_omaha_cost");
}

// Counts distinct costs, not deals of cards: hands that tie share one cost.
std::int32_t combination_cost_storage::get_combination_count(combination::type type) const {
    if (!is_poker_category(type)) {
        record_failure(__LINE__, m_rules.source_file, "get_combination_count");
        return 0;
    }
    return m_counts[type];
}

// Adds up the counts of the categories ranked below `type`, so during the build those must be
// complete already. In the full deck high card has 1277 costs, which puts pair at 1 + 1277 = 1278.
// The loop has no bound of its own: the ranking must contain each category.
std::int32_t combination_cost_storage::get_combination_starting_cost(combination::type type) const {
    if (!is_poker_category(type)) {
        record_failure(__LINE__, m_rules.source_file, "get_combination_starting_cost");
        return 1 - get_combination_count(type);
    }
    std::int32_t cost = 1;
    for (std::size_t i = 0; m_rules.ranking[i] != type; ++i) {
        cost += get_combination_count(m_rules.ranking[i]);
    }
    return cost;
}

card_values::rank_type combination_cost_storage::get_low_ace_rank() const {
    return m_rules.low_ace_rank;
}

}  // namespace poker::holdem_ledger
