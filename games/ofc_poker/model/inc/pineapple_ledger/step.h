#pragma once

#include <cstdint>
#include <vector>

#include <database/step.h>
#include <game_kit/record.h>
#include <pineapple_ledger/card.h>

namespace ofc_poker::pineapple_ledger {

// The fields of the open-face step record beyond the common step, on
// "ofc_poker_step.xml": its type and its numbers and cards, registered as "step_type",
// "values" and "cards", and the done flag, which does not travel.
struct step_fields {
    // Stored and sent as numbers: the values are fixed. 2, 3 and 4 mean nothing here.
    enum type : std::int32_t {
        deal = 0,
        move = 1,
        same_rank_order = 5,
        same_suit_order = 6,
        sequential_rank_order = 7,
        none = 8,
    };

    // The step's own lists; never null.
    std::vector<int>* get_values() { return &m_values; }
    std::vector<int> const* get_values() const { return &m_values; }
    std::vector<card>* get_cards() { return &m_cards; }
    std::vector<card> const* get_cards() const { return &m_cards; }

protected:
    static constexpr char const* template_name = "ofc_poker_step.xml";
    void register_fields(protocol::serializer& record);

    type m_step_type = none;
    bool m_done = false;
    std::vector<int> m_values;
    std::vector<card> m_cards;
};

// One action at an open-face table as the server sends it: a step type, a list of
// numbers laid out by the type and, for a deal, the cards dealt to the acting seat
// (the base's current player, counted from 1). A value: the event machinery copies,
// assigns and orders steps, and every step, a copy included, registers its own
// properties "step_type", "values" and "cards" after the base's.
//
// The step checks nothing it carries: what does not fit its type records a call-trace
// entry, and its readers check numbers before they use them.
class step : public games::kit::record<step_fields, vantorin::database::step> {
public:
    // Rows: 0 the dealt cards, 1 the front, 2 the middle, 3 the back row; an index
    // counts the places of a row from 0.
    struct movement {
        int from_row;
        int from_index;
        int to_row;
        int to_index;
    };

    type get_type() const { return m_step_type; }
    void set_type(type const& step_type) { m_step_type = step_type; }
    int get_step_type_as_integer() const override;
    bool is_done() const { return m_done; }
    void set_done(bool done) { m_done = done; }

    // Deal steps: the dealer is the first value; 0 when there is none.
    int get_dealer() const;
    // Replaces the first value, or appends it to an empty list.
    void set_dealer(unsigned dealer);
    std::vector<card> const* get_dealt_cards() const;
    void add_dealt_card(card const& dealt);

    // Move steps: four values per movement; a partial movement at the end counts not.
    unsigned get_number_of_movements() const;
    // {-1, -1, -1, -1}, which no row accepts, past the last movement.
    movement get_movement(unsigned index) const;
    void add_movement(movement const& added);
    void add_movement(int from_row, int from_index, int to_row, int to_index);

    // A copy of the step; the movements are not reversed.
    step construct_undo_step() const;

    // A deal needs a dealer, a move an acting seat; no other type is valid.
    bool is_valid() const override;

    // The listener stores' key: acting seat, type, done flag, number of cards, number
    // of movements. Values and cards themselves are never compared.
    bool operator<(step const& other) const;

    // Writes the type, the dealt cards and the movements to the log at critical level.
    void print() const;
};

}  // namespace ofc_poker::pineapple_ledger
