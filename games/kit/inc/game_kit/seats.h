#pragma once

#include <cstddef>
#include <cstdint>

#include <game_kit/trace.h>

// The seats of a match, game or board, and the other lists the models number from 1 (the
// pots), looked up and walked over without ever leaving the list.
namespace games::kit {

// Element `number` - 1 of the list, or null. Number 0 records two call-trace entries at
// `where` (a zero number, then one beyond the list), a number beyond the list one.
template <typename List>
auto numbered(List& list, std::uint64_t number, trace_point const& where) -> decltype(list.data()) {
    if (number == 0) {
        trace_entry(where);
    }
    if (number == 0 || number > list.size()) {
        trace_entry(where);
        return nullptr;
    }
    return &list[number - 1];
}

// Element `number` - 1, or null, without an entry: for operations whose callers pass only
// numbers within the list.
template <typename List>
auto numbered_quietly(List& list, std::uint64_t number) -> decltype(list.data()) {
    return number == 0 || number > list.size() ? nullptr : &list[number - 1];
}

// One field of a seat found, the field's zero value for none.
template <typename Seat, typename Holder, typename Field>
Field field_of(Seat const* found, Field Holder::*field) {
    return found != nullptr ? found->*field : Field{};
}

// Writes one field of a seat found; nothing for none.
template <typename Seat, typename Holder, typename Field>
void set_field(Seat* found, Field Holder::*field, Field const& value) {
    if (found != nullptr) {
        found->*field = value;
    }
}

// Adds to one field of a seat found; nothing for none.
template <typename Seat, typename Holder, typename Field>
void add_to_field(Seat* found, Field Holder::*field, Field const& amount) {
    if (found != nullptr) {
        found->*field += amount;
    }
}

// The start of a walk: a position that names no seat (0, or past the `count` seats)
// records one entry at `where`; the walk still runs.
void check_position(unsigned position, std::size_t count, trace_point const& where);

// The first of the `count` seats, counted from 1, that passes `test`, going up from the
// seat after `position` and round to `position` itself; 0 when none does. A position of 0
// or past the seats starts at seat 1.
template <typename Test>
unsigned next_seat(unsigned position, unsigned count, Test const& test) {
    unsigned const start = position < count ? position + 1 : 1;
    for (unsigned offset = 0; offset < count; ++offset) {
        unsigned const candidate = (start - 1 + offset) % count + 1;
        if (test(candidate)) {
            return candidate;
        }
    }
    return 0;
}

// The same going down from the seat before `position`: positions 0, 1 and past the seats
// start at the last seat.
template <typename Test>
unsigned previous_seat(unsigned position, unsigned count, Test const& test) {
    unsigned const start = position <= 1 || position > count ? count : position - 1;
    for (unsigned offset = 0; offset < count; ++offset) {
        unsigned const candidate = (start - 1 + count - offset) % count + 1;
        if (test(candidate)) {
            return candidate;
        }
    }
    return 0;
}

}  // namespace games::kit
