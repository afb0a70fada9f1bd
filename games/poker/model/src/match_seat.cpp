/*
 * Tells the serializer which fields make up the insurance record and the seat record, giving each
 * a property name and the address of the member. The bet limits and check boxes of a seat are
 * registered by shared kit helpers.
 */
#include <holdem_ledger/match.h>

#include <database/finder.h>

// The two records of a poker match: its seat and its insurance.
namespace poker::holdem_ledger {

void insurance_values::register_fields(protocol::serializer& record) {
    record.add_property("cash_out_time", &cash_out_time);
}

// A field added to the seat is not registered until it gets a line here or in one of the kit
// helpers.
void match_seat_values::register_fields(protocol::serializer& record) {
    record.add_property("player", &player, false);
    record.add_property("fold_activity", &fold_activity);
    record.add_property("check_activity", &check_activity);
    record.add_property("discard_cards_activity", &discard_cards_activity);
    record.add_property("cash_out_activity", &cash_out_activity);
    record.add_property("balance", &balance);
    // The calls run in sequence, so the kit's bet limits are registered between balance and
    // step_time.
    games::kit::register_bet_limits(record, *this);
    record.add_property("step_time", &step_time);
    record.add_property("reserve_time", &reserve_time);
    record.add_property("start_time", &start_time);
    record.add_property("deck_cut_position", &deck_cut_position);
    record.add_property("is_folded", &is_folded);
    record.add_property("sit_out_state", &sit_out_state);
    record.add_property("is_cashed_out", &is_cashed_out);
    record.add_property("is_fold_and_watch", &is_fold_and_watch);
    record.add_property("is_run_it_twice", &is_run_it_twice);
    // Likewise, the check-box fields come between is_run_it_twice and rake_amount.
    games::kit::register_check_boxes(record, *this);
    record.add_property("rake_amount", &rake_amount);
    record.add_property("cash_out_rake_amount", &cash_out_rake_amount);
    record.add_property("bet", &bet);
    record.add_property("win", &win);
    record.add_property("cash_out_amount", &cash_out_amount);
    record.add_property("win_percent", &win_percent);
    record.add_property("is_fake", &is_fake);
}

}  // namespace poker::holdem_ledger
