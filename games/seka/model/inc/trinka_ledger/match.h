#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <database/kinds.h>
#include <database/model_objects.h>
#include <game_kit/record.h>
#include <game_kit/seat_turn.h>
#include <globals/date_time.h>
#include <protocol/serializer.h>
#include <trinka_ledger/step.h>

namespace seka::trinka_ledger {

// The fields of a match seat with their defaults, on "seka_match_seat.xml", beside the
// bet limits and the pre-action check boxes the user interface shows for the seat. They
// stand apart from the record so that a copy or an assignment takes every one of them,
// and none of the record's properties.
struct match_seat_values : games::kit::bet_limits, games::kit::check_boxes {
    static constexpr char const* template_name = "seka_match_seat.xml";

    vantorin::database::player const* player = nullptr;  // not owned
    bool fold_activity = false;
    bool check_activity = false;
    bool discard_cards_activity = false;
    std::uint32_t step_time = 0;
    globals::date_time start_time;
    bool is_folded = false;
    std::uint32_t sit_out_state = 0;
    double rake_amount = 0.0;
    double bet = 0.0;
    double win = 0.0;

    // The 24 properties, in their order.
    void register_fields(protocol::serializer& record);
};

// The seka game model's record of the hand in play at one table: blinds, current bet and
// raise, the steps received for the table, and one seat per table seat with its player,
// action state, bet limits, turn times, check boxes and money. The server fills the values
// through the properties; the match computes only the turn order and player states.
//
// Owned by its table. It joins "e_seka_step" of its table at construction and leaves
// exactly that join when it goes; a refused join is logged, never thrown, as the creation
// handlers that build it let nothing escape. One thread, no lock.
class match : public vantorin::database::match {
public:
    class seat;

    // The owner is the table; the match copies the table's seats as they stand.
    match(vantorin::database::object* owner, unsigned id, std::string const& mode);
    ~match() override;

    void register_properties();
    void join_to_events();
    void leave_from_events();
    void fill_seats();

    // The listener of "e_seka_step": keeps a copy of every step of the table.
    void step(trinka_ledger::step const& received);

    static std::string get_type_name();

    std::uint32_t get_small_blind() const { return m_small_blind; }
    void set_small_blind(std::uint32_t blind) { m_small_blind = blind; }
    std::uint32_t get_big_blind() const { return m_big_blind; }
    void set_big_blind(std::uint32_t blind) { m_big_blind = blind; }
    double get_current_bet() const { return m_current_bet; }
    void set_current_bet(double bet) { m_current_bet = bet; }
    double get_raise() const { return m_raise; }
    void set_raise(double raise) { m_raise = raise; }
    std::uint32_t get_last_player() const { return m_last_player; }
    void set_last_player(std::uint32_t player) { m_last_player = player; }
    std::uint32_t get_raund_count() const { return m_raund_count; }
    void set_raund_count(std::uint32_t count) { m_raund_count = count; }
    std::uint32_t get_first_player() const { return m_first_player; }
    void set_first_player(std::uint32_t player) { m_first_player = player; }
    std::uint32_t get_tournament_tour() const { return m_tournament_tour; }
    // The first tour that is not 0 holds for the life of the match.
    void set_tournament_tour(std::uint32_t tour);
    bool are_cards_shown() const { return m_cards_shown; }

    std::vector<seat>* get_seats() { return &m_seats; }
    std::vector<seat> const* get_seats() const { return &m_seats; }
    std::vector<trinka_ledger::step>* get_steps() { return &m_steps; }
    std::vector<trinka_ledger::step> const* get_steps() const { return &m_steps; }

    // Per-seat accessors, seats counted from 1. Seat 0 records two call-trace entries and
    // a seat above the seats one; then a getter answers the default, a setter changes
    // nothing.
    seat get_seat(unsigned seat_number) const;
    bool get_fold_activity(unsigned seat_number) const;
    void set_fold_activity(unsigned seat_number, bool activity);
    bool get_check_activity(unsigned seat_number) const;
    void set_check_activity(unsigned seat_number, bool activity);
    bool get_discard_cards_activity(unsigned seat_number) const;
    void set_discard_cards_activity(unsigned seat_number, bool activity);
    double get_call(unsigned seat_number) const;
    void set_call(unsigned seat_number, double amount);
    double get_min_bet(unsigned seat_number) const;
    void set_min_bet(unsigned seat_number, double amount);
    double get_max_bet(unsigned seat_number) const;
    void set_max_bet(unsigned seat_number, double amount);
    double get_min_raise(unsigned seat_number) const;
    void set_min_raise(unsigned seat_number, double amount);
    double get_max_raise(unsigned seat_number) const;
    void set_max_raise(unsigned seat_number, double amount);
    globals::date_time const& get_start_time(unsigned seat_number) const;
    void set_start_time(unsigned seat_number, globals::date_time const& time);
    std::uint32_t get_step_time(unsigned seat_number) const;
    void set_step_time(unsigned seat_number, std::uint32_t time);
    double get_rake_amount(unsigned seat_number) const;
    void set_rake_amount(unsigned seat_number, double amount);
    void add_rake_amount(unsigned seat_number, double amount);
    double get_bet(unsigned seat_number) const;
    void set_bet(unsigned seat_number, double amount);
    void add_bet(unsigned seat_number, double amount);
    double get_win(unsigned seat_number) const;
    void set_win(unsigned seat_number, double amount);
    void add_win(unsigned seat_number, double amount);
    bool get_fold_check_box_visibility(unsigned seat_number) const;
    void set_fold_check_box_visibility(unsigned seat_number, bool visible);
    bool get_fold_check_check_box_visibility(unsigned seat_number) const;
    void set_fold_check_check_box_visibility(unsigned seat_number, bool visible);
    bool get_check_check_box_visibility(unsigned seat_number) const;
    void set_check_check_box_visibility(unsigned seat_number, bool visible);
    bool get_discard_cards_check_box_visibility(unsigned seat_number) const;
    void set_discard_cards_check_box_visibility(unsigned seat_number, bool visible);
    bool get_call_any_check_check_box_visibility(unsigned seat_number) const;
    void set_call_any_check_check_box_visibility(unsigned seat_number, bool visible);
    double get_call_bet_check_box_value(unsigned seat_number) const;
    void set_call_bet_check_box_value(unsigned seat_number, double amount);
    bool get_call_any_check_box_visibility(unsigned seat_number) const;
    void set_call_any_check_box_visibility(unsigned seat_number, bool visible);
    bool get_wait_for_big_blind_check_box_visibility(unsigned seat_number) const;
    void set_wait_for_big_blind_check_box_visibility(unsigned seat_number, bool visible);
    // Hides the seven check boxes and clears the call-bet amount; nothing else changes.
    void hide_check_boxes(unsigned seat_number);

    // Turn order and player states. Seated: the seat holds a player; all-in: the table
    // seat's balance is 0. The walk filters: 0 seated and not folded, 1 seated and not
    // all-in, 2 neither folded nor all-in, any other value every seated player. A walk
    // tests the position itself last and answers 0 when no seat qualifies.
    unsigned get_next_player(unsigned position, int filter) const override;
    unsigned get_previous_player(unsigned position, int filter) const override;
    // Like get_next_player with its own filters (3: seated and not sitting out); a seat
    // that is sitting out answers as well, seated or not.
    unsigned get_next_sit_out_player(unsigned position, int filter) const;
    bool is_in_match(vantorin::database::player const* player) const override;
    unsigned get_position(vantorin::database::player const* player) const override;
    bool is_folded(unsigned seat_number) const;
    void set_folded(unsigned seat_number, bool folded);
    std::uint32_t get_sit_out_state(unsigned seat_number) const;
    void set_sit_out_state(unsigned seat_number, std::uint32_t state);
    // Never throws: a seat the table does not hold, or no table, answers false after
    // its entries.
    bool is_all_in(unsigned seat_number) const;
    // Cards are shown and at most one player can still act.
    bool is_all_in_hand() const;
    bool are_there_winners() const;
    // Exactly two seated players, folded and sitting out ones included.
    bool is_heads_up() const;
    unsigned get_number_of_players() const;
    bool is_active(unsigned seat_number) const;
    // Clears the action state: activities, bet limits, start time and check boxes.
    void reset_seat_state(unsigned seat_number);

private:
    vantorin::database::table* table_of_owner(char const* function) const;
    seat* seat_at(unsigned seat_number, char const* function);
    seat const* seat_at(unsigned seat_number, char const* function) const;
    template <typename T, typename Holder>
    T read(unsigned seat_number, T Holder::*field, char const* function) const;
    template <typename T, typename Holder>
    void write(unsigned seat_number, T Holder::*field, T value, char const* function);
    void add(unsigned seat_number, double match_seat_values::*field, double amount,
             char const* function);
    bool is_seated(unsigned seat_number) const;
    bool passes_walk_filter(unsigned seat_number, int filter) const;
    bool passes_sit_out_filter(unsigned seat_number, int filter) const;

    std::vector<seat> m_seats;
    std::uint32_t m_small_blind = 0;
    std::uint32_t m_big_blind = 0;
    double m_current_bet = 0.0;
    double m_raise = 0.0;
    std::uint32_t m_last_player = 0;
    std::uint32_t m_raund_count = 0;
    std::uint32_t m_first_player = 0;
    std::vector<trinka_ledger::step> m_steps;
    std::uint32_t m_tournament_tour = 0;
    bool m_cards_shown = false;
    // The table whose steps the match joined; null when it joined nothing.
    vantorin::database::table const* m_joined_table = nullptr;
};

// One seat of the match. A record: every seat, a copy included, registers its 24
// properties over its own fields; an assignment copies the fields and keeps the target's
// properties. The seat never owns its player.
class match::seat : public games::kit::record<match_seat_values> {};

}  // namespace seka::trinka_ledger
