/*
 * Checks finding a seat by its number, reading and changing a field through a pointer that may be
 * null, and walking round the table to the next seat that passes a test. Look-ups and position
 * checks are also judged by the trace entries they leave, which the tests take out after each case
 * so that the next count starts from nothing. The walks work on bare numbers and a predicate, with
 * 0 as the answer when no seat passes.
 */
#include <game_kit/seats.h>

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <test_support/records_traces.h>

namespace {

using games::kit::add_to_field;
using games::kit::check_position;
using games::kit::field_of;
using games::kit::next_seat;
using games::kit::numbered;
using games::kit::numbered_quietly;
using games::kit::previous_seat;
using games::kit::set_field;
using games::kit::trace_point;

struct seat_values {
    double bet = 0.0;
    unsigned score = 0;
};

// The fields lie partly in a base, so the tests pair a pointer to seat with a member pointer of
// seat_values.
struct seat : seat_values {
    bool is_free = true;
};

// A look-up given this point leaves entries that read "match get_bet 41".
trace_point const bet_lookup{41, "match", "get_bet"};

class Seats : public test_support::RecordsTraces {};

}  // namespace

// Seats count from 1: seat 0 is both a zero number and no index of the list, a seat past
// the last one only the latter; a seat of the list is found without an entry.
TEST_F(Seats, ANumberOutsideTheListFindsNothingAfterItsEntries) {
    struct number_case {
        char const* name;
        unsigned number;
        int found_index;
        // Index into the list, one less than the seat number; -1 means a null result.
        std::size_t entries;
    };
    number_case const cases[] = {
        {"seat 0", 0, -1, 2},
        {"the first seat", 1, 0, 0},
        {"the last seat", 3, 2, 0},
        {"one past the last", 4, -1, 1},
        {"the largest number", 4294967295u, -1, 1},
    };
    std::vector<seat> seats(3);
    std::vector<seat> const& read_only = seats;
    for (number_case const& c : cases) {
        SCOPED_TRACE(c.name);
        seat* const found = numbered(seats, c.number, bet_lookup);
        seat const* const read = numbered(read_only, c.number, bet_lookup);
        seat* const quiet = numbered_quietly(seats, c.number);
        seat* const expected = c.found_index < 0 ? nullptr : &seats[c.found_index];
        EXPECT_EQ(found, expected);
        EXPECT_EQ(read, expected);
        EXPECT_EQ(quiet, expected);
        // The finding look-up twice, the quiet one never.
        std::vector<std::string> const entries = take_located_entries();
        // Seat 0 leaves 2 entries in each of the two traced look-ups, so 4 equal lines are
        // expected; seat 1 expects an empty list.
        EXPECT_EQ(entries, std::vector<std::string>(2 * c.entries, "match get_bet 41"));
    }
    std::vector<seat> none;
    // In an empty list seat 1 is already past the end, which leaves one entry.
    EXPECT_EQ(numbered(none, 1, bet_lookup), nullptr);
    EXPECT_EQ(take_entries().size(), 1u);
}

TEST(SeatFields, ReadWriteAndAddOnlyASeatFound) {
    seat found;
    found.bet = 2.5;
    EXPECT_EQ(field_of(&found, &seat_values::bet), 2.5);
    // The cast gives the template a seat type to deduce, which a bare nullptr would not. A null
    // seat reads as the field type's zero value.
    EXPECT_EQ(field_of(static_cast<seat const*>(nullptr), &seat_values::bet), 0.0);
    EXPECT_EQ(field_of(static_cast<seat const*>(nullptr), &seat::is_free), false);

    set_field(&found, &seat_values::score, 7u);
    add_to_field(&found, &seat_values::bet, 1.5);
    EXPECT_EQ(found.score, 7u);
    EXPECT_EQ(found.bet, 4.0);
    // On a null seat both calls must simply return; there is no field to compare afterwards.
    set_field(static_cast<seat*>(nullptr), &seat_values::score, 7u);
    add_to_field(static_cast<seat*>(nullptr), &seat_values::bet, 1.5);
}

TEST_F(Seats, AWalkFromNoSeatRecordsOneEntry) {
    struct position_case {
        unsigned position;
        std::size_t count;
        std::size_t entries;
    };
    // Position 0 leaves one entry here, where looking up seat 0 leaves two. With a count of 0 even
    // position 1 is outside.
    position_case const cases[] = {
        {0, 4, 1}, {1, 4, 0}, {4, 4, 0}, {5, 4, 1}, {0, 0, 1}, {1, 0, 1},
    };
    for (position_case const& c : cases) {
        SCOPED_TRACE(::testing::Message() << "position " << c.position << " of " << c.count);
        check_position(c.position, c.count, bet_lookup);
        EXPECT_EQ(take_entries().size(), c.entries);
    }
}

// Four seats, 2 and 4 taken; worked round the table by hand.
TEST(SeatWalk, GoesRoundFromTheNeighbourAndTestsThePositionLast) {
    std::set<unsigned> const taken = {2, 4};
    auto const is_taken = [&taken](unsigned candidate) { return taken.count(candidate) != 0; };
    struct walk_case {
        unsigned position;
        unsigned next;
        unsigned previous;
    };
    walk_case const cases[] = {
        // 0 starts the walk up at seat 1 and the walk down at the last seat.
        {0, 2, 4},
        {1, 2, 4},
        {2, 4, 4},
        {3, 4, 2},
        {4, 2, 2},
        // Past the seats: as 0 going up, at the last seat going down.
        {5, 2, 4},
        {4294967295u, 2, 4},
    };
    for (walk_case const& c : cases) {
        SCOPED_TRACE(::testing::Message() << "from " << c.position);
        // From 4 the walk up wraps to 1, which is free, and stops at 2; the walk down from 2
        // passes 1 and wraps to 4.
        EXPECT_EQ(next_seat(c.position, 4, is_taken), c.next);
        EXPECT_EQ(previous_seat(c.position, 4, is_taken), c.previous);
    }

    auto const only_three = [](unsigned candidate) { return candidate == 3; };
    // The start is tested last, after 4, 1 and 2, so a lone match at the start is still found.
    EXPECT_EQ(next_seat(3, 4, only_three), 3u);
    EXPECT_EQ(previous_seat(3, 4, only_three), 3u);
    auto const nobody = [](unsigned) { return false; };
    EXPECT_EQ(next_seat(1, 4, nobody), 0u);
    EXPECT_EQ(previous_seat(1, 4, nobody), 0u);
    // With no seats there is nothing to test, and the result is the same 0 as for no match.
    EXPECT_EQ(next_seat(0, 0, is_taken), 0u);
    EXPECT_EQ(previous_seat(0, 0, is_taken), 0u);
}

// Each seat is tested once, in the order of the walk.
TEST(SeatWalk, TestsEachSeatOnceInTheOrderOfTheWalk) {
    std::vector<unsigned> up;
    // Refusing each candidate keeps the walk going for the full round, so the list shows its whole
    // order.
    next_seat(2, 4, [&up](unsigned candidate) {
        up.push_back(candidate);
        return false;
    });
    EXPECT_EQ(up, (std::vector<unsigned>{3, 4, 1, 2}));
    std::vector<unsigned> down;
    previous_seat(2, 4, [&down](unsigned candidate) {
        down.push_back(candidate);
        return false;
    });
    EXPECT_EQ(down, (std::vector<unsigned>{1, 4, 3, 2}));
}
