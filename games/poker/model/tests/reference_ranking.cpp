/*
 * Sorts five cards into groups of equal rank and reads the hand's category and tie-breaking ranks
 * off the group sizes. That step does not decide which category wins: the deck's rules supply the
 * order, and the strength puts the category's place in that order ahead of the ranks. The rules
 * also set the lowest rank, which fixes both the cards of the deck and its ace-low straight.
 */
#include "reference_ranking.h"

#include <algorithm>
#include <utility>

namespace poker::holdem_ledger::testing {

namespace {

int rank_of(card_code code) {
    return static_cast<int>(code) / 4;
}
int suit_of(card_code code) {
    return static_cast<int>(code) % 4;
}

struct evaluation {
    combination::type type;
    // Ranks by group: larger groups first, higher ranks first within a size.
    std::vector<int> tie_breakers;
};

// The hand must hold five distinct cards: the reads of groups[1] below rely on a leading group of
// two or three leaving cards of another rank.
evaluation evaluate(std::array<card_code, 5> const& hand, deck_rules const& rules) {
    std::array<int, 13> counts{};
    bool is_flush = true;
    for (card_code code : hand) {
        ++counts[rank_of(code)];
        is_flush = is_flush && suit_of(code) == suit_of(hand[0]);
    }
    std::vector<std::pair<int, int>> groups;  // count, rank
    for (int rank = 12; rank >= 0; --rank) {
        if (counts[rank] > 0) {
            groups.emplace_back(counts[rank], rank);
        }
    }
    // Ranks were collected from the ace down, and the stable sort keeps that order among groups of
    // one size: K 7 K 2 7 gives K, 7, 2.
    std::stable_sort(groups.begin(), groups.end(),
                     [](auto const& a, auto const& b) { return a.first > b.first; });
    std::vector<int> ranks;
    for (auto const& group : groups) {
        ranks.push_back(group.second);
    }

    // With five distinct ranks, fixing the second and the last also fixes those between: A 5 4 3 2
    // in the full deck, A 9 8 7 6 in the short one.
    bool const is_wheel = groups.size() == 5 && ranks[0] == card_values::ace &&
                          ranks[1] == rules.lowest_rank + 3 && ranks[4] == rules.lowest_rank;
    bool const is_straight = groups.size() == 5 && (ranks[0] - ranks[4] == 4 || is_wheel);
    if (is_straight) {
        // The ace of the ace-low straight plays below the deck's lowest rank.
        ranks = {is_wheel ? ranks[1] : ranks[0]};
    }
    // Has to come before the flush and straight checks, which this hand would pass too.
    if (is_straight && is_flush) {
        return {combination::straight_flush, ranks};
    }
    if (groups[0].first == 4) {
        return {combination::quads, ranks};
    }
    if (groups[0].first == 3 && groups[1].first == 2) {
        return {combination::full_house, ranks};
    }
    if (is_flush) {
        return {combination::flush, ranks};
    }
    if (is_straight) {
        return {combination::straight, ranks};
    }
    if (groups[0].first == 3) {
        return {combination::trips, ranks};
    }
    if (groups[0].first == 2) {
        return {groups[1].first == 2 ? combination::two_pair : combination::pair, ranks};
    }
    return {combination::high_card, ranks};
}

}  // namespace

deck_rules const& full_deck_rules() {
    static deck_rules const rules = {
        card_values::two,
        {combination::high_card, combination::pair, combination::two_pair, combination::trips,
         combination::straight, combination::flush, combination::full_house, combination::quads,
         combination::straight_flush}};
    return rules;
}

deck_rules const& short_deck_rules() {
    static deck_rules const rules = {
        card_values::six,
        {combination::high_card, combination::pair, combination::two_pair, combination::straight,
         combination::trips, combination::full_house, combination::flush, combination::quads,
         combination::straight_flush}};
    return rules;
}

std::vector<card_code> deck_cards(deck_rules const& rules) {
    std::vector<card_code> cards;
    for (int rank = rules.lowest_rank; rank <= card_values::ace; ++rank) {
        for (int suit = 0; suit < 4; ++suit) {
            cards.push_back(make_card_code(static_cast<card_values::rank_type>(rank),
                                           static_cast<card_values::suit_type>(suit)));
        }
    }
    return cards;
}

strength reference_strength(std::array<card_code, 5> const& hand, deck_rules const& rules) {
    evaluation const result = evaluate(hand, rules);
    strength value;
    // Places without a tie-breaker stay -1. Hands of one category fill equally many places, so the
    // filler never decides between them.
    value.fill(-1);
    // The same category can score differently by deck: a flush is at place 5 in the full deck and
    // 6 in the short one.
    value[0] = static_cast<int>(std::find(rules.ranking.begin(), rules.ranking.end(), result.type) -
                                rules.ranking.begin());
    std::copy(result.tie_breakers.begin(), result.tie_breakers.end(), value.begin() + 1);
    return value;
}

combination::type reference_type(std::array<card_code, 5> const& hand, deck_rules const& rules) {
    return evaluate(hand, rules).type;
}

}  // namespace poker::holdem_ledger::testing
