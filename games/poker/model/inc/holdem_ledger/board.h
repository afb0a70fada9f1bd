#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include <database/kinds.h>
#include <database/model_objects.h>
#include <game_kit/event_joins.h>
#include <game_kit/pot.h>
#include <game_kit/record.h>
#include <game_kit/step_money.h>
#include <globals/serializable_nested_collection.h>
#include <holdem_ledger/card.h>
#include <holdem_ledger/match_history.h>
#include <holdem_ledger/step.h>
#include <protocol/serializer.h>

namespace poker::holdem_ledger {

class combination;
class match;
class table_options;

// The board of one poker table: its seats with their hands and bets, the dealer button,
// the community cards of both runs, burnt and discarded cards, the pots, the deck and the
// cards known to be out of it. The director builds one per poker table, which owns and
// frees it. It decides nothing: every change comes from a server step of its table,
// heard through "e_poker_step" and "e_poker_individual_step" (priority 2, filtered on the
// table). It remembers the joins it made and its destructor leaves exactly those; a
// refused join is recorded and logged at critical, and the other stands.
//
// Seats and pots count from 1. Server numbers reach no list beyond its end: a money move
// that names a missing seat or pot, or has no table for the balance, is skipped whole;
// a step whose money would leave a balance, a bet or a pot that is no finite number
// moves none, after an entry; no hand grows past max_hand_size cards.
class board : public vantorin::database::board {
public:
    using hand = std::vector<card>;
    using hands = globals::serializable_nested_collection<std::list<hand>>;

    // The longest hand a seat may hold: a whole deck.
    static constexpr std::uint32_t max_hand_size = 52;

    // The fields of a board seat, on "poker_board_seat.xml", registered as "cards",
    // "bet", "is_free", "card_state" and "number_of_cards".
    struct seat_values {
        static constexpr char const* template_name = "poker_board_seat.xml";

        hands* get_SNC_pointer() { return &cards; }

        // The shape of the hands, packed: bits 0-4 the number of hands, bits 5-31 the
        // length of the last hand. 0 while the hands hold no card.
        std::uint32_t get_number_of_cards() const;
        // Cuts or fills the hands to that shape with null cards; no hands for 0 hands. A
        // hand longer than max_hand_size is refused with an entry and changes nothing.
        void set_number_of_cards(std::uint32_t packed);

        double bet = 0.0;
        // The seat's hands in the order they arose; the last is the current one.
        hands cards;
        bool is_free = true;
        // Bit i set: card i of the hand is shown.
        std::uint32_t card_state = 0;

        void register_fields(protocol::serializer& record);
    };

    // One seat of the board. A record: every seat, a copy included, registers its
    // properties over its own fields.
    class seat : public games::kit::record<seat_values> {};

    // One pot: its money and each contributing seat's share, element for element. A
    // record: every pot, a copy included, registers "value", "positions" and "bets".
    class pot : public games::kit::record<games::kit::pot_fields> {};

    // The community cards of create_combination: 2 the full second run, any other value
    // the first.
    enum flop_type : std::uint32_t {
        first_flop = 1,
        second_flop = 2,
    };

    board(vantorin::database::object* owner, unsigned int id, std::string const& name);
    ~board() override;

    void register_properties();
    void join_to_events();
    void initialize();

    // Everything but the dealer back to its start; one empty seat and pot per seat of the
    // table's options.
    void reset();
    void reset_seats();
    void reset_pots();

    // Accessors.
    std::vector<seat>* get_seats();
    std::vector<seat> const* get_seats() const;
    std::uint32_t get_dealer() const;
    void set_dealer(std::uint32_t seat_number);
    std::uint32_t get_second_flop_size() const;
    void set_second_flop_size(std::uint32_t size);
    std::vector<card>* get_flop();
    std::vector<card> const* get_flop() const;
    std::vector<card>* get_second_flop();
    std::vector<card> const* get_second_flop() const;
    std::vector<card>* get_burn_cards();
    std::vector<card> const* get_burn_cards() const;
    // Writable although const: the "bita_cards" property is registered over it.
    std::vector<card>* get_bita_cards() const;
    std::vector<pot>* get_pots();
    std::vector<pot> const* get_pots() const;
    std::vector<card>* get_deck();
    std::vector<card> const* get_deck() const;
    std::vector<card>* get_outside_of_deck();
    // Opens every card of the list.
    void set_visible(std::vector<card>& cards);

    // Step entry points: the listeners of the table's steps. Every step type is accepted
    // as an individual step, with the effect it has as a table step.
    void step(holdem_ledger::step const& applied);
    void individual_step(vantorin::database::player const* player,
                         holdem_ledger::step const& applied);
    // Replays one moment of a match history: its main step, then a copy of each step
    // attached to it, in order.
    void history_step(match_history::history_step const* replayed);

    // Step handlers, by step type.
    void deal_step(holdem_ledger::step const& applied);
    void fold_step(holdem_ledger::step const& applied);
    void check_step(holdem_ledger::step const& applied);
    void wager_step(holdem_ledger::step const& applied);
    void open_flop_step(holdem_ledger::step const& applied);
    void collect_pot_step(holdem_ledger::step const& applied);
    void show_cards_step(holdem_ledger::step const& applied);
    void player_show_cards(holdem_ledger::step const& applied);
    void win_step(holdem_ledger::step const& applied);
    void open_second_flop_step(holdem_ledger::step const& applied);
    void discard_cards_step(holdem_ledger::step const& applied);
    void cash_out_players_step(holdem_ledger::step const& applied);

    // The deck: its last card is the top.
    // A full deck for 52, the short deck (six to ace) for any other size.
    static void initialize_deck(std::vector<card>* cards, unsigned int size);
    static void initialize_deck_suit(std::vector<card>* cards, card::suit_type suit,
                                     unsigned int size);
    // The null card for an empty deck.
    card top_card() const;
    void pop_card();
    void set_deck(std::vector<card> const* cards);
    // Hidden cards to the seat's current hand; the deck is not touched.
    void deal(std::uint32_t seat_number, std::uint32_t count);
    // The top count cards, count modulo the deck's size, go under the rest.
    void cut_deck(std::uint32_t count);
    // The discarded cards go on the bita cards; as many are drawn from the top.
    std::vector<card> discard_cards(std::vector<card> const& discarded);
    void initialize_deck_by_bita_cards(std::vector<card>* cards);
    void add_burn_card(card const burnt);
    void remove_cards_from_deck(std::vector<card> const& removed);
    // Takes out of the deck the cards seen on the table (at badugi tables the seats'
    // hands and the bita cards).
    void remove_outside_of_deck_cards();

    // Pots, bets, card states and hands. A missing seat or pot reads as a default pot,
    // 0.0, a free seat, state 0 or an empty hand that belongs to no seat.
    pot get_pot(std::uint32_t pot_number) const;
    double get_total_pot() const;
    bool is_only_one_not_folded_player_in_pot(pot const& contested) const;
    double get_total_pot_where_player_has_contribution(std::uint32_t position) const;
    double get_bet(std::uint32_t seat_number) const;
    void set_bet(std::uint32_t seat_number, double amount);
    bool is_free_seat(std::uint32_t seat_number) const;
    std::uint32_t get_player_card_state(std::uint32_t seat_number) const;
    // Bits 32 and above read false and are never written.
    bool get_card_state(std::uint32_t seat_number, std::uint32_t bit) const;
    void calculate_card_state(std::uint32_t seat_number, std::uint32_t bit, bool is_shown);
    // Card i of a hand of n cards is bit n - 1 - i; the seat index counts from 0.
    bool get_card_state_by_index(std::uint32_t card_index, std::uint32_t seat_index,
                                 std::uint32_t number_of_cards) const;
    // The seat's current hand; a seat without hands gets an empty one.
    std::vector<card>& get_cards(std::uint32_t seat_number);
    std::vector<card> const& get_cards(std::uint32_t seat_number) const;
    void reset_cards(std::uint32_t seat_number);
    // Copies the hand of every seat still in, from the first seated player on, into the
    // entry of its seat index, opening its cards on the board; entries beyond the
    // vector are not written.
    void get_allin_hand_cards(std::vector<std::vector<card>>& all_in_hands);
    std::vector<double> const& get_win_percent() const;
    std::vector<card> get_full_second_flop() const;
    std::shared_ptr<combination> create_combination() const;
    std::shared_ptr<combination> create_combination(std::uint32_t seat_number,
                                                    flop_type community) const;

private:
    // The bita cards for their collection property, which takes a non-const getter.
    std::vector<card>* get_bita_list();
    // The owning table, or null after an entry.
    vantorin::database::table* owning_table(int line, char const* function) const;
    // The table's first match when it is a poker match, or null.
    match* poker_match(vantorin::database::table const* table) const;
    // The table's poker options, or null after an entry.
    table_options const* poker_options(int line, char const* function) const;
    // The balance of a seat: the poker match's when the table has one, else the table's.
    double balance_of(vantorin::database::table const* table, std::uint32_t seat_number) const;
    void set_balance_of(vantorin::database::table* table, std::uint32_t seat_number,
                        double balance);
    using money = games::kit::step_money<seat, pot>;
    // One step's money over the seats, the pots and the balances of the table.
    money money_of(vantorin::database::table* table);
    void check_type(holdem_ledger::step const& applied, holdem_ledger::step::type expected,
                    char const* function) const;
    // Sets the second flop's size and lays the cards out on `opened`, the known ones also
    // among the cards outside the deck.
    void open_cards(holdem_ledger::step const& applied, std::vector<card> const& cards,
                    std::vector<card>& opened);
    void store_reserve_time(holdem_ledger::step const& applied);
    seat* seat_at(std::uint32_t seat_number, int line, char const* function);
    seat const* seat_at(std::uint32_t seat_number, int line, char const* function) const;
    // The current hand of an existing seat, made when it has none.
    static hand& current_hand(seat& held);
    // A hand that belongs to no seat, emptied for each use.
    std::vector<card>& no_hand() const;

    std::vector<seat> m_seats;
    std::uint32_t m_dealer = 1;
    std::uint32_t m_second_flop_size = 0;
    std::vector<card> m_burn_deck;
    std::vector<card> m_flop;
    std::vector<card> m_second_flop;
    mutable std::vector<card> m_bita_cards;
    std::vector<pot> m_pots;
    std::vector<card> m_deck;
    std::vector<card> m_outside_of_deck;
    std::vector<double> m_win_percent;
    mutable std::vector<card> m_no_hand;
    games::kit::event_joins m_joins;
};

}  // namespace poker::holdem_ledger
