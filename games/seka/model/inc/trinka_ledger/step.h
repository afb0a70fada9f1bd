#pragma once

#include <cstdint>
#include <vector>

#include <database/step.h>
#include <game_kit/record.h>
#include <trinka_ledger/card.h>

namespace seka::trinka_ledger {

// The fields of the seka step record beyond the common step, on "seka_step.xml": its
// type, its numbers and its cards, registered as "step_type", "values" and "cards".
struct step_fields {
    // Stored and sent as numbers: the values are fixed. 9 and 10 carry no values the model
    // reads; 11 is the type of a new step, and no step of 11 or above is valid.
    enum type : std::int32_t {
        deal = 0,
        fold = 1,
        check = 2,
        wager = 3,
        collect_pot = 4,
        show_cards = 5,
        show_raised_cards = 6,
        player_show_card = 7,
        win = 8,
        new_step = 11,
    };

    std::vector<double>* get_values() { return &m_values; }
    std::vector<double> const* get_values() const { return &m_values; }
    std::vector<card>* get_cards() { return &m_cards; }
    std::vector<card> const* get_cards() const { return &m_cards; }

protected:
    static constexpr char const* template_name = "seka_step.xml";
    void register_fields(protocol::serializer& record);

    type m_type = new_step;
    std::vector<double> m_values;
    std::vector<card> m_cards;
};

// One action at a seka table as the server announces it: a type, a list of numbers laid
// out by type and, for show steps, the shown cards. The base holds the acting player and
// the reserve times.
//
// Server data: every number read back as a seat, player, dealer, pot number, count or card
// index is truncated only when it is finite and fits 0 to 2^32 - 1; otherwise the reader
// records a call-trace entry and answers 0 (a card index: all ones, which fails every
// range check). No reader reads outside the values or the cards: a missing value reads 0
// and counts stop at the cards present. Nothing here throws.
//
// A value type: copies register their own properties over their own fields; assignment
// keeps the target's. Steps order by acting player, type, number of values and number of
// cards only, so the listener stores keyed by a step see steps equal in those as one.
class step : public games::kit::record<step_fields, vantorin::database::step> {
public:
    // The bet type of a wager: new_total_bet makes the amount the seat's total bet, any
    // other number adds it to the seat's bet.
    enum bet_type : std::int32_t {
        new_total_bet = 4,
    };

    // Three numbers in the order they stand in the values.
    struct triplet {
        double first = 0.0;
        double second = 0.0;
        double third = 0.0;
    };

    // The card index a reader answers for a missing or malformed index.
    static constexpr unsigned no_card_index = 0xFFFFFFFFU;
    // A show step carries one card count per seat, seats 1 to 10.
    static constexpr unsigned number_of_show_counts = 10;

    // Acting player, type, number of values, number of cards; amounts take no part.
    bool operator<(step const& other) const;

    bool is_valid() const override;
    int get_step_type_as_integer() const override;

    type get_type() const { return m_type; }
    void set_type(type step_type) { m_type = step_type; }
    void add_value(double value) { m_values.push_back(value); }
    void add_card(card const& added) { m_cards.push_back(added); }

    // "3 - 4, 25": the type, then the values, to standard output.
    void print() const;

    // Deal: dealer, number of recipients n, then n pairs (player, number of cards).
    unsigned get_dealer() const;
    void set_dealer(unsigned dealer);
    // Never more than the pairs the values hold.
    unsigned get_number_of_cards_recipients() const;
    // Recipient i, counted from 0: (player, number of cards).
    std::pair<unsigned, unsigned> get_cards_recipient(unsigned i) const;
    void add_cards_recipient(unsigned player, unsigned number_of_cards);

    // Wager: bet type, amount.
    bet_type get_bet_type() const;
    void set_bet_type(bet_type bet);
    double get_wager() const;
    void set_wager(double amount);

    // Collect pot: triplets (player, amount, pot number); pot number 0 returns the amount
    // to the player's balance. Triplets count from 1.
    unsigned get_number_of_pots() const;
    triplet get_pot(unsigned i) const;
    void add_pot(triplet const& pot);

    // Win: triplets (pot number, amount, player), counted from 1.
    unsigned get_number_of_wins() const;
    triplet get_win(unsigned i) const;
    void add_win(triplet const& won);

    // Player show card: card index (from 0), shown (1 or 0).
    unsigned get_player_shown_card_index() const;
    bool is_player_card_shown() const;
    void set_player_card_state(unsigned index, bool shown);

    // Show cards and show raised cards: ten counts, seat 1 to seat 10, then the cards of
    // all seats in seat order. Seats are added from the lowest to the highest.
    std::vector<card> get_showing_cards(unsigned player) const;
    // A closed card goes in as the null card unless `show_closed`. A seat outside 1 to 10
    // adds nothing.
    void add_showing_cards(unsigned player, std::vector<card> const& cards, bool show_closed);

private:
    void check_type(type expected, char const* function) const;
    void check_type(type expected, type also_expected, char const* function) const;
    triplet get_triplet(unsigned i, char const* function) const;
    void add_triplet(triplet const& added);
    unsigned get_triplet_count(char const* function) const;
};

}  // namespace seka::trinka_ledger
