#pragma once

#include <string>
#include <vector>

#include <database/model_objects.h>
#include <game_kit/record.h>
#include <pineapple_ledger/card.h>
#include <pineapple_ledger/step.h>
#include <protocol/serializer.h>

namespace vantorin::database {
class player;
class table;
}  // namespace vantorin::database

namespace ofc_poker::pineapple_ledger {

// The cards of one open-face table: per seat the front, middle and back rows the
// player builds, the cards dealt and not yet placed, and the discarded cards; beside
// them the dealer, a deck and the cards known to be outside it. The table owns the
// board. The board follows its own table's deal and move steps; the rest arrives
// through its properties "seats" and "dealer" and is read by the user interface.
//
// Seat numbers count from 1. Seat 0 or a seat past the last records call-trace
// entries and reads null, false or nothing; nothing outside a list is touched.
class board : public vantorin::database::board {
public:
    // The fields of a place of a row, on "ofc_poker_board_card_place.xml": whether it
    // holds a card, a read-only flag kept for the user interface, and the card (the null
    // card while the place is empty), registered as "has_card", "read_only" and "card".
    struct card_place_values {
    protected:
        static constexpr char const* template_name = "ofc_poker_board_card_place.xml";
        void register_fields(protocol::serializer& record);

        bool m_has_card = false;
        bool m_read_only = false;
        pineapple_ledger::card m_card;
    };

    // One place of a row. A record: a copy registers its own properties.
    class card_place : public games::kit::record<card_place_values> {
    public:
        bool has_card() const { return m_has_card; }
        bool is_read_only() const { return m_read_only; }
        // A copy of the card held.
        pineapple_ledger::card card() const;
        void set_card(pineapple_ledger::card const& placed);
        // Empties the place: the null card.
        void remove_card();
    };

    using row = std::vector<card_place>;
    // The four rows of a seat by row number: 0 dealt, 1 front, 2 middle, 3 back.
    using row_table = std::vector<row*>;

    // A seat's rows and discarded cards, and its foul flag as the server sends it.
    // A new seat has three, five and five empty places and nothing dealt.
    //
    // The row table always points at the seat's own rows: a copy builds its own,
    // and an assignment copies the rows and keeps the table. The row table is no
    // property; the rows are ("front_cards", "middle_cards", "back_cards",
    // "dealt_cards"), with "is_foul" and "discarded_cards".
    class seat : public protocol::serializer {
    public:
        seat();
        seat(seat const& other);
        seat& operator=(seat const& other);
        ~seat() override;

        // The seat's own rows; never null.
        row* get_front_cards() { return &m_front_cards; }
        row const* get_front_cards() const { return &m_front_cards; }
        row* get_middle_cards() { return &m_middle_cards; }
        row const* get_middle_cards() const { return &m_middle_cards; }
        row* get_back_cards() { return &m_back_cards; }
        row const* get_back_cards() const { return &m_back_cards; }
        row* get_dealt_cards() { return &m_dealt_cards; }
        row const* get_dealt_cards() const { return &m_dealt_cards; }
        std::vector<pineapple_ledger::card>* get_discarded_cards() { return &m_discarded_cards; }
        std::vector<pineapple_ledger::card> const* get_discarded_cards() const {
            return &m_discarded_cards;
        }
        row_table* get_player_cards() { return &m_player_cards; }
        row_table const* get_player_cards() const { return &m_player_cards; }
        bool is_foul() const { return m_is_foul; }

    private:
        void register_properties();
        void build_row_table();

        row m_front_cards;
        row m_middle_cards;
        row m_back_cards;
        row m_dealt_cards;
        row_table m_player_cards;
        std::vector<pineapple_ledger::card> m_discarded_cards;
        bool m_is_foul = true;
    };

    board(vantorin::database::object* owner, unsigned id, std::string const& name);
    ~board() override;
    board(board const&) = delete;
    board& operator=(board const&) = delete;

    std::vector<seat>* get_seats() { return &m_seats; }
    std::vector<seat> const* get_seats() const { return &m_seats; }
    unsigned get_dealer() const { return m_dealer; }
    void set_dealer(unsigned dealer) { m_dealer = dealer; }

    // Null for seat 0 or a seat past the last.
    row_table* get_player_cards(unsigned seat_number);
    row const* get_front_cards(unsigned seat_number) const;
    row const* get_middle_cards(unsigned seat_number) const;
    row const* get_back_cards(unsigned seat_number) const;
    row const* get_dealt_cards(unsigned seat_number) const;
    std::vector<pineapple_ledger::card> const* get_discarded_cards(unsigned seat_number) const;

    // Filled by the library's user; read by remove_outside_of_deck_cards.
    std::vector<pineapple_ledger::card>* get_outside_of_deck() { return &m_outside_of_deck; }

    // Whether no place of the seat's four rows holds a card; discarded cards do not
    // count. False for seat 0 or a seat past the last.
    bool is_free(unsigned seat_number) const;
    // One default seat per seat of the table's options; none without a table, its
    // options, or with more seats than a table can have.
    void reset_seats();
    // The seats rebuilt, the deck and the outside cards emptied; the dealer stays.
    void reset();
    // Erases from the deck the first card equal to each known outside card.
    void remove_outside_of_deck_cards();
    void initialize();

    // The deck's top is its last card. initialize_deck fills any list it is given
    // with the 52 cards, suit by suit, each suit's ranks ascending.
    void initialize_deck(std::vector<pineapple_ledger::card>* cards);
    void set_deck(std::vector<pineapple_ledger::card> const* cards);
    std::vector<pineapple_ledger::card>* get_deck() { return &m_deck; }
    std::vector<pineapple_ledger::card> const* get_deck() const { return &m_deck; }
    // The null card for an empty deck.
    pineapple_ledger::card top_card() const;
    void pop_card();

    // Listeners of "e_ofc_poker_step" and "e_ofc_poker_individual_step" of the own
    // table, joined by the constructor.
    void step(pineapple_ledger::step const& received);
    void individual_step(vantorin::database::player const* player,
                         pineapple_ledger::step const& received);
    // Appends the dealt cards to the acting seat's dealt row and takes the dealer.
    void deal_step(pineapple_ledger::step const& received);
    // All or nothing: the movements are played in order on the acting seat's places
    // only when every one of them moves a card onto an empty place of a row.
    void move_step(pineapple_ledger::step const& received);
    void same_rank_order_step(pineapple_ledger::step const& received);
    void same_suit_order_step(pineapple_ledger::step const& received);
    void sequential_rank_order_step(pineapple_ledger::step const& received);
    void join_to_events();

private:
    void register_properties();
    void dispatch(pineapple_ledger::step const& received);
    void leave_from_events();
    // The owner as a table, with an entry for `function` when it is none.
    vantorin::database::table const* owning_table(int line, char const* function) const;
    // The seat of a number, or null after the accessor's entries.
    seat* seat_at(unsigned seat_number, char const* function);
    seat const* seat_at(unsigned seat_number, char const* function) const;
    // Whether every movement of the step finds a card and an empty place, played in
    // order on the occupancy of `rows`; the first that does not records its entries.
    bool can_move(row_table const& rows, pineapple_ledger::step const& received) const;

    std::vector<seat> m_seats;
    unsigned m_dealer = 1;
    std::vector<pineapple_ledger::card> m_deck;
    std::vector<pineapple_ledger::card> m_outside_of_deck;
    // The table the step listeners were joined for, so the destructor leaves exactly
    // those joins.
    vantorin::database::table const* m_joined_table = nullptr;
    bool m_is_joined_to_steps = false;
    bool m_is_joined_to_individual_steps = false;
};

}  // namespace ofc_poker::pineapple_ledger
