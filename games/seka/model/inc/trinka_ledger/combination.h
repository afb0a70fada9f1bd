#pragma once

#include <cstdint>
#include <vector>

#include <trinka_ledger/card.h>

namespace seka::trinka_ledger {

// The value of a seka hand of three cards: the combination it makes (a point count, two
// aces or three of a kind), the ranks that break ties between hands of one combination,
// and the order of two hands.
//
// The tests read the cards by position, in the order given: nothing sorts them. A hand of
// other than three cards, or one holding a null card (a hidden card is never an ace),
// matches no test and stays no_combination, which ranks below every real combination.
// The destructor is not virtual: a combination is held by value or by std::shared_ptr,
// and nothing derives from it.
class combination final {
public:
    // Stored and compared as numbers.
    enum type : std::int32_t {
        ten_points = 0,
        eleven_points = 1,
        twenty_points = 2,
        twenty_one_points = 3,
        two_aces = 4,
        thirty_points = 5,
        thirty_one_points = 6,
        thirty_two_points = 7,
        three_tens = 8,
        three_jacks = 9,
        three_queens = 10,
        three_kings = 11,
        three_aces = 12,
        no_combination = 13,
    };

    // The order value of every type, by type number: column 0 for the full deck, column 1
    // for the short deck. A higher value beats a lower one among real combinations.
    static std::int32_t const hand_types[14][2];

    // No cards, no_combination.
    explicit combination(bool short_deck);
    // The combination of the hand's cards that are not null, in their order.
    combination(std::vector<card> const& cards, bool short_deck);

    // Starts again from no_combination with a copy of the whole hand, null cards kept.
    bool reset(std::vector<card> const& cards);
    // Settles type and ranks; true when a test other than twenty-one points matched.
    bool determine_rank(std::vector<card> const& cards);

    // The tests: one that matches sets the type and the ranks it names; one that does
    // not changes nothing. `rank` names the three of a kind, ten to ace.
    bool set_if_combination(std::vector<card> const& cards, card::rank_type rank);
    bool set_if_32_points(std::vector<card> const& cards);
    bool set_if_31_points(std::vector<card> const& cards);
    bool set_if_two_aces(std::vector<card> const& cards);
    bool set_if_30_points(std::vector<card> const& cards);
    bool set_if_20_points(std::vector<card> const& cards);
    // Always matches a complete hand, yet answers false.
    bool set_if_21_points(std::vector<card> const& cards);
    bool set_if_11_points(std::vector<card> const& cards);
    bool set_10_points(std::vector<card> const& cards);

    int get_type() const { return m_type; }
    std::vector<int> const& get_ranks() const { return m_ranks; }
    std::vector<card> const& get_cards() const { return m_cards; }
    // The last rank, or -1 without ranks.
    int get_high_rank() const;
    // The rank before the last, or -1 with fewer than two.
    int get_next_high_rank() const;

    // Types by their order value; within a type the ranks, compared from the last entry
    // backwards. A call-trace entry for each side that is no_combination.
    virtual bool operator>=(combination const& other) const;
    virtual bool operator>(combination const& other) const;
    virtual bool operator<(combination const& other) const;
    bool operator==(combination const& other) const;

private:
    void settle(type settled, std::vector<int> ranks);

    int m_type = no_combination;
    std::vector<int> m_ranks;
    std::vector<card> m_cards;
    bool m_short_deck;
};

}  // namespace seka::trinka_ledger
