/*
 * Covers a step on its own: its type, acting seat, flat list of integers and list of cards. The
 * integers have two readings: a deal keeps its dealer in the first one, while a move packs four of
 * them per movement. The fixture collects call-trace entries, and take_entries hands them over and
 * empties the record. Tests therefore drain it before or after a call to see whether that call
 * took a path that records, such as a query that does not suit the step's type.
 */
#include <pineapple_ledger/step.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <globals/byte_array.h>
#include <test_support/captured_log.h>
#include <test_support/records_traces.h>

#include "steps.h"

using ofc_poker::pineapple_ledger::card;
using ofc_poker::pineapple_ledger::step;
using ofc_poker::pineapple_ledger::testing::step_of;

namespace {

using Step = test_support::RecordsTraces;

// Compares field by field and yields a plain bool, so a failed expectation does not show which
// field differed.
bool is_movement(step::movement const& moved, step::movement const& expected) {
    return moved.from_row == expected.from_row && moved.from_index == expected.from_index &&
           moved.to_row == expected.to_row && moved.to_index == expected.to_index;
}

}  // namespace

TEST_F(Step, ANewStepIsOfTypeNoneAndInvalid) {
    step const fresh;
    EXPECT_EQ(fresh.get_type(), step::none);
    EXPECT_EQ(fresh.get_step_type_as_integer(), 8);
    EXPECT_FALSE(fresh.is_valid());
    EXPECT_FALSE(fresh.is_done());
    EXPECT_TRUE(fresh.get_values()->empty());
    EXPECT_TRUE(fresh.get_cards()->empty());
}

// The movement count is the number of whole groups of four integers. An entry is recorded when the
// step is not a move, and another when integers are left over. Six values on a move give 6 / 4 = 1
// and one entry; a deal holding only its dealer gives 1 / 4 = 0 and both entries. The count is
// still returned in these cases.
TEST_F(Step, DealerAndMovementsReadTheValues) {
    struct values_case {
        char const* name;
        step::type type;
        std::vector<int> values;
        unsigned movements;
        std::vector<std::string> entries;
    };
    values_case const cases[] = {
        {"two movements", step::move, {1, 0, 2, 4, 0, 0, 3, 1}, 2, {}},
        {"six values", step::move, {1, 0, 2, 4, 0, 0}, 1, {"step get_number_of_movements"}},
        {"no values", step::move, {}, 0, {}},
        {"a deal is no move", step::deal, {3, 1, 2, 0}, 1, {"step get_number_of_movements"}},
        {"a deal with its dealer",
         step::deal,
         {3},
         0,
         {"step get_number_of_movements", "step get_number_of_movements"}},
    };
    for (values_case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops anything recorded earlier, so the comparison below sees this case alone.
        take_entries();
        step const read = step_of(c.type, 1, c.values);
        EXPECT_EQ(read.get_number_of_movements(), c.movements);
        EXPECT_EQ(take_entries(), c.entries);
    }

    // Four integers read as from row, from index, to row, to index. Movement 1 therefore starts at
    // the fifth value: 0, 0, 3, 1.
    step const two = step_of(step::move, 1, {1, 0, 2, 4, 0, 0, 3, 1});
    EXPECT_TRUE(is_movement(two.get_movement(0), {1, 0, 2, 4}));
    EXPECT_TRUE(is_movement(two.get_movement(1), {0, 0, 3, 1}));
    // Past the last movement: a movement no row accepts.
    EXPECT_TRUE(is_movement(two.get_movement(2), {-1, -1, -1, -1}));
    // Six values hold one whole movement. The two left over are not read as a partial second one,
    // so index 1 is already past the end.
    EXPECT_TRUE(
        is_movement(step_of(step::move, 1, {1, 0, 2, 4, 0, 0}).get_movement(1), {-1, -1, -1, -1}));

    // Both overloads append, in the same order in which get_movement reads, and leave earlier
    // movements in place.
    step added = step_of(step::move, 1, {});
    added.add_movement(step::movement{0, 2, 1, 0});
    added.add_movement(3, 4, 2, 1);
    EXPECT_EQ(*added.get_values(), (std::vector<int>{0, 2, 1, 0, 3, 4, 2, 1}));
}

// A deal without values reports dealer 0 and records an entry. The setter creates the first value
// when the list is empty and overwrites it otherwise, so the list stays at one element instead of
// growing to 3, 5.
TEST_F(Step, SetDealerReplacesTheFirstValue) {
    step deal = step_of(step::deal, 2, {});
    EXPECT_EQ(deal.get_dealer(), 0);
    EXPECT_EQ(take_entries(), (std::vector<std::string>{"step get_dealer"}));
    deal.set_dealer(3);
    EXPECT_EQ(*deal.get_values(), (std::vector<int>{3}));
    deal.set_dealer(5);
    EXPECT_EQ(*deal.get_values(), (std::vector<int>{5}));
    EXPECT_EQ(deal.get_dealer(), 5);
    EXPECT_TRUE(take_entries().empty());

    // On a step that is not a deal, setting the dealer records an entry.
    step none;
    none.set_dealer(4);
    EXPECT_EQ(take_entries(), (std::vector<std::string>{"step set_dealer"}));
}

// A deal needs a dealer other than 0, and a move needs an acting seat other than 0 but no
// movements. The remaining types tried here are invalid even with a seat and a value present.
TEST_F(Step, ValidityByType) {
    struct validity_case {
        char const* name;
        step made;
        bool is_valid;
    };
    validity_case const cases[] = {
        {"deal with dealer 2", step_of(step::deal, 1, {2}), true},
        {"deal with dealer 0", step_of(step::deal, 1, {0}), false},
        {"deal without dealer", step_of(step::deal, 1, {}), false},
        {"move of seat 1", step_of(step::move, 1, {}), true},
        {"move of nobody", step_of(step::move, 0, {0, 0, 1, 0}), false},
        {"same rank order", step_of(step::same_rank_order, 1, {}), false},
        {"sequential rank order", step_of(step::sequential_rank_order, 1, {}), false},
        {"type 3", step_of(static_cast<step::type>(3), 1, {2}), false},
        {"none", step_of(step::none, 1, {2}), false},
    };
    for (validity_case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.made.is_valid(), c.is_valid);
    }
}

// The keys are compared in the order of the test's name, and an earlier key outweighs the later
// ones. For example, type none (8) of player 1 sorts before a deal (0) of player 2. Only the
// number of movements counts, not their contents, so two moves with different values can be
// equivalent: neither is less than the other.
TEST_F(Step, OrderKeysOnPlayerTypeDoneCardsAndMovementCount) {
    struct order_case {
        char const* name;
        step left;
        step right;
        bool is_less;
        bool is_greater;
    };
    step done = step_of(step::move, 1, {0, 0, 1, 0});
    done.set_done(true);
    step with_card = step_of(step::deal, 1, {1});
    with_card.add_dealt_card(card(card::spade, card::ace));
    order_case const cases[] = {
        {"values differ, counts equal", step_of(step::move, 1, {0, 0, 1, 0}),
         step_of(step::move, 1, {3, 4, 2, 1}), false, false},
        {"player 1 before player 2", step_of(step::none, 1, {}), step_of(step::deal, 2, {}), true,
         false},
        {"player 0 first", step_of(step::move, 0, {}), step_of(step::deal, 1, {}), true, false},
        {"deal before move", step_of(step::deal, 1, {}), step_of(step::move, 1, {}), true, false},
        {"not done before done", step_of(step::move, 1, {0, 0, 1, 0}), done, true, false},
        {"fewer cards first", step_of(step::deal, 1, {1}), with_card, true, false},
        {"fewer movements first", step_of(step::move, 1, {0, 0, 1, 0}),
         step_of(step::move, 1, {0, 0, 1, 0, 1, 0, 2, 0}), true, false},
    };
    for (order_case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.left < c.right, c.is_less);
        EXPECT_EQ(c.right < c.left, c.is_greater);
    }
    // Clears what the cases above recorded. Comparing two steps that tie on every key then leaves
    // exactly one entry.
    take_entries();
    EXPECT_FALSE(step_of(step::move, 1, {}) < step_of(step::move, 1, {}));
    EXPECT_EQ(take_entries(), (std::vector<std::string>{"step operator<"}));
}

// The undo step keeps from and to as they were, along with the seat, the done flag and the reserve
// time. Code that applies it has to swap the two ends itself.
TEST_F(Step, TheUndoStepIsACopyNotTheReverse) {
    step moved = step_of(step::move, 3, {0, 2, 1, 0});
    moved.set_done(true);
    moved.set_reserve_time(0, 17);
    step const undo = moved.construct_undo_step();
    EXPECT_EQ(undo.get_current_player(), 3u);
    EXPECT_EQ(undo.get_type(), step::move);
    EXPECT_TRUE(undo.is_done());
    EXPECT_EQ(undo.get_reserve_time(0), 17u);
    EXPECT_TRUE(is_movement(undo.get_movement(0), {0, 2, 1, 0}));
    EXPECT_TRUE(take_entries().empty());

    // For a step that is not a move the call records an entry; the returned step is not examined
    // here.
    step_of(step::deal, 1, {1}).construct_undo_step();
    EXPECT_EQ(take_entries(), (std::vector<std::string>{"step construct_undo_step"}));
}

// A dealt card is printed as suit, then rank, both as numbers from 0: the ten of clubs is 1, 8 and
// the two of hearts is 3, 0. A movement is printed with its destination first.
TEST_F(Step, PrintWritesTypeCardsAndMovementsAtCritical) {
    test_support::captured_log log;
    step_of(step::move, 1, {0, 1, 3, 4}).print();
    step deal = step_of(step::deal, 2, {1});
    deal.add_dealt_card(card(card::club, card::ten));
    deal.add_dealt_card(card(card::heart, card::two));
    deal.print();
    EXPECT_EQ(log.text(),
              "critical step type - 1\n"
              "critical to - 3, 4 from 0, 1\n"
              "critical step type - 0\n"
              "critical dealt - 1, 8\n"
              "critical dealt - 3, 0\n");
}

TEST_F(Step, ASerializerRoundTripKeepsTypeValuesAndCards) {
    step sent = step_of(step::deal, 2, {4});
    sent.add_dealt_card(card(card::diamond, card::queen));
    card open(card::spade, card::three);
    open.is_closed = false;
    sent.add_dealt_card(open);

    globals::byte_array bytes = sent.serialize(protocol::utilities::json);
    // The receiver starts with another type, another seat and eight values, so anything that
    // deserialize failed to replace would show up below.
    step received = step_of(step::move, 1, {0, 0, 1, 1, 2, 2, 3, 3});
    ASSERT_TRUE(received.deserialize(bytes));
    EXPECT_EQ(received.get_type(), step::deal);
    EXPECT_EQ(received.get_current_player(), 2u);
    EXPECT_EQ(*received.get_values(), (std::vector<int>{4}));
    ASSERT_EQ(received.get_cards()->size(), 2u);
    EXPECT_EQ(received.get_cards()->at(0), card(card::diamond, card::queen));
    EXPECT_EQ(received.get_cards()->at(1), open);
    EXPECT_FALSE(received.get_cards()->at(1).is_closed);

    // A copy reads into its own lists, not its source's.
    step copy(received);
    // Only the values are in this JSON, given as quoted numbers. They replace the copied 4 rather
    // than being appended to it.
    globals::byte_array more(R"({"values":["7","8"]})");
    ASSERT_TRUE(copy.deserialize(more));
    EXPECT_EQ(*copy.get_values(), (std::vector<int>{7, 8}));
    EXPECT_EQ(*received.get_values(), (std::vector<int>{4}));
}
