/*
 * These tests pin down how open-face table options get their values and when a category accepts
 * them. The first takes the options that the session built for a table, checks their defaults and
 * then overwrites them from JSON. The others construct options and a category directly, set limits
 * through JSON where needed, and ask the category for a verdict. The last also reads the recorded
 * trace entries to tell an early refusal from one made later in the check.
 */
#include <string>

#include <gtest/gtest.h>

#include <database/options.h>
#include <globals/byte_array.h>

#include "ofc_table.h"

using ofc_poker::pineapple_ledger::table_category_options;
using ofc_poker::pineapple_ledger::table_options;
using Options = ofc_poker::pineapple_ledger::testing::OfcTable;

namespace {

// Each limit is passed as text and written inside quotes, so the JSON carries strings, not
// numbers. The arguments go in unescaped, in from/to pairs: games, stake, shallow stack.
globals::byte_array bounds(char const* games_from, char const* games_to, char const* stake_from,
                           char const* stake_to, char const* stack_from, char const* stack_to) {
    return globals::byte_array(std::string(R"({"number_of_games_from":")") + games_from +
                               R"(","number_of_games_to":")" + games_to + R"(","stake_from":")" +
                               stake_from + R"(","stake_to":")" + stake_to +
                               R"(","shallow_stack_from":")" + stack_from +
                               R"(","shallow_stack_to":")" + stack_to + R"("})");
}

}  // namespace

TEST_F(Options, TheSessionBuildsOpenFaceOptionsWithTheirDefaults) {
    table_options* const options = options_of(open_full_table(2));
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->get_number_of_games(), 0u);
    EXPECT_EQ(options->get_stake(), 0.0);
    EXPECT_EQ(options->get_shallow_stack(), -100);
    EXPECT_EQ(options->get_number_of_seats(), 2u);

    globals::byte_array data(R"({"number_of_games":"12","stake":"2.5","shallow_stack":"-200"})");
    ASSERT_TRUE(options->deserialize(data));
    EXPECT_EQ(options->get_number_of_games(), 12u);
    EXPECT_EQ(options->get_stake(), 2.5);
    EXPECT_EQ(options->get_shallow_stack(), -200);
}

TEST_F(Options, TheDefaultCategoryRefusesTheDefaultOptions) {
    table_options options(nullptr, 1);
    table_category_options const category(nullptr, 1);
    // Only the shallow stack stands in the way: a fresh -100 is refused, and changing it to 0 is
    // enough, so the default category does accept 0 games and a stake of 0.0.
    EXPECT_FALSE(category.is_valid_table_options(&options));
    options.set_shallow_stack(0);
    EXPECT_TRUE(category.is_valid_table_options(&options));
    EXPECT_EQ(table_category_options::get_type_name(),
              "ofc_poker::pineapple_ledger::table_category_options");
}

TEST_F(Options, TheCategoryAcceptsOptionsInsideEveryRange) {
    table_category_options category(nullptr, 1);
    globals::byte_array data = bounds("4", "12", "1.0", "5.0", "-200.0", "0.0");
    ASSERT_TRUE(category.deserialize(data));
    struct bounds_case {
        char const* name;
        unsigned games;
        double stake;
        int shallow_stack;
        bool is_valid;
    };
    // Both ends of a range are inclusive. Each refused case breaks one limit and keeps the other
    // two values in range, so a failure points at a single comparison: 13 games against a top of
    // 12, for instance, with stake 5.0 and stack -200 still allowed.
    bounds_case const cases[] = {
        {"every upper end", 12, 5.0, 0, true},         {"every lower end", 4, 1.0, -200, true},
        {"stake above", 12, 5.01, -200, false},        {"stake below", 12, 0.99, -200, false},
        {"shallow stack below", 12, 5.0, -201, false}, {"shallow stack above", 12, 5.0, 1, false},
        {"games above", 13, 5.0, -200, false},         {"games below", 3, 5.0, -200, false},
    };
    for (bounds_case const& c : cases) {
        SCOPED_TRACE(c.name);
        table_options options(nullptr, 1);
        options.set_number_of_games(c.games);
        options.set_stake(c.stake);
        options.set_shallow_stack(c.shallow_stack);
        EXPECT_EQ(category.is_valid_table_options(&options), c.is_valid);
    }
}

TEST_F(Options, NullAndForeignOptionsAreRefused) {
    table_category_options const category(nullptr, 1);
    vantorin::database::table_options foreign(nullptr, 1);
    EXPECT_FALSE(category.is_valid_table_options(nullptr));
    // Null is refused before the trace entry is recorded, while options of the base type are
    // refused after it.
    EXPECT_TRUE(take_entries("table_category_options").empty());
    EXPECT_FALSE(category.is_valid_table_options(&foreign));
    EXPECT_EQ(take_entries("table_category_options"),
              (std::vector<std::string>{"table_category_options is_valid_table_options"}));
}
