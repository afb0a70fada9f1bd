/*
 * Resets and registers two groups of fields for a turn: the betting amounts and the check boxes.
 * Each reset touches the same fields that the matching register function hands to the serializer,
 * so a field added to a group belongs in both of its functions. Registration pairs a literal name
 * with the field's address, so the serializer gets the caller's own object, not a copy.
 */
#include <game_kit/seat_turn.h>

namespace games::kit {

void bet_limits::clear_limits() {
    call = 0.0;
    min_bet = 0.0;
    max_bet = 0.0;
    min_raise = 0.0;
    max_raise = 0.0;
}

// The names are literals, so renaming a member leaves the name in the record as it was.
void register_bet_limits(protocol::serializer& record, bet_limits& limits) {
    record.add_property("call", &limits.call);
    record.add_property("min_bet", &limits.min_bet);
    record.add_property("max_bet", &limits.max_bet);
    record.add_property("min_raise", &limits.min_raise);
    record.add_property("max_raise", &limits.max_raise);
}

// The call amount is a number among flags and goes back to zero with them.
void check_boxes::hide_check_boxes() {
    call_bet_check_box_value = 0.0;
    fold_check_box_visibility = false;
    fold_check_check_box_visibility = false;
    check_check_box_visibility = false;
    discard_cards_check_box_visibility = false;
    call_any_check_check_box_visibility = false;
    call_any_check_box_visibility = false;
    wait_for_big_blind_check_box_visibility = false;
}

void register_check_boxes(protocol::serializer& record, check_boxes& boxes) {
    record.add_property("fold_check_box_visibility", &boxes.fold_check_box_visibility);
    record.add_property("fold_check_check_box_visibility", &boxes.fold_check_check_box_visibility);
    record.add_property("check_check_box_visibility", &boxes.check_check_box_visibility);
    record.add_property("discard_cards_check_box_visibility",
                        &boxes.discard_cards_check_box_visibility);
    record.add_property("call_any_check_check_box_visibility",
                        &boxes.call_any_check_check_box_visibility);
    record.add_property("call_bet_check_box_value", &boxes.call_bet_check_box_value);
    record.add_property("call_any_check_box_visibility", &boxes.call_any_check_box_visibility);
    record.add_property("wait_for_big_blind_check_box_visibility",
                        &boxes.wait_for_big_blind_check_box_visibility);
}

}  // namespace games::kit
