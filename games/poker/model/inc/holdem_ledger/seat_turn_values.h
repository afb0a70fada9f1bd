#pragma once

#include <game_kit/seat_turn.h>
#include <globals/date_time.h>

namespace poker::holdem_ledger {

// What a seat may do in the current turn, as the server offers it: the four actions,
// the bet and raise limits, when the turn started, and the user's action check boxes
// with the call box's amount. The match's and the game's seat records both hold it.
// The bet limits (call, min_bet, max_bet, min_raise, max_raise) and the check boxes with
// the call box's amount (hide_check_boxes()) come from the kit.
struct seat_turn_values : games::kit::bet_limits, games::kit::check_boxes {
    bool fold_activity = false;
    bool check_activity = false;
    bool discard_cards_activity = false;
    bool cash_out_activity = false;
    globals::date_time start_time;

    // Every field back to its default, the start time reset.
    void clear_turn();
};

inline void seat_turn_values::clear_turn() {
    fold_activity = false;
    check_activity = false;
    discard_cards_activity = false;
    cash_out_activity = false;
    clear_limits();
    start_time.reset();
    hide_check_boxes();
}

}  // namespace poker::holdem_ledger
