#pragma once

#include <game_kit/record.h>

namespace games::kit {

// Registers what a board seat of the card games holds beside its cards, after them:
// "bet", "is_free", "card_state" and "number_of_cards", the last through the seat's own
// get_number_of_cards and set_number_of_cards (how a count is packed is the game's).
template <typename Seat>
void add_board_seat_fields(protocol::serializer& record, Seat* seat) {
    record.add_property("bet", &seat->bet);
    record.add_property("is_free", &seat->is_free);
    record.add_property("card_state", &seat->card_state);
    add_method_property(record, "number_of_cards", seat, &Seat::get_number_of_cards,
                        &Seat::set_number_of_cards);
}

}  // namespace games::kit
