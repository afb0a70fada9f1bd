#pragma once

#include <protocol/serializer.h>

// What the poker-like games offer a seat in its turn, as the server sends it: the bet
// limits, and the pre-action check boxes the user interface shows with the call box's
// amount. A game's seat fields hold both beside its own.
namespace games::kit {

struct bet_limits {
    double call = 0.0;
    double min_bet = 0.0;
    double max_bet = 0.0;
    double min_raise = 0.0;
    double max_raise = 0.0;

    // Every limit back to 0.
    void clear_limits();
};

// "call", "min_bet", "max_bet", "min_raise" and "max_raise", in this order.
void register_bet_limits(protocol::serializer& record, bet_limits& limits);

struct check_boxes {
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
};

// The eight fields under their own names, in the order they are declared.
void register_check_boxes(protocol::serializer& record, check_boxes& boxes);

}  // namespace games::kit
