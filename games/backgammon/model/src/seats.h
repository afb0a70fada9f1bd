#pragma once

#include <vector>

#include <game_kit/trace.h>

// Per-seat access of the match and the game, whose seats are numbered from 1.
namespace backgammon::tavla_ledger::detail {

// The seat of that number, or null for a number outside the seats: seat 0 records an entry
// for itself and one for the range, a number past the seats one (under the file and the
// caller's function).
template <typename Seats>
auto seat_numbered(Seats& seats, unsigned seat_number, char const* file, char const* function)
    -> decltype(seats.data()) {
    if (seat_number == 0) {
        games::kit::trace_entry(__LINE__, file, function);
    }
    if (seat_number == 0 || seat_number > seats.size()) {
        games::kit::trace_entry(__LINE__, file, function);
        return nullptr;
    }
    return &seats[seat_number - 1];
}

// One field of a seat found, the field's zero value for none.
template <typename Seat, typename Field>
Field read_field(Seat const* found, Field Seat::*field) {
    return found != nullptr ? found->*field : Field{};
}

// Writes one field of a seat found, nothing for none.
template <typename Seat, typename Field>
void write_field(Seat* found, Field Seat::*field, Field const& value) {
    if (found != nullptr) {
        found->*field = value;
    }
}

}  // namespace backgammon::tavla_ledger::detail
