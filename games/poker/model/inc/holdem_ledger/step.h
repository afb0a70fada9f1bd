#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <database/step.h>
#include <game_kit/record.h>
#include <holdem_ledger/card.h>

namespace poker::holdem_ledger {

// What a server number used as a seat, count, index, pot number or bet type reads as
// when it lies outside (-1, 2^32): past the end of every list, so that the usual
// bounds tests refuse it.
constexpr std::uint32_t beyond_every_list = 4294967295u;

// The one conversion of a server number to a seat, count, index, pot number or bet
// type: values in (-1, 2^32) truncate toward zero; NaN, the infinities and every other
// value give beyond_every_list. No other conversion from the step's doubles exists.
std::uint32_t to_server_unsigned(double value);

// The fields of the poker step record beyond the common step, on "poker_step.xml": its
// type, its numbers and its cards, registered as "step_type", "values" and "cards".
struct step_fields {
    // Stored and sent as numbers: the values are fixed. 13 and 14 carry no name.
    enum type : std::uint32_t {
        deal = 0,
        fold = 1,
        check = 2,
        wager = 3,
        open_flop = 4,
        collect_pot = 5,
        show_cards = 6,
        show_raised_cards = 7,
        player_show_card = 8,
        win = 9,
        win_second_flop = 10,
        open_second_flop = 11,
        discard_cards = 12,
        cash_out_players = 15,
        win_percents = 16,
        max_step_type = 17,
    };

    // The lists as the collection properties reach them.
    std::vector<double>* get_values_pointer() { return &m_values; }
    std::vector<card>* get_cards_pointer() { return &m_cards; }

protected:
    static constexpr char const* template_name = "poker_step.xml";
    void register_fields(protocol::serializer& record);

    type m_type = max_step_type;
    std::vector<double> m_values;
    std::vector<card> m_cards;
};

// One step of a poker table as the server sends it: a step type, a flat list of numbers
// whose layout depends on the type, and a list of cards. The board, the match and the
// table history apply it; the step itself decides nothing.
//
// A record: every step, a copy included, registers "step_type", "values" and "cards"
// over its own fields (after the base's properties); an assignment copies the fields
// and keeps the target's properties. A new step has type max_step_type, no values and no
// cards.
//
// The typed readers and writers record a call-trace entry for a step of another type or
// a list too short and go on. A reader never reads outside the lists: past their ends it
// gives 0, an empty list, or a pair or triplet of zeros.
class step : public games::kit::record<step_fields, vantorin::database::step> {
public:
    // The first number of a wager: 4 makes the amount the seat's new total bet, 6 is a
    // straddle; every other value adds the amount to the bet.
    enum bet_type : std::uint32_t {
        raise_to = 4,
        straddle = 6,
    };

    // Three numbers of a step, in the order they stand in the values.
    struct triplet {
        double first = 0.0;
        double second = 0.0;
        double third = 0.0;
    };

    // A deal's recipient: (seat, number of cards).
    using recipient = std::pair<std::uint32_t, std::uint32_t>;

    // The number of seats a show step holds a count for.
    static constexpr unsigned number_of_show_seats = 10;

    type get_type() const { return m_type; }
    void set_type(type value) { m_type = value; }
    int get_step_type_as_integer() const override;
    bool is_valid() const override;

    std::vector<double> const& get_values() const { return m_values; }
    std::vector<card>& get_cards() { return m_cards; }
    std::vector<card> const& get_cards() const { return m_cards; }
    void add_value(double value) { m_values.push_back(value); }
    void add_card(card const& added) { m_cards.push_back(added); }

    // Readers.
    bet_type get_bet_type() const;
    double get_wager() const;
    std::uint32_t get_dealer() const;
    std::uint32_t get_number_of_cards_recipients() const;
    // Recipient i, counted from 0.
    recipient get_cards_recipient(unsigned int index) const;
    std::uint32_t get_number_of_wins() const;
    // Triplet i, counted from 1: (pot number, amount, seat).
    triplet get_win(unsigned int index) const;
    std::uint32_t get_number_of_pots() const;
    // Triplet i, counted from 1: (seat, amount, pot number; 0 is back to the balance).
    triplet get_pot(unsigned int index) const;
    std::uint32_t get_number_of_cash_outs() const;
    // Triplet i, counted from 1: (seat, a number nobody reads, amount).
    triplet get_cash_out_amount(unsigned int index) const;
    std::vector<card> const& get_flop() const;
    std::vector<card> const& get_second_flop() const;
    // 0 when the step holds no number.
    std::uint32_t get_second_flop_size() const;
    std::uint32_t get_player_shown_card_index() const;
    bool is_player_card_shown() const;
    // The cards the seat (from 1) shows: after the cards of the seats before it. Empty
    // for seat 0 and for a seat beyond the values; stops at the end of the cards.
    std::vector<card> get_showing_cards(unsigned int seat) const;

    // Writers.
    void set_dealer(std::uint32_t seat);
    void add_cards_recipient(std::uint32_t seat, std::uint32_t count);
    void set_bet_type(bet_type value);
    void set_wager(double amount);
    void set_second_flop_size(std::uint32_t size);
    void add_card_to_flop(card const& added);
    void add_card_to_second_flop(card const& added);
    void set_player_card_state(std::uint32_t index, bool is_shown);
    void add_win(triplet const& value);
    void add_pot(triplet const& value);
    void add_cash_out(triplet const& value);
    // Seats must come in increasing order. A closed card goes in as the null card
    // unless show_closed is set. A seat outside 1..10, or beyond the values, writes
    // nothing.
    void add_showing_cards(std::uint32_t seat, std::vector<card> const& cards, bool show_closed);

    // Listener stores key on steps: by acting seat, type, number of values, number of
    // cards; steps equal in these four are equivalent keys.
    bool operator<(step const& other) const;

    // One line on the standard output: "<type> - <values separated by ', '>".
    void print() const;

private:
    // The value at index, or 0 past the end.
    double value_at(std::uint64_t index) const;
    std::uint32_t unsigned_at(std::uint64_t index) const;
    std::uint32_t number_of_triplets(char const* function) const;
    triplet triplet_at(unsigned int index, char const* function) const;
    void set_first_value(double value);
    void check_type(type expected, char const* function) const;
    void check_types(type first, type second, char const* function) const;
};

}  // namespace poker::holdem_ledger
