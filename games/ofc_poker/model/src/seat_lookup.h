#pragma once

#include <vector>

#include <globals/stack_tracer.h>

namespace ofc_poker::pineapple_ledger::detail {

// The seat of a number counted from 1, or null: seat 0 records two call-trace
// entries (it is both 0 and no index of the list), a seat past the last one.
template <typename Seat>
Seat* seat_at(std::vector<Seat>& seats, unsigned seat_number, char const* file,
              char const* function) {
    if (seat_number == 0) {
        stack_tracer_utility::record_entry(__LINE__, file, function);
    }
    if (seat_number == 0 || seat_number > seats.size()) {
        stack_tracer_utility::record_entry(__LINE__, file, function);
        return nullptr;
    }
    return &seats[seat_number - 1];
}

template <typename Seat>
Seat const* seat_at(std::vector<Seat> const& seats, unsigned seat_number, char const* file,
                    char const* function) {
    return seat_at(const_cast<std::vector<Seat>&>(seats), seat_number, file, function);
}

}  // namespace ofc_poker::pineapple_ledger::detail
