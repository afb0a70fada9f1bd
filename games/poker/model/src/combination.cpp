/*
 * Finds the strongest poker hand that a player's cards and the board can form, and keeps its
 * cards, type and cost. With a board, candidates of five positions are weighed by cost from a
 * storage chosen by deck, and the winner's cards are then put in display order. Without one, only
 * a pair or the two highest cards are looked for and no cost is set. The comparison operators go
 * by the cost alone, while the rank getters rely on the order in which the cards were left.
 */
#include <holdem_ledger/combination.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <numeric>
#include <optional>
#include <utility>

#include <holdem_ledger/combination_cost_storage.h>

#include "usable_cards.h"
#include "source_traces.h"

namespace poker::holdem_ledger {

namespace {

using card_order = std::vector<std::size_t>;

// Where each card goes in display order: a group first, then the rank, both ascending;
// cards that tie keep their order.
template <typename Group>
card_order order_by(std::vector<card> const& cards, Group group_of) {
    card_order order(cards.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // The group decides and the rank only sorts within it. With a yes-or-no group, false comes
    // before true, so the cards that match end up last.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::make_pair(group_of(cards[a]), static_cast<std::int32_t>(cards[a].rank)) <
               std::make_pair(group_of(cards[b]), static_cast<std::int32_t>(cards[b].rank));
    });
    return order;
}

// Puts cards[order[i]] at position i. Cycle by cycle through one spare card: an
// assignment keeps the target's registered properties, a copy registers new ones.
void apply_order(std::vector<card>& cards, card_order const& order) {
    // The order must be a permutation of the positions, or the inner loop might not find its way
    // back to `start`. For {2, 0, 1}, position 0 takes card 2, position 2 takes card 1 and
    // position 1 takes the spare, card 0.
    std::vector<bool> is_placed(cards.size(), false);
    for (std::size_t start = 0; start < cards.size(); ++start) {
        if (is_placed[start] || order[start] == start) {
            continue;
        }
        card const spare = cards[start];
        std::size_t position = start;
        while (order[position] != start) {
            cards[position] = cards[order[position]];
            is_placed[position] = true;
            position = order[position];
        }
        // The card this position wants was the first to be overwritten, so it comes from the
        // spare.
        cards[position] = spare;
        is_placed[position] = true;
    }
}

// The rank of the first card, from the front, whose rank occurred before it.
std::optional<std::int32_t> first_repeated_rank(std::vector<card> const& cards) {
    for (auto it = cards.begin(); it != cards.end(); ++it) {
        // The range stops before `it`, so a card is not matched with itself: 9, 4, 9 answers 9 at
        // the third card.
        if (std::any_of(cards.begin(), it, [&](card const& c) { return c.rank == it->rank; })) {
            return it->rank;
        }
    }
    return std::nullopt;
}

// The lowest rank held by an odd number of cards: the kicker of two pair, the three of a
// full house.
std::optional<std::int32_t> lowest_odd_rank(std::vector<card> const& cards) {
    std::optional<std::int32_t> lowest;
    for (card const& c : cards) {
        // In king, king, 4, 4, 9 only the 9 has an odd count, and in 8, 8, 8, queen, queen only
        // the 8. Both kinds of hand have a single odd rank, so "lowest" decides nothing there.
        auto const count = std::count_if(cards.begin(), cards.end(),
                                         [&](card const& other) { return other.rank == c.rank; });
        if (count % 2 == 1 && (!lowest || c.rank < *lowest)) {
            lowest = c.rank;
        }
    }
    return lowest;
}

bool is_straight_type(combination::type type) {
    return type == combination::straight || type == combination::straight_flush;
}

// Five positions of the hand's and the board's cards, hand positions first.
using candidate = std::array<std::size_t, 5>;

// Calls `weigh` with every candidate in turn: with a hand of two cards the board's first
// five, then four board cards with each hand card; with any hand, three board cards with two
// hand cards. Each set of positions ascends, the first varying slowest.
template <typename Weigh>
void for_each_candidate(std::size_t hand_size, std::size_t board_size, Weigh weigh) {
    auto const on_board = [hand_size](std::size_t position) { return hand_size + position; };
    // A hand of 2 and a board of 5 give 1 + 5 * 2 + 10 = 21 candidates, every choice of five cards
    // out of seven. A hand of 4 skips this block and gets 10 * 6 = 60, as exactly two of its cards
    // must play.
    if (hand_size == 2) {
        if (board_size >= 5) {
            weigh({on_board(0), on_board(1), on_board(2), on_board(3), on_board(4)});
        }
        for (std::size_t a = 0; board_size >= 4 && a < board_size; ++a) {
            for (std::size_t b = a + 1; b < board_size; ++b) {
                for (std::size_t c = b + 1; c < board_size; ++c) {
                    for (std::size_t d = c + 1; d < board_size; ++d) {
                        for (std::size_t h = 0; h < 2; ++h) {
                            weigh({on_board(a), on_board(b), on_board(c), on_board(d), h});
                        }
                    }
                }
            }
        }
    }
    // A hand of fewer than two cards or a board of fewer than three yields no candidate here.
    for (std::size_t a = 0; a < board_size; ++a) {
        for (std::size_t b = a + 1; b < board_size; ++b) {
            for (std::size_t c = b + 1; c < board_size; ++c) {
                for (std::size_t h1 = 0; h1 < hand_size; ++h1) {
                    for (std::size_t h2 = h1 + 1; h2 < hand_size; ++h2) {
                        weigh({on_board(a), on_board(b), on_board(c), h1, h2});
                    }
                }
            }
        }
    }
}

}  // namespace

// The row is the type; column 0 is the full deck and column 1 the short one. The columns differ in
// rows 3 to 6 only, where 3 changes places with 4 and 5 with 6.
std::int32_t const combination::hand_types[15][2] = {
    {0, 0}, {1, 1}, {2, 2},   {3, 4},   {4, 3},   {5, 6},   {6, 5},   {7, 7},
    {8, 8}, {9, 9}, {10, 10}, {11, 11}, {12, 12}, {13, 13}, {14, 14},
};

combination::combination(bool is_short_deck) : m_is_short_deck(is_short_deck) {}

combination::combination(std::vector<card> const& hand, bool is_short_deck)
    : combination(is_short_deck) {
    make_pre_flop_combination(hand);
}

// The board comes first here but second in make_flop_with_hand_combination. Both are vectors of
// cards, so a mix-up would compile. The delegated constructor sets the deck before either maker
// runs, as both depend on it.
combination::combination(std::vector<card> const& board, std::vector<card> const& hand,
                         bool is_short_deck)
    : combination(is_short_deck) {
    if (board.empty()) {
        make_pre_flop_combination(hand);
    } else {
        make_flop_with_hand_combination(hand, board, is_short_deck);
    }
}

// Takes the last card, so it depends on the display order: a pair of fives with an ace answers
// five, and ace to five as a straight answers five too. Without cards it is -1.
std::int32_t combination::get_high_rank() const {
    return m_cards.empty() ? -1 : m_cards.back().rank;
}

// Walks back from the end to the first change of rank: king, king, 4, 4, 4 answers king. With
// fewer than two cards, or one rank throughout, it is -1.
std::int32_t combination::get_next_high_rank() const {
    for (std::size_t i = m_cards.size(); i >= 2; --i) {
        if (m_cards[i - 2].rank != m_cards[i - 1].rank) {
            return m_cards[i - 2].rank;
        }
    }
    return -1;
}

// A cost of 0 was never evaluated, and costs of different decks do not compare; both are
// compared all the same.
void combination::check_comparable(combination const& other, char const* function) const {
    if (m_cost == 0) {
        combination_trace.entry(__LINE__, function);
    }
    if (m_is_short_deck != other.m_is_short_deck) {
        combination_trace.entry(__LINE__, function);
    }
}

bool combination::operator>=(combination const& other) const {
    check_comparable(other, "operator>=");
    return m_cost >= other.m_cost;
}

bool combination::operator>(combination const& other) const {
    check_comparable(other, "operator>");
    return m_cost > other.m_cost;
}

bool combination::operator<(combination const& other) const {
    check_comparable(other, "operator<");
    return m_cost < other.m_cost;
}

// Equal means equally strong, not made of the same cards.
bool combination::operator==(combination const& other) const {
    check_comparable(other, "operator==");
    return m_cost == other.m_cost;
}

// Goes through the cards two by two. The type moves from none to high_card to pair and not back,
// so once a pair is found, cards of different rank no longer count.
void combination::make_pre_flop_combination(std::vector<card> const& hand) {
    if (m_type != none) {
        combination_trace.entry(__LINE__, "make_pre_flop_combination");
    }
    detail::usable_cards usable(m_is_short_deck);
    std::vector<card_code> const codes = usable.codes_of(hand);
    if (!usable.are_all_usable()) {
        combination_trace.entry(__LINE__, "make_pre_flop_combination");
    }
    for (std::size_t i = 0; i < hand.size(); ++i) {
        for (std::size_t j = i + 1; j < hand.size(); ++j) {
            if (codes[i] == invalid_card_code || codes[j] == invalid_card_code) {
                continue;
            }
            card const& first = hand[i];
            card const& second = hand[j];
            if (first.rank == second.rank) {
                if (m_type == none || m_type == high_card) {
                    m_type = pair;
                    m_cards = {first, second};
                    continue;
                }
                if (m_cards.size() != 2) {
                    combination_trace.entry(__LINE__, "make_pre_flop_combination");
                }
                // Of several pairs the highest stays; one of the same rank does not replace it.
                if (m_cards.empty() || m_cards.front().rank < first.rank) {
                    m_cards = {first, second};
                }
                continue;
            }
            card const& lower = first.rank < second.rank ? first : second;
            card const& higher = first.rank < second.rank ? second : first;
            if (m_type == none) {
                m_type = high_card;
                m_cards = {lower, higher};
            } else if (m_type == high_card) {
                if (m_cards.size() != 2) {
                    combination_trace.entry(__LINE__, "make_pre_flop_combination");
                }
                // A couple is replaced unless it is at least as high in both places, so with 4, 9,
                // queen, king the couple 4 and king gives way to 9 and queen. The two highest
                // cards still win in the end: they replace any other couple, and nothing replaces
                // them.
                bool const is_kept = !m_cards.empty() && m_cards.back().rank >= higher.rank &&
                                     m_cards.front().rank >= lower.rank;
                if (!is_kept) {
                    m_cards = {lower, higher};
                }
            }
        }
    }
    if (m_type != high_card && m_type != pair) {
        combination_trace.entry(__LINE__, "make_pre_flop_combination");
    }
}

void combination::make_flop_with_hand_combination(std::vector<card> const& hand,
                                                  std::vector<card> const& board,
                                                  bool is_short_deck) {
    std::size_t const board_size = board.size();
    // Any other board size is recorded and still tried.
    if (board_size < 3 || board_size > 5) {
        combination_trace.entry(__LINE__, "make_flop_with_hand_combination");
    }
    combination_cost_storage const* const storage =
        is_short_deck ? combination_cost_storage::short_deck_storage()
                      : combination_cost_storage::storage();

    // The candidates are weighed on codes; only the winner's cards are copied, at the end.
    detail::usable_cards usable(is_short_deck);
    // Hand and board go through the same `usable`, so one check afterwards covers both.
    std::vector<card_code> codes = usable.codes_of(hand);
    std::vector<card_code> const board_codes = usable.codes_of(board);
    if (!usable.are_all_usable()) {
        combination_trace.entry(__LINE__, "make_flop_with_hand_combination");
    }
    // Hand codes come first, matching the positions for_each_candidate hands out and the split at
    // hand_size below.
    codes.insert(codes.end(), board_codes.begin(), board_codes.end());
    std::size_t const hand_size = hand.size();

    auto const codes_of = [&codes](candidate const& positions) {
        std::array<card_code, 5> five;
        for (std::size_t i = 0; i < five.size(); ++i) {
            five[i] = codes[positions[i]];
        }
        return five;
    };
    std::optional<candidate> best;
    // Starts from the cost already held, so a candidate has to beat that. If none does, the cards,
    // cost and type stay as they were.
    cost_type best_cost = m_cost;
    // Only a higher cost replaces the best, so among equal hands the first stays.
    auto const weigh = [&](candidate const& positions) {
        auto const five = codes_of(positions);
        // A candidate with an unusable card is dropped before the storage is asked for its cost.
        if (std::find(five.begin(), five.end(), invalid_card_code) != five.end()) {
            return;
        }
        cost_type const cost = storage->get_combination_cost(five.data());
        if (cost > best_cost) {
            best_cost = cost;
            best = positions;
        }
    };

    for_each_candidate(hand_size, board_size, weigh);

    if (best) {
        std::vector<card> cards;
        cards.reserve(best->size());
        for (std::size_t position : *best) {
            // Positions from hand_size on belong to the board: with a hand of 2, position 5 is
            // board[3].
            cards.push_back(position < hand_size ? hand[position] : board[position - hand_size]);
        }
        m_cards.swap(cards);
        m_cost = best_cost;
        m_type = storage->get_combination_type(codes_of(*best).data());
    }
    reorder_cards();
}

// Puts the cards that name the hand at the end, where get_high_rank looks for them.
void combination::reorder_cards() {
    if (m_cards.size() != 5) {
        combination_trace.entry(__LINE__, "reorder_cards");
    }
    card_order order;
    switch (m_type) {
        case pair:
        case trips:
        case quads: {
            auto const named = first_repeated_rank(m_cards);
            // Kickers go first in rising order, then the matching cards: 5, king, 5, 9, 2 becomes
            // 2, 9, king, 5, 5.
            order = order_by(m_cards, [&](card const& c) { return c.rank == named; });
            break;
        }
        case high_card:
        case straight:
        case flush:
        case straight_flush: {
            order = order_by(m_cards, [](card const&) { return 0; });
            card_values::rank_type const lowest = detail::lowest_rank(m_is_short_deck);
            // In a straight that holds both the deck's lowest rank and the ace, the ace counts low
            // and moves to the front: 2, 3, 4, 5, ace becomes ace, 2, 3, 4, 5. Ten to ace does not
            // start at the lowest rank and stays.
            if (is_straight_type(m_type) && !order.empty() &&
                m_cards[order.front()].rank == lowest && m_cards[order.back()].rank == card::ace) {
                std::rotate(order.begin(), order.end() - 1, order.end());
            }
            break;
        }
        case two_pair: {
            auto const kicker = lowest_odd_rank(m_cards);
            // The test is reversed here because the odd card is the kicker and goes first: king,
            // king, 4, 4, 9 becomes 9, 4, 4, king, king.
            order = order_by(m_cards, [&](card const& c) { return c.rank != kicker; });
            break;
        }
        case full_house: {
            auto const three = lowest_odd_rank(m_cards);
            // Here the odd rank is the three and goes last: 8, 8, 8, queen, queen becomes queen,
            // queen, 8, 8, 8.
            order = order_by(m_cards, [&](card const& c) { return c.rank == three; });
            break;
        }
        default:
            combination_trace.entry(__LINE__, "reorder_cards");
            // Has to leave before apply_order, which reads one entry per card, while `order` is
            // still empty.
            return;
    }
    apply_order(m_cards, order);
}

}  // namespace poker::holdem_ledger
