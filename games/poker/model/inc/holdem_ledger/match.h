#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <database/kinds.h>
#include <database/model_objects.h>
#include <database/settings.h>
#include <game_kit/event_joins.h>
#include <game_kit/record.h>
#include <globals/date_time.h>
#include <holdem_ledger/seat_turn_values.h>
#include <holdem_ledger/step.h>
#include <protocol/serializer.h>

namespace poker::holdem_ledger {

// The field of the insurance record, on "poker_insurance.xml": the time a player has to
// decide on a cash-out, "cash_out_time". It starts from the framework's insurance decision
// time.
struct insurance_values {
    static constexpr char const* template_name = "poker_insurance.xml";

    std::uint32_t cash_out_time = vantorin::database::insurance_cash_out_decision_time;

    void register_fields(protocol::serializer& record);
};

// The insurance record of a poker match. A record: every insurance, a copy included,
// registers "cash_out_time" over its own field.
class poker_insurance : public games::kit::record<insurance_values> {
public:
    static double get_tie_value() { return -2.0; }
};

// The fields of a poker match's seat with their defaults, beside those of the turn, on
// "poker_match_seat.xml"; is_individual_folded is no property. They stand apart from the
// record so that a copy or an assignment takes every one of them and none of the record's
// properties.
struct match_seat_values : seat_turn_values {
    static constexpr char const* template_name = "poker_match_seat.xml";

    vantorin::database::player const* player = nullptr;  // not owned; null: empty seat
    double balance = 0.0;
    std::uint32_t step_time = 0;
    std::uint32_t reserve_time = 0;
    std::uint32_t deck_cut_position = 0;
    bool is_folded = false;
    std::uint32_t sit_out_state = 0;  // 1: sitting out
    std::uint32_t is_cashed_out = 0;  // the cash-out state; 3: cashed out
    std::uint32_t is_fold_and_watch = 0;
    bool is_run_it_twice = false;
    double rake_amount = 0.0;
    double cash_out_rake_amount = 0.0;
    double bet = 0.0;
    double win = 0.0;
    double cash_out_amount = 0.0;
    double win_percent = -1.0;  // the player's winning odds in percent; -1: none sent
    std::uint32_t is_fake = 0;
    bool is_individual_folded = false;

    void register_fields(protocol::serializer& record);
};

// The poker match (one hand) of a table: per-seat state, blinds, the acting player, call
// and raise, the round count, every step received and the insurance record. The director
// builds it for a poker table, which owns and frees it.
//
// It follows its table by events, joined at priority 2 in the constructor: "e_game_create"
// (filtered on itself), "e_poker_step", "e_poker_run_it_twice" and
// "e_poker_individual_step" (filtered on the table). It remembers the joins it made and
// its destructor leaves exactly those; a refused join is recorded and logged at critical
// and the others stand, so the constructor never throws.
//
// Seats count from 1. Per-seat operations never leave the seat list: outside it they give
// false, 0, a default date-time or a default record and change nothing.
class match : public vantorin::database::match {
public:
    // One seat of the match. A record: every seat, a copy included, registers its
    // properties over its own fields.
    class seat : public games::kit::record<match_seat_values> {};

    // The owner is the table.
    match(vantorin::database::object* owner, unsigned int id, std::string const& mode);
    ~match() override;

    static std::string get_type_name();

    void register_properties();
    void join_to_events();
    void leave_from_events();
    // One seat per table seat; the seats to be in the match take the table seat's
    // player, balance and reserve time when it is ready to play.
    void fill_seats();

    // Event handlers.
    void create_game_if_needed(unsigned int id, std::string const& name);
    // Keeps a copy of every step; show cards set the all-in hand flag, a win clears it.
    void step(holdem_ledger::step const& received);
    // Stores a seated player's answer; throws globals::exception for a player who does
    // not sit at the table.
    void run_it_twice(vantorin::database::player const* player, bool value);
    // An individual fold marks the player's seat; other types change nothing.
    void individual_step(vantorin::database::player const* player,
                         holdem_ledger::step const& received);

    // Match-wide values.
    std::uint32_t get_small_blind() const;
    void set_small_blind(std::uint32_t seat_number);
    std::uint32_t get_big_blind() const;
    void set_big_blind(std::uint32_t seat_number);
    std::uint32_t get_current_player() const;
    void set_current_player(std::uint32_t seat_number);
    std::uint32_t get_run_it_twice_approval() const;
    void set_run_it_twice_approval(std::uint32_t approval);
    double get_current_bet() const;
    void set_current_bet(double bet);
    double get_raise() const;
    void set_raise(double raise);
    std::uint32_t get_last_player() const;
    void set_last_player(std::uint32_t seat_number);
    std::uint32_t get_raund_count() const;
    void set_raund_count(std::uint32_t count);
    std::uint32_t get_tournament_tour() const;
    // Kept once set: only a match whose tour is still 0 stores it.
    void set_tournament_tour(std::uint32_t tour);
    bool get_trn_knokout_sp_call_done() const;
    void set_trn_knokout_sp_call_done(bool is_done);
    std::uint32_t get_first_player() const;
    void set_first_player(std::uint32_t seat_number);
    poker_insurance& insurance() { return m_insurance; }
    poker_insurance const& insurance() const { return m_insurance; }

    std::vector<seat>& get_seats() { return m_seats; }
    std::vector<seat> const& get_seats() const { return m_seats; }
    std::vector<holdem_ledger::step>& get_steps() { return m_steps; }
    std::vector<holdem_ledger::step> const& get_steps() const { return m_steps; }
    // The collection properties' getters.
    std::vector<seat>* get_seats_pointer() { return &m_seats; }
    std::vector<holdem_ledger::step>* get_steps_pointer() { return &m_steps; }

    // Seat queries of the base. A null player is searched for as an empty seat.
    bool is_in_match(vantorin::database::player const* player) const override;
    unsigned get_position(vantorin::database::player const* player) const override;
    double get_balance(unsigned seat_number) const override;
    void set_balance(unsigned seat_number, double balance);

    // Turn order: the next or previous seated seat after the position passing the filter
    // (0 not folded, 1 not all-in, 2 neither, 4 neither folded nor cashed out - for next
    // only -, any other none); 0 when none does.
    unsigned get_next_player(unsigned position, int filter) const override;
    unsigned get_previous_player(unsigned position, int filter) const override;
    bool is_all_in(unsigned seat_number) const;
    bool is_cashed_out(unsigned seat_number) const;
    bool is_all_in_hand() const;

    // Per-seat state.
    bool get_fold_activity(unsigned seat_number) const;
    void set_fold_activity(unsigned seat_number, bool value);
    bool get_fold_activity_with_individual_fold(unsigned seat_number) const;
    bool is_folded(unsigned seat_number) const;
    void set_folded(unsigned seat_number, bool value);
    bool get_check_activity(unsigned seat_number) const;
    void set_check_activity(unsigned seat_number, bool value);
    bool get_discard_cards_activity(unsigned seat_number) const;
    void set_discard_cards_activity(unsigned seat_number, bool value);
    bool get_cash_out_activity(unsigned seat_number) const;
    void set_cash_out_activity(unsigned seat_number, bool value);
    double get_call(unsigned seat_number) const;
    void set_call(unsigned seat_number, double value);
    double get_min_bet(unsigned seat_number) const;
    void set_min_bet(unsigned seat_number, double value);
    double get_max_bet(unsigned seat_number) const;
    void set_max_bet(unsigned seat_number, double value);
    double get_min_raise(unsigned seat_number) const;
    void set_min_raise(unsigned seat_number, double value);
    double get_max_raise(unsigned seat_number) const;
    void set_max_raise(unsigned seat_number, double value);
    globals::date_time const& get_start_time(unsigned seat_number) const;
    void set_start_time(unsigned seat_number, globals::date_time const& value);
    std::uint32_t get_reserve_time(unsigned seat_number) const;
    void set_reserve_time(unsigned seat_number, std::uint32_t value);
    std::uint32_t get_step_time(unsigned seat_number) const;
    void set_step_time(unsigned seat_number, std::uint32_t value);
    void seat_fake_update(unsigned seat_number, seat const& source);
    std::uint32_t get_fake(unsigned seat_number) const;
    void set_fake(unsigned seat_number, std::uint32_t value);
    std::uint32_t get_deck_cut_position(unsigned seat_number) const;
    void set_deck_cut_position(unsigned seat_number, std::uint32_t value);
    double get_rake_amount(unsigned seat_number) const;
    void set_rake_amount(unsigned seat_number, double value);
    void add_rake_amount(unsigned seat_number, double value);
    double get_bet(unsigned seat_number) const;
    void set_bet(unsigned seat_number, double value);
    void add_bet(unsigned seat_number, double value);
    double get_win(unsigned seat_number) const;
    void set_win(unsigned seat_number, double value);
    void add_win(unsigned seat_number, double value);
    double get_win_percent(unsigned seat_number) const;
    void set_win_percent(unsigned seat_number, double value);
    seat const& get_seat(unsigned seat_number) const;
    // Clears the activities, limits, start time, check boxes, the individual fold and
    // the winning odds.
    void reset_seat_state(unsigned seat_number);
    void reset_cash_out_amount_for_not_cashed_out_players();

    std::uint32_t get_sit_out_state(unsigned seat_number) const;
    void set_sit_out_state(unsigned seat_number, std::uint32_t value);
    std::uint32_t get_cashed_out_state(unsigned seat_number) const;
    // A state above 2 is recorded and stored all the same.
    void set_cashed_out_state(unsigned seat_number, std::uint32_t value);
    std::uint32_t get_is_fold_and_watch(unsigned seat_number) const;
    void set_is_fold_and_watch(unsigned seat_number, std::uint32_t value);
    bool is_run_it_twice(unsigned seat_number) const;
    void set_run_it_twice(unsigned seat_number, bool value);
    bool get_is_individual_folded(unsigned seat_number) const;
    void set_is_individual_folded(unsigned seat_number, bool value);

    bool get_fold_check_box_visibility(unsigned seat_number) const;
    void set_fold_check_box_visibility(unsigned seat_number, bool value);
    bool get_fold_check_check_box_visibility(unsigned seat_number) const;
    void set_fold_check_check_box_visibility(unsigned seat_number, bool value);
    bool get_check_check_box_visibility(unsigned seat_number) const;
    void set_check_check_box_visibility(unsigned seat_number, bool value);
    bool get_discard_cards_check_box_visibility(unsigned seat_number) const;
    void set_discard_cards_check_box_visibility(unsigned seat_number, bool value);
    bool get_call_any_check_check_box_visibility(unsigned seat_number) const;
    void set_call_any_check_check_box_visibility(unsigned seat_number, bool value);
    double get_call_bet_check_box_value(unsigned seat_number) const;
    void set_call_bet_check_box_value(unsigned seat_number, double value);
    bool get_call_any_check_box_visibility(unsigned seat_number) const;
    void set_call_any_check_box_visibility(unsigned seat_number, bool value);
    bool get_wait_for_big_blind_check_box_visibility(unsigned seat_number) const;
    void set_wait_for_big_blind_check_box_visibility(unsigned seat_number, bool value);
    // The seven check boxes hidden and the call amount 0.
    void hide_check_boxes(unsigned seat_number);

    // Questions of the user interface.
    unsigned get_number_of_players() const;
    bool is_heads_up() const;
    bool is_active(unsigned seat_number) const;
    bool can_do_straddle(unsigned seat_number) const;
    // 1 when two or three players are still in and all agreed, else 2; 2 at a
    // tournament table.
    void determine_run_it_twice_approval();
    bool is_approved_run_it_twice() const;
    unsigned get_next_all_in_player(unsigned position) const;
    unsigned get_next_sit_out_player(unsigned position, int filter) const;

    // Money rules.
    // A seat won more than its cash-out amount.
    bool are_there_winners() const;
    // A badugi hand in an even betting round.
    bool is_badugi_discard_cards_round() const;
    double get_total_rake_amount() const;
    // The rake and the amount of a cash-out of the seat's equity (a seat index from 0),
    // both rounded to cents; neither is written when the seat's share is below the fee,
    // or the table, its board, the seat or a total pot is missing.
    void calculate_cash_out_rake_and_amount(unsigned seat_index, double& rake, double& amount,
                                            double rake_percentage) const;

private:
    // One field of a seat record (or of its turn values) under the operation's scope
    // and the seat test.
    template <typename T, typename Holder>
    T read_seat(unsigned seat_number, T Holder::*field, int line, char const* function) const;
    template <typename T, typename Holder>
    void write_seat(unsigned seat_number, T Holder::*field, T value, int line,
                    char const* function);
    template <typename T, typename Holder>
    void add_to_seat(unsigned seat_number, T Holder::*field, T value, int line,
                     char const* function);
    // The seat record, or null after the seat test's entries.
    seat* checked_seat(unsigned seat_number, int line, char const* function);
    seat const* checked_seat(unsigned seat_number, int line, char const* function) const;
    // The owning table, or null after an entry.
    vantorin::database::table* owning_table(int line, char const* function) const;
    // The owner chain's entries of join_to_events and leave_from_events.
    void check_owner_chain(char const* function) const;
    bool passes_next_filter(unsigned seat_number, int filter) const;
    bool passes_previous_filter(unsigned seat_number, int filter) const;

    std::vector<seat> m_seats;
    std::uint32_t m_small_blind = 0;
    std::uint32_t m_big_blind = 0;
    std::uint32_t m_current_player = 0;
    std::uint32_t m_run_it_twice_approval = 0;  // 0 undetermined, 1 approved, 2 refused
    double m_call = 0.0;
    double m_raise = 0.0;
    std::uint32_t m_last_player = 0;
    std::uint32_t m_raund_count = 0;
    std::uint32_t m_first_player = 0;
    std::vector<holdem_ledger::step> m_steps;
    std::uint32_t m_tournament_tour = 0;
    bool m_cards_shown = false;
    bool m_trn_knockout_sp_call_done = false;
    poker_insurance m_insurance;
    games::kit::event_joins m_joins;
};

}  // namespace poker::holdem_ledger
