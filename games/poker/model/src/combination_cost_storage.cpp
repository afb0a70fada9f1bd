#include <holdem_ledger/combination_cost_storage.h>

#include <algorithm>
#include <limits>
#include <type_traits>

#include <globals/stack_tracer.h>
#include <holdem_ledger/card.h>
#include <holdem_ledger/full_deck_combination_cost_storage.h>
#include <holdem_ledger/short_deck_combination_cost_storage.h>

#include "hand_words.h"

namespace poker::holdem_ledger {

using detail::rank_bit;
using detail::rank_weight;

namespace {

char const* const source_file = "games/poker/model/src/combination_cost_storage";

bool is_run_of_five(std::uint32_t rank_bits) {
    return rank_bits / (rank_bits & (0u - rank_bits)) == 0x1F;
}

bool is_poker_category(combination::type type) {
    return type >= combination::high_card && type <= combination::straight_flush;
}

// The codes of five consecutive cards, for the code forms of the queries; null for a
// null pointer, which those forms refuse with their entry.
class five_codes {
public:
    explicit five_codes(card const* hand) : m_is_null(hand == nullptr) {
        for (std::size_t i = 0; hand != nullptr && i < m_codes.size(); ++i) {
            m_codes[i] = make_card_code(hand[i]);
        }
    }

    card_code const* get() const { return m_is_null ? nullptr : m_codes.data(); }

private:
    std::array<card_code, 5> m_codes{};
    bool m_is_null;
};

[[gnu::cold, gnu::noinline]] void record_failure(int line, char const* file, char const* function) {
    stack_tracer_utility::record_entry(line, file, function);
}

}  // namespace

static_assert(std::numeric_limits<std::underlying_type_t<card_code>>::max() + 1 == 256,
              "every card code needs an entry in the card tables");

combination_cost_storage const* combination_cost_storage::storage() {
    return full_deck_combination_cost_storage::the_object();
}

combination_cost_storage const* combination_cost_storage::short_deck_storage() {
    return short_deck_combination_cost_storage::the_object();
}

combination_cost_storage::combination_cost_storage(deck_rules const& rules) : m_rules(rules) {
    m_card_bits.fill(not_in_deck);
    for (int code = rules.lowest_rank * 4; code < card_code_count; ++code) {
        m_card_bits[code] = std::uint64_t{1} << code;
        m_card_rank_bits[code] = static_cast<std::uint16_t>(rank_bit(code / 4));
        m_card_suit_bits[code] = static_cast<std::uint8_t>(1u << (code % 4));
        m_card_weights[code] = static_cast<std::uint8_t>(rank_weight(code / 4));
    }
    lay_out_non_flush_hands(rules.lowest_rank);
    build();
}

inline std::size_t combination_cost_storage::index_of(card_code code) {
    // A code is one byte, and every table has an entry for every byte.
    return static_cast<std::uint8_t>(code);
}

inline bool combination_cost_storage::are_deck_cards(card_code const* cards,
                                                     std::size_t count) const {
    std::uint64_t present = 0;
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint64_t const card_bit = m_card_bits[index_of(cards[i])];
        present |= card_bit;
        sum += card_bit;
    }
    // A card given twice carries into another bit, so the sum no longer equals the union.
    return present == sum && present < not_in_deck;
}

inline combination_cost_storage::hand_words combination_cost_storage::words_of(
    card_code code) const {
    std::size_t const index = index_of(code);
    return {m_card_rank_bits[index], m_card_suit_bits[index], m_card_weights[index]};
}

inline combination_cost_storage::hand_words combination_cost_storage::words_of_five(
    card_code const* hand) const {
    return words_of(hand[0]) + words_of(hand[1]) + words_of(hand[2]) + words_of(hand[3]) +
           words_of(hand[4]);
}

// The words of the hole cards, then of the board cards; false unless all of them are
// distinct cards of the deck.
template <std::size_t HoleCount>
inline bool combination_cost_storage::words_of_hole_and_board(
    std::array<card_code, HoleCount> const& hole, std::array<card_code, 5> const& board,
    std::array<hand_words, HoleCount + 5>& words) const {
    std::array<card_code, HoleCount + 5> cards;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        cards[i] = i < HoleCount ? hole[i] : board[i - HoleCount];
    }
    if (!are_deck_cards(cards.data(), cards.size())) {
        return false;
    }
    std::transform(cards.begin(), cards.end(), words.begin(),
                   [this](card_code code) { return words_of(code); });
    return true;
}

inline combination_cost_storage::cost_type combination_cost_storage::cost_of(
    hand_words const& hand) const {
    if (hand.common_suits != 0) {
        return m_flush_costs[hand.ranks];
    }
    return m_non_flush_costs[non_flush_slot(hand)];
}

combination::type combination_cost_storage::get_combination_type(card_code const* hand) const {
    if (hand == nullptr || !are_deck_cards(hand, 5)) {
        record_failure(__LINE__, source_file, "get_combination_type");
        return combination::none;
    }
    cost_type const cost = cost_of(words_of_five(hand));
    return static_cast<combination::type>(m_types_by_cost[cost]);
}

combination_cost_storage::cost_type combination_cost_storage::get_combination_cost(
    card_code const* hand) const {
    if (hand == nullptr || !are_deck_cards(hand, 5)) {
        record_failure(__LINE__, source_file, "get_combination_cost");
        return 0;
    }
    return cost_of(words_of_five(hand));
}

bool combination_cost_storage::is_flush(card_code const* hand) const {
    if (hand == nullptr || !are_deck_cards(hand, 5)) {
        record_failure(__LINE__, source_file, "is_flush");
        return false;
    }
    return words_of_five(hand).common_suits != 0;
}

combination::type combination_cost_storage::get_combination_type(card const* hand) const {
    return get_combination_type(five_codes(hand).get());
}

combination_cost_storage::cost_type combination_cost_storage::get_combination_cost(
    card const* hand) const {
    return get_combination_cost(five_codes(hand).get());
}

bool combination_cost_storage::is_flush(card const* hand) const {
    return is_flush(five_codes(hand).get());
}

bool combination_cost_storage::is_straight(std::int32_t rank1, std::int32_t rank2,
                                           std::int32_t rank3, std::int32_t rank4,
                                           std::int32_t rank5) const {
    // Bit rank + 1, so that low_ace has a bit of its own.
    std::uint32_t present = 0;
    std::uint32_t sum = 0;
    for (std::int32_t rank : {rank1, rank2, rank3, rank4, rank5}) {
        if (rank < card_values::low_ace || rank > card_values::ace) {
            record_failure(__LINE__, source_file, "is_straight");
            return false;
        }
        present |= rank_bit(rank + 1);
        sum += rank_bit(rank + 1);
    }
    if (present != sum) {
        return false;
    }
    if (is_run_of_five(present)) {
        return true;
    }
    std::uint32_t const ace_bit = rank_bit(card_values::ace + 1);
    if ((present & ace_bit) == 0) {
        return false;
    }
    return is_run_of_five((present & ~ace_bit) | rank_bit(m_rules.low_ace_rank + 1));
}

combination_cost_storage::cost_type combination_cost_storage::get_best_holdem_cost(
    std::array<card_code, 2> const& hole, std::array<card_code, 5> const& board) const {
    std::array<hand_words, 7> words;
    if (!words_of_hole_and_board(hole, board, words)) {
        record_failure(__LINE__, source_file, "get_best_holdem_cost");
        return 0;
    }
    cost_type best = 0;
    for (std::size_t a = 0; a < 3; ++a) {
        for (std::size_t b = a + 1; b < 4; ++b) {
            hand_words const two = words[a] + words[b];
            for (std::size_t c = b + 1; c < 5; ++c) {
                hand_words const three = two + words[c];
                for (std::size_t d = c + 1; d < 6; ++d) {
                    hand_words const four = three + words[d];
                    for (std::size_t e = d + 1; e < 7; ++e) {
                        best = std::max(best, cost_of(four + words[e]));
                    }
                }
            }
        }
    }
    return best;
}

template <std::size_t HoleCount>
combination_cost_storage::cost_type combination_cost_storage::best_omaha_cost(
    std::array<card_code, HoleCount> const& hole, std::array<card_code, 5> const& board,
    char const* function) const {
    std::array<hand_words, HoleCount + 5> words;
    if (!words_of_hole_and_board(hole, board, words)) {
        record_failure(__LINE__, source_file, function);
        return 0;
    }
    std::array<hand_words, HoleCount*(HoleCount - 1) / 2> hole_pairs;
    std::size_t pair = 0;
    for (std::size_t a = 0; a < HoleCount; ++a) {
        for (std::size_t b = a + 1; b < HoleCount; ++b) {
            hole_pairs[pair++] = words[a] + words[b];
        }
    }
    cost_type best = 0;
    for (std::size_t a = HoleCount; a < words.size(); ++a) {
        for (std::size_t b = a + 1; b < words.size(); ++b) {
            hand_words const two = words[a] + words[b];
            for (std::size_t c = b + 1; c < words.size(); ++c) {
                hand_words const three = two + words[c];
                for (hand_words const& hole_pair : hole_pairs) {
                    best = std::max(best, cost_of(three + hole_pair));
                }
            }
        }
    }
    return best;
}

combination_cost_storage::cost_type combination_cost_storage::get_best_omaha_cost(
    std::array<card_code, 4> const& hole, std::array<card_code, 5> const& board) const {
    return best_omaha_cost(hole, board, "get_best_omaha_cost");
}

combination_cost_storage::cost_type combination_cost_storage::get_best_five_card_omaha_cost(
    std::array<card_code, 5> const& hole, std::array<card_code, 5> const& board) const {
    return best_omaha_cost(hole, board, "get_best_five_card_omaha_cost");
}

std::int32_t combination_cost_storage::get_combination_count(combination::type type) const {
    if (!is_poker_category(type)) {
        record_failure(__LINE__, m_rules.source_file, "get_combination_count");
        return 0;
    }
    return m_counts[type];
}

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
