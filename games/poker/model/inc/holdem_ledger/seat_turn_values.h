#pragma once

#include <globals/date_time.h>

namespace poker::holdem_ledger {

// What a seat may do in the current turn, as the server offers it: the four actions,
// the bet and raise limits, when the turn started, and the user's action check boxes
// with the call box's amount. The match's and the game's seat records both hold it.
struct seat_turn_values {
    bool fold_activity = false;
    bool check_activity = false;
    bool discard_cards_activity = false;
    bool cash_out_activity = false;
    double call = 0.0;
    double min_bet = 0.0;
    double max_bet = 0.0;
    double min_raise = 0.0;
    double max_raise = 0.0;
    globals::date_time start_time;
    bool fold_check_box_visibility = false;
    bool fold_check_check_box_visibility = false;
    bool check_check_box_visibility = false;
    bool discard_cards_check_box_visibility = false;
    bool call_any_check_check_box_visibility = false;
    double call_bet_check_box_value = 0.0;
    bool call_any_check_box_visibility = false;
    bool wait_for_big_blind_check_box_visibility = false;

    // The seven check boxes hidden and the call box's amount 0.
    void hide_check_boxes();
    // Every field back to its default, the start time reset.
    void clear_turn();
};

inline void seat_turn_values::hide_check_boxes() {
    call_bet_check_box_value = 0.0;
    fold_check_box_visibility = false;
    fold_check_check_box_visibility = false;
    check_check_box_visibility = false;
    discard_cards_check_box_visibility = false;
    call_any_check_check_box_visibility = false;
    call_any_check_box_visibility = false;
    wait_for_big_blind_check_box_visibility = false;
}

inline void seat_turn_values::clear_turn() {
    fold_activity = false;
    check_activity = false;
    discard_cards_activity = false;
    cash_out_activity = false;
    call = 0.0;
    min_bet = 0.0;
    max_bet = 0.0;
    min_raise = 0.0;
    max_raise = 0.0;
    start_time.reset();
    hide_check_boxes();
}

}  // namespace poker::holdem_ledger
