#include <holdem_ledger/match.h>

#include <database/finder.h>
#include <database/settings.h>

// The two records of a poker match: its seat and its insurance.
namespace poker::holdem_ledger {

namespace {

std::string seat_template() {
    return vantorin::database::xml_path + "/poker_match_seat.xml";
}

std::string insurance_template() {
    return vantorin::database::xml_path + "/poker_insurance.xml";
}

}  // namespace

poker_insurance::poker_insurance()
    : protocol::serializer(insurance_template()),
      cash_out_time(vantorin::database::insurance_cash_out_decision_time) {
    register_properties();
}

poker_insurance::poker_insurance(poker_insurance const& other)
    : protocol::serializer(insurance_template()), cash_out_time(other.cash_out_time) {
    register_properties();
}

poker_insurance& poker_insurance::operator=(poker_insurance const& other) {
    protocol::serializer::operator=(other);
    cash_out_time = other.cash_out_time;
    return *this;
}

poker_insurance::~poker_insurance() = default;

void poker_insurance::register_properties() {
    add_property("cash_out_time", &cash_out_time);
}

match::seat::seat() : protocol::serializer(seat_template()) {
    register_properties();
}

// The base is built anew, not copied: the copy's properties are its own.
match::seat::seat(seat const& other)
    : protocol::serializer(seat_template()), match_seat_values(other) {
    register_properties();
}

match::seat& match::seat::operator=(seat const& other) {
    protocol::serializer::operator=(other);
    match_seat_values::operator=(other);
    return *this;
}

match::seat::~seat() = default;

void match::seat::register_properties() {
    add_property("player", &player, false);
    add_property("fold_activity", &fold_activity);
    add_property("check_activity", &check_activity);
    add_property("discard_cards_activity", &discard_cards_activity);
    add_property("cash_out_activity", &cash_out_activity);
    add_property("balance", &balance);
    add_property("call", &call);
    add_property("min_bet", &min_bet);
    add_property("max_bet", &max_bet);
    add_property("min_raise", &min_raise);
    add_property("max_raise", &max_raise);
    add_property("step_time", &step_time);
    add_property("reserve_time", &reserve_time);
    add_property("start_time", &start_time);
    add_property("deck_cut_position", &deck_cut_position);
    add_property("is_folded", &is_folded);
    add_property("sit_out_state", &sit_out_state);
    add_property("is_cashed_out", &is_cashed_out);
    add_property("is_fold_and_watch", &is_fold_and_watch);
    add_property("is_run_it_twice", &is_run_it_twice);
    add_property("fold_check_box_visibility", &fold_check_box_visibility);
    add_property("fold_check_check_box_visibility", &fold_check_check_box_visibility);
    add_property("check_check_box_visibility", &check_check_box_visibility);
    add_property("discard_cards_check_box_visibility", &discard_cards_check_box_visibility);
    add_property("call_any_check_check_box_visibility", &call_any_check_check_box_visibility);
    add_property("call_bet_check_box_value", &call_bet_check_box_value);
    add_property("call_any_check_box_visibility", &call_any_check_box_visibility);
    add_property("wait_for_big_blind_check_box_visibility",
                 &wait_for_big_blind_check_box_visibility);
    add_property("rake_amount", &rake_amount);
    add_property("cash_out_rake_amount", &cash_out_rake_amount);
    add_property("bet", &bet);
    add_property("win", &win);
    add_property("cash_out_amount", &cash_out_amount);
    add_property("win_percent", &win_percent);
    add_property("is_fake", &is_fake);
}

}  // namespace poker::holdem_ledger
