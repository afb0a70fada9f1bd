/*
 * Sorts a three-card hand into a type with a list of ranks, and compares hands by the two. The
 * constructor that takes cards and reset both pass the hand to determine_rank, which tries the
 * set_ methods in a fixed order; a matching one stores its result through settle. Some of them
 * read the cards by position, so the order of the cards passed in counts. The comparison operators
 * all rest on operator>.
 */
#include <trinka_ledger/combination.h>

#include <algorithm>
#include <cstddef>
#include <utility>

#include <globals/stack_tracer.h>

#include "source_traces.h"

namespace seka::trinka_ledger {

namespace {

// Three cards, every face known: the only hands the tests value.
bool is_complete_hand(std::vector<card> const& cards) {
    // The set_ methods call this before they touch cards[0] to cards[2], since the helpers below
    // index without a check of their own.
    return cards.size() == 3 &&
           std::none_of(cards.begin(), cards.end(), [](card const& c) { return c.is_null(); });
}

// A card that counts ten points: ten, jack, queen or king.
bool is_ten_valued(card const& c) {
    return c.rank >= card::ten && c.rank <= card::king;
}

bool is_joker(card const& c) {
    return c.rank == card::joker;
}

bool suits_all_differ(std::vector<card> const& cards) {
    return cards[0].suit != cards[1].suit && cards[0].suit != cards[2].suit &&
           cards[1].suit != cards[2].suit;
}

bool holds_joker(std::vector<card> const& cards) {
    return std::any_of(cards.begin(), cards.end(), is_joker);
}

std::vector<int> ranks_in_order(std::vector<card> const& cards) {
    return {cards[0].rank, cards[1].rank, cards[2].rank};
}

}  // namespace

// Indexed by type, then by deck: column 1 for a short deck, 0 otherwise. The higher number wins.
// Both columns are equal in every row, so the deck changes no result as the table stands.
std::int32_t const combination::hand_types[14][2] = {{0, 0},   {1, 1},   {2, 2},   {3, 3},  {4, 4},
                                                     {5, 5},   {6, 6},   {7, 7},   {8, 8},  {9, 9},
                                                     {10, 10}, {11, 11}, {12, 12}, {13, 13}};

combination::combination(bool short_deck) : m_short_deck(short_deck) {}

combination::combination(std::vector<card> const& cards, bool short_deck)
    : m_short_deck(short_deck) {
    // Null cards are dropped before the count: two known cards and a null leave two, too few to
    // value. reset keeps nulls in m_cards instead.
    std::copy_if(cards.begin(), cards.end(), std::back_inserter(m_cards),
                 [](card const& c) { return !c.is_null(); });
    determine_rank(m_cards);
}

bool combination::reset(std::vector<card> const& cards) {
    // Cleared first because determine_rank writes only on a match; without this an incomplete hand
    // would keep the previous hand's type and ranks.
    m_type = no_combination;
    m_ranks.clear();
    m_cards = cards;
    return determine_rank(m_cards);
}

bool combination::determine_rank(std::vector<card> const& cards) {
    // Aces are tried first so that jokers count for the highest rank: three jokers fit every rank
    // and settle as three aces.
    for (card::rank_type rank : {card::ace, card::king, card::queen, card::jack}) {
        if (set_if_combination(cards, rank)) {
            return true;
        }
    }
    // The first match ends the search, so a hand that fits two tests takes the earlier: a joker,
    // then the ace and ten of one suit, passes both the 32 and the 31 point tests and settles as
    // 32.
    if (set_if_32_points(cards) || set_if_31_points(cards) || set_if_two_aces(cards) ||
        set_if_20_points(cards)) {
        return true;
    }
    // Three tens and thirty points are never tried: such hands fall to the later tests.
    set_if_21_points(cards);
    return set_if_11_points(cards) || set_10_points(cards);
}

void combination::settle(type settled, std::vector<int> ranks) {
    m_type = settled;
    m_ranks = std::move(ranks);
}

bool combination::set_if_combination(std::vector<card> const& cards, card::rank_type rank) {
    if (!is_complete_hand(cards) || rank < card::ten || rank > card::ace) {
        return false;
    }
    bool const all_of_rank = std::all_of(cards.begin(), cards.end(), [rank](card const& c) {
        return c.rank == rank || is_joker(c);
    });
    if (!all_of_rank) {
        return false;
    }
    std::vector<int> ranks = ranks_in_order(cards);
    // The shared rank goes last, where get_high_rank and the tie-break look first. Ace, ace, joker
    // give {12, 12, 13, 12}; without this step the joker's 13 would lead.
    ranks.push_back(rank);
    // The three-of-a-kind types follow the rank numbers: three tens 8 to three aces 12.
    settle(static_cast<type>(rank), std::move(ranks));
    return true;
}

bool combination::set_if_32_points(std::vector<card> const& cards) {
    if (!is_complete_hand(cards) || !is_joker(cards[0]) || cards[1].rank != card::ace ||
        cards[2].suit != cards[1].suit) {
        return false;
    }
    settle(thirty_two_points, {card::joker, cards[1].rank, cards[2].rank});
    return true;
}

bool combination::set_if_31_points(std::vector<card> const& cards) {
    if (!is_complete_hand(cards) || cards[2].rank != card::ten) {
        return false;
    }
    bool const one_suit = cards[0].suit == cards[1].suit && cards[1].suit == cards[2].suit;
    bool const ace_or_joker_first = cards[0].rank == card::ace || is_joker(cards[0]);
    // The joker's own suit may differ as long as the other two cards share one: joker, queen and
    // ten of hearts pass. The middle card's rank is not tested.
    bool const joker_beside_a_pair =
        cards[0].suit != cards[1].suit && is_joker(cards[0]) && cards[1].suit == cards[2].suit;
    if (!((one_suit && ace_or_joker_first) || joker_beside_a_pair)) {
        return false;
    }
    settle(thirty_one_points, ranks_in_order(cards));
    return true;
}

bool combination::set_if_two_aces(std::vector<card> const& cards) {
    if (!is_complete_hand(cards)) {
        return false;
    }
    // The comparison takes in the joker, which ranks above the ace, so ace, joker and jack count
    // as two aces.
    auto const aces = std::count_if(cards.begin(), cards.end(),
                                    [](card const& c) { return c.rank >= card::ace; });
    if (aces < 2) {
        return false;
    }
    settle(two_aces, ranks_in_order(cards));
    return true;
}

bool combination::set_if_30_points(std::vector<card> const& cards) {
    if (!is_complete_hand(cards) || !std::all_of(cards.begin(), cards.end(), is_ten_valued) ||
        cards[0].suit != cards[1].suit || cards[1].suit != cards[2].suit) {
        return false;
    }
    settle(thirty_points, ranks_in_order(cards));
    return true;
}

bool combination::set_if_20_points(std::vector<card> const& cards) {
    if (!is_complete_hand(cards)) {
        return false;
    }
    auto const pair_counts = [&cards](std::size_t a, std::size_t b) {
        return cards[a].suit == cards[b].suit && is_ten_valued(cards[a]) && is_ten_valued(cards[b]);
    };
    if (!(pair_counts(0, 1) || pair_counts(0, 2) || pair_counts(1, 2))) {
        return false;
    }
    settle(twenty_points, ranks_in_order(cards));
    return true;
}

bool combination::set_if_21_points(std::vector<card> const& cards) {
    if (is_complete_hand(cards)) {
        // Any complete hand gets this type for now. The false return sends determine_rank on to
        // the 11 and 10 point tests, which overwrite it when they match.
        settle(twenty_one_points, ranks_in_order(cards));
    }
    return false;
}

bool combination::set_if_11_points(std::vector<card> const& cards) {
    if (!is_complete_hand(cards) || !suits_all_differ(cards) || holds_joker(cards)) {
        return false;
    }
    auto const aces = std::count_if(cards.begin(), cards.end(),
                                    [](card const& c) { return c.rank == card::ace; });
    if (aces != 1) {
        return false;
    }
    settle(eleven_points, ranks_in_order(cards));
    return true;
}

bool combination::set_10_points(std::vector<card> const& cards) {
    if (!is_complete_hand(cards) || !suits_all_differ(cards) || holds_joker(cards)) {
        return false;
    }
    settle(ten_points, ranks_in_order(cards));
    return true;
}

int combination::get_high_rank() const {
    // A settled hand has at least three ranks, so -1 marks one that was not settled.
    return m_ranks.empty() ? -1 : m_ranks.back();
}

int combination::get_next_high_rank() const {
    return m_ranks.size() < 2 ? -1 : m_ranks[m_ranks.size() - 2];
}

bool combination::operator>(combination const& other) const {
    if (other.m_type == no_combination) {
        stack_tracer_utility::record_entry(__LINE__, combination_source, "operator>");
    }
    if (m_type == no_combination) {
        stack_tracer_utility::record_entry(__LINE__, combination_source, "operator>");
    }
    // An incomplete hand ranks below every real one; two of them tie.
    if (m_type == no_combination) {
        return false;
    }
    if (other.m_type == no_combination) {
        return true;
    }
    // The left hand's deck alone picks the column for both hands.
    std::size_t const column = m_short_deck ? 1 : 0;
    std::int32_t const order = hand_types[m_type][column];
    std::int32_t const other_order = hand_types[other.m_type][column];
    if (order != other_order) {
        return order > other_order;
    }
    // Ties of one type: the ranks from the last entry backwards; the server decides pots.
    auto mine = m_ranks.rbegin();
    auto theirs = other.m_ranks.rbegin();
    // With {12, 9, 8} against {12, 10, 8} the 8s tie, then 9 loses to 10. If no entry differs,
    // neither hand is greater.
    for (; mine != m_ranks.rend() && theirs != other.m_ranks.rend(); ++mine, ++theirs) {
        if (*mine != *theirs) {
            return *mine > *theirs;
        }
    }
    return false;
}

bool combination::operator>=(combination const& other) const {
    return !(other > *this);
}

bool combination::operator<(combination const& other) const {
    return other > *this;
}

bool combination::operator==(combination const& other) const {
    // Equal means that neither hand beats the other, not that the cards are the same; two
    // incomplete hands are equal too.
    return !(*this > other) && !(other > *this);
}

}  // namespace seka::trinka_ledger
