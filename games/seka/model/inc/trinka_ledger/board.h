#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <database/kinds.h>
#include <database/model_objects.h>
#include <game_kit/pot.h>
#include <game_kit/record.h>
#include <game_kit/step_money.h>
#include <protocol/serializer.h>
#include <trinka_ledger/card.h>
#include <trinka_ledger/combination.h>
#include <trinka_ledger/step.h>

namespace seka::trinka_ledger {

// What lies on one seka table: per seat the cards, the bet not yet in a pot, whether the
// seat is free and which cards its player has shown; the pots with each seat's part; the
// dealer; a deck that outside code builds and thins out; and every card a show step
// revealed. The board applies every seka step of its table (deal, wager, collection,
// shows, wins), moving money between a seat's bet, the pots and the balance the table
// keeps for the seat.
//
// Owned by its table. It joins "e_seka_step" and "e_seka_individual_step" of the table
// it is built for and leaves exactly those joins when it goes; a refused join is logged,
// never thrown. Server numbers never reach outside a list: a seat or pot number outside
// its list, or an amount that is not finite, records a call-trace entry, and a money move
// that names one is skipped whole while the step's other moves apply. A step whose money
// would leave a balance, a bet or a pot that is no finite number moves none, after an
// entry. Seats and pots are counted from 1. One thread, no lock.
class board : public vantorin::database::board {
public:
    struct seat_values;
    class seat;
    class pot;

    // A table has at most this many seats, and a seat holds at most this many cards.
    static constexpr unsigned max_seats = 10;
    static constexpr unsigned max_cards_per_seat = 21;
    // Bits of a card state word: one per card, from the first card.
    static constexpr unsigned card_state_bits = 32;

    board(vantorin::database::object* owner, unsigned id, std::string const& name);
    ~board() override;

    void register_properties();
    void join_to_events();
    // Does nothing.
    void initialize();
    // Empties the board for a new hand and sizes seats and pots to the table's options;
    // the dealer stays.
    void reset();
    void reset_seats();
    void reset_pots();

    std::vector<seat>* get_seats() { return &m_seats; }
    std::vector<seat> const* get_seats() const { return &m_seats; }
    std::vector<pot>* get_pots() { return &m_pots; }
    std::vector<pot> const* get_pots() const { return &m_pots; }
    std::vector<card>* get_outside_of_deck() { return &m_outside_of_deck; }
    std::vector<card>* get_deck() { return &m_deck; }
    std::vector<card> const* get_deck() const { return &m_deck; }
    std::uint32_t get_dealer() const { return m_dealer; }
    void set_dealer(std::uint32_t dealer) { m_dealer = dealer; }

    // A copy of the pot; an empty pot outside the list.
    pot get_pot(unsigned pot_number) const;
    double get_bet(unsigned seat_number) const;
    void set_bet(unsigned seat_number, double amount);
    // The seat's cards; null outside the seats.
    std::vector<card>* get_cards(unsigned seat_number);
    std::vector<card> const* get_cards(unsigned seat_number) const;
    bool is_free_seat(unsigned seat_number) const;
    // Every pot plus the bets of the seats that are not free.
    double get_total_pot() const;

    std::uint32_t get_player_card_state(unsigned seat_number) const;
    unsigned get_card_state(unsigned seat_number, unsigned bit) const;
    void calculate_card_state(unsigned seat_number, unsigned card_index, bool shown);
    // The shown bit of card `card_index` for a play-item count of 2, 4 or 5, numbering
    // the bits from the last card; `seat_index` counts from 0.
    bool get_card_state_by_index(unsigned card_index, unsigned seat_index,
                                 unsigned play_item_count) const;

    // Fills the list with the 20 cards ten to ace of every suit, bottom first, and the
    // club joker on top for a size of 21.
    static void initialize_deck(std::vector<card>* deck, unsigned size);
    static void initialize_deck_suit(std::vector<card>* deck, card::suit_type suit);
    void set_deck(std::vector<card> const* deck);
    // The top card; the null card for an empty deck.
    card top_card() const;
    void pop_card();
    // Takes every revealed card out of the deck, keeping the order of the rest.
    void remove_outside_of_deck_cards();
    static void set_visible(std::vector<card>& cards);

    // A new combination, with the short-deck flag of the table's game type.
    std::shared_ptr<combination> create_combination() const;
    std::shared_ptr<combination> create_combination(unsigned seat_number) const;
    // Opens the cards of every seat still in the hand and copies them into entry
    // seat - 1 of `hands`; stops at the end of `hands`.
    void get_allin_hand_cards(std::vector<std::vector<card>>& hands);
    // Appends hidden cards, up to max_cards_per_seat.
    void deal(unsigned seat_number, unsigned count);

    // The listeners of "e_seka_step" and "e_seka_individual_step": the acting seat's
    // reserve time goes to the table, then the step type's handler runs.
    void step(trinka_ledger::step const& received);
    void individual_step(vantorin::database::player const* player,
                         trinka_ledger::step const& received);
    void deal_step(trinka_ledger::step const& received);
    void fold_step(trinka_ledger::step const& received);
    void check_step(trinka_ledger::step const& received);
    void wager_step(trinka_ledger::step const& received);
    void collect_pot_step(trinka_ledger::step const& received);
    void show_cards_step(trinka_ledger::step const& received);
    void player_show_cards(trinka_ledger::step const& received);
    void win_step(trinka_ledger::step const& received);

private:
    using money = games::kit::step_money<seat, pot>;

    vantorin::database::table* table_of_owner(char const* function) const;
    // One step's money over the seats, the pots and the table's balances.
    money money_of(vantorin::database::table* table);
    // The table's options and their number of seats, capped at max_seats; 0 after
    // entries without them.
    unsigned number_of_table_seats(vantorin::database::table const* table,
                                   char const* function) const;
    seat* seat_at(unsigned seat_number, char const* function);
    seat const* seat_at(unsigned seat_number, char const* function) const;
    pot* pot_at(unsigned pot_number, char const* function);
    pot const* pot_at(unsigned pot_number, char const* function) const;
    bool is_short_deck(char const* function) const;
    void leave_events();

    std::vector<seat> m_seats;
    std::uint32_t m_dealer = 1;
    std::vector<pot> m_pots;
    std::vector<card> m_deck;
    std::vector<card> m_outside_of_deck;
    // The table whose steps the board joined, and which joins it made, so that it
    // leaves exactly those.
    vantorin::database::table const* m_joined_table = nullptr;
    bool m_has_joined_step = false;
    bool m_has_joined_individual_step = false;
};

// The fields of a board seat, on "seka_board_seat.xml", registered as "cards", "bet",
// "is_free", "card_state" and "number_of_cards".
struct board::seat_values {
    static constexpr char const* template_name = "seka_board_seat.xml";

    std::vector<card>* get_cards() { return &cards; }
    std::uint32_t get_number_of_cards() const { return static_cast<std::uint32_t>(cards.size()); }
    // Replaces the cards by that many hidden ones, at most max_cards_per_seat.
    void set_number_of_cards(std::uint32_t count);

    double bet = 0.0;
    std::vector<card> cards;
    bool is_free = true;
    std::uint32_t card_state = 0;

    void register_fields(protocol::serializer& record);
};

// One seat of the board. A record: every seat, a copy included, registers its properties
// over its own fields; an assignment keeps the target's.
class board::seat : public games::kit::record<board::seat_values> {};

// One pot of the board: its money and, in parallel lists, the seats that paid in (in the
// order of their first payment) and what each paid. A record on "poker_pot.xml".
class board::pot : public games::kit::record<games::kit::pot_fields> {};

}  // namespace seka::trinka_ledger
