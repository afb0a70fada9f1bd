#pragma once

#include <cstdint>
#include <vector>

#include <holdem_ledger/card.h>

namespace poker::holdem_ledger {

// The poker hand a seat holds, as the user interface shows it: its category, the cards that
// make it in display order, and its cost from the deck's combination cost storage, by which
// combinations compare. Before the flop it is the best pair, or the two highest cards, of the
// hand alone; with a board it is the best five cards of hand and board, where a hand of two
// cards (hold'em) may use any of them and a hand of any other size (omaha) exactly two.
//
// Cards that are null, outside the deck or given twice take no part: a candidate that holds
// one is skipped. The destructor is not virtual: a combination is destroyed as the class it
// was created as.
class combination {
public:
    // The category of a poker hand, and the badugi hand sizes. Stored and compared as
    // numbers; no operation produces 9.
    enum type : std::uint32_t {
        high_card = 0,
        pair = 1,
        two_pair = 2,
        trips = 3,
        straight = 4,
        flush = 5,
        full_house = 6,
        quads = 7,
        straight_flush = 8,
        badugi_one = 10,
        badugi_two = 11,
        badugi_three = 12,
        badugi_four = 13,
        none = 14,
    };

    using cost_type = std::uint16_t;

    // The ranking position of every type, by type value: column 0 in the full deck,
    // column 1 in the short deck. A higher position beats a lower one.
    static std::int32_t const hand_types[15][2];

    // No cards, type none, cost 0: not evaluated.
    explicit combination(bool is_short_deck);
    // The pre-flop combination of the hand.
    combination(std::vector<card> const& hand, bool is_short_deck);
    // The best hand of board and hand; pre-flop for an empty board.
    combination(std::vector<card> const& board, std::vector<card> const& hand, bool is_short_deck);

    type get_type() const { return m_type; }
    std::vector<card> const& get_cards() const { return m_cards; }
    cost_type get_cost() const { return m_cost; }
    // The rank of the last card: after reorder_cards, the rank that names the hand;
    // -1 without cards.
    std::int32_t get_high_rank() const;
    // From the last card towards the first, the rank of the first card whose rank differs
    // from that of the card after it; -1 when there is none.
    std::int32_t get_next_high_rank() const;

    // Compare the costs; a call-trace entry when this cost is 0 (not evaluated) and one
    // when the two belong to different decks.
    virtual bool operator>=(combination const& other) const;
    virtual bool operator>(combination const& other) const;
    virtual bool operator<(combination const& other) const;
    bool operator==(combination const& other) const;

    // The highest pair of the hand, the first found for a rank held three or four times;
    // else its two highest cards, lower first. Computes no cost and keeps the scan order.
    void make_pre_flop_combination(std::vector<card> const& hand);
    // The best five cards of hand and board by cost, the first candidate winning ties, in
    // display order.
    void make_flop_with_hand_combination(std::vector<card> const& hand,
                                         std::vector<card> const& board, bool is_short_deck);
    // Puts the cards in display order: the cards that name the hand last, the ace of an
    // ace-low straight first.
    void reorder_cards();

protected:
    type m_type = none;
    std::vector<card> m_cards;
    bool m_is_short_deck;
    cost_type m_cost = 0;

private:
    void check_comparable(combination const& other, char const* function) const;
};

}  // namespace poker::holdem_ledger
