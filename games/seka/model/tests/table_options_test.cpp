/*
 * Checks when two table_options count as equal, which stakes they report inside a tournament, and
 * which options a table_category_options accepts. The category tests set bounds that are exactly
 * the options' values, then move a single value or range and look at the answer. Stored and
 * reported stakes are kept apart: equality uses the stored ones, while the getters, the serialized
 * text and the category use the current tour's stakes when a tournament owns the options.
 */
#include <trinka_ledger/table_options.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <database/kinds.h>
#include <test_support/server_numbers.h>
#include <trinka_ledger/table_category_options.h>

#include "seka_table.h"

using seka::trinka_ledger::table_category_options;
using seka::trinka_ledger::table_options;

namespace {

using SekaOptions = seka::trinka_ledger::testing::SekaTable;
using entries = std::vector<std::string>;

using test_support::not_a_number;

void fill(table_options& options) {
    options.set_betting_type(2);
    options.set_min_stake(1.0);
    options.set_max_stake(2.0);
    options.set_ante(0.5);
    options.set_min_buy_in(40.0);
    options.set_max_buy_in(200.0);
    options.set_sit_out_time(300);
}

// Sets a category property by name, as the server does.
void set_range(table_category_options& category, std::string const& name, double value) {
    // Asks for 17 digits so that a double survives the trip through text. Some bounds tested below
    // differ from a value by one representable step, such as 1.0 and 1.0000000000000002, and would
    // merge with it if fewer digits were written.
    globals::byte_array bytes("{\"" + name + "\":\"" + globals::byte_array::from_number(value, 17) +
                              "\"}");
    ASSERT_TRUE(category.deserialize(bytes)) << bytes;
}

// A category whose ranges are exactly the options' values.
void fit(table_category_options& category, table_options const& options) {
    // Reads through the getters, so options owned by a tournament give their tour's stakes. Each
    // call sends one property, which works because deserialize leaves the ranges set earlier as
    // they are. Ante and seats get no range here.
    set_range(category, "betting_type_from", options.get_betting_type());
    set_range(category, "betting_type_to", options.get_betting_type());
    set_range(category, "min_stake_from", options.get_min_stake());
    set_range(category, "min_stake_to", options.get_min_stake());
    set_range(category, "max_stake_from", options.get_max_stake());
    set_range(category, "max_stake_to", options.get_max_stake());
    set_range(category, "min_buy_in_from", options.get_min_buy_in());
    set_range(category, "min_buy_in_to", options.get_min_buy_in());
    set_range(category, "max_buy_in_from", options.get_max_buy_in());
    set_range(category, "max_buy_in_to", options.get_max_buy_in());
    set_range(category, "sit_out_time_from", options.get_sit_out_time());
    set_range(category, "sit_out_time_to", options.get_sit_out_time());
}

}  // namespace

TEST_F(SekaOptions, EqualityIgnoresTheAnteOnly) {
    struct equality_case {
        char const* name;
        std::function<void(table_options&)> change;
        bool equal;
    };
    // A NaN equals nothing, so it makes the options differ. The seats case relies on new options
    // not having 6 seats.
    equality_case const cases[] = {
        {"unchanged", [](table_options&) {}, true},
        {"ante", [](table_options& o) { o.set_ante(7.0); }, true},
        {"betting type", [](table_options& o) { o.set_betting_type(3); }, false},
        {"min stake", [](table_options& o) { o.set_min_stake(1.5); }, false},
        {"max stake", [](table_options& o) { o.set_max_stake(2.5); }, false},
        {"min buy-in", [](table_options& o) { o.set_min_buy_in(41.0); }, false},
        {"max buy-in", [](table_options& o) { o.set_max_buy_in(201.0); }, false},
        {"sit-out time", [](table_options& o) { o.set_sit_out_time(301); }, false},
        {"seats", [](table_options& o) { o.set_number_of_seats(6); }, false},
        {"NaN stake", [](table_options& o) { o.set_min_stake(not_a_number); }, false},
        {"NaN buy-in", [](table_options& o) { o.set_max_buy_in(not_a_number); }, false},
    };
    table_options original(nullptr, 1);
    fill(original);
    for (equality_case const& c : cases) {
        SCOPED_TRACE(c.name);
        table_options changed(original);
        EXPECT_EQ(changed.get_ante(), 0.5);
        c.change(changed);
        EXPECT_EQ(changed == original, c.equal);
        EXPECT_EQ(original == changed, c.equal);
        EXPECT_EQ(original.is_similar(&changed), c.equal);
    }
    EXPECT_TRUE(take_records("table_options").empty());

    // A null pointer and options of the base type are both refused, with one record for each; the
    // comparisons above left none.
    vantorin::database::table_options const plain(nullptr, 1);
    EXPECT_FALSE(original.is_similar(nullptr));
    EXPECT_FALSE(original.is_similar(&plain));
    EXPECT_EQ(take_functions("table_options"), (entries{"is_similar", "is_similar"}));
}

TEST_F(SekaOptions, ATournamentOwnerReportsTheCurrentTourStakes) {
    vantorin::database::table* const table =
        open_table({{11}, {12}}, 1, session::container_kind::tournament);
    auto* const options = dynamic_cast<table_options*>(table->get_table_options(0));
    ASSERT_NE(options, nullptr);
    vantorin::database::tournament* const tournament = table->get_tournament();
    ASSERT_NE(tournament, nullptr);
    // 2^63 is one more than the largest signed 64-bit number, so a signed conversion on the way
    // could turn it negative; the search for a minus sign below looks for that. As a power of two
    // it is exact as a double.
    std::uint64_t const huge = std::uint64_t{1} << 63;
    tournament->get_current_tour_options()->set_min_stake(20);
    tournament->get_current_tour_options()->set_max_stake(huge);
    options->set_min_stake(1.0);
    options->set_max_stake(2.0);

    EXPECT_EQ(options->get_min_stake(), 20.0);
    EXPECT_EQ(options->get_max_stake(), std::ldexp(1.0, 63));
    globals::byte_array const serialized = options->serialize(protocol::utilities::json);
    EXPECT_NE(serialized.find(R"("min_stake":"20")"), std::string::npos) << serialized;
    EXPECT_EQ(serialized.find(R"("max_stake":"-)"), std::string::npos) << serialized;

    // The stored stakes decide equality.
    table_options copy(*options);
    EXPECT_TRUE(copy == *options);
    table_options stored(nullptr, 2);
    // Seats and game type are matched first, which leaves the stakes to decide. Stored stakes of 1
    // and 2 equal the options although those report 20 and 2^63; storing the reported 20 makes
    // them differ.
    stored.set_number_of_seats(2);
    stored.set_game_type(*options->get_game_type());
    stored.set_min_stake(1.0);
    stored.set_max_stake(2.0);
    EXPECT_TRUE(stored == *options);
    stored.set_min_stake(20.0);
    EXPECT_FALSE(stored == *options);

    // The category checks the tour's stakes.
    table_category_options category(nullptr, 0);
    fit(category, *options);
    EXPECT_TRUE(category.is_valid_table_options(options));
    // The stored stake of 1 lies inside this range, but the tour's 20 does not, so the options are
    // refused.
    set_range(category, "min_stake_from", 1.0);
    set_range(category, "min_stake_to", 1.0);
    EXPECT_FALSE(category.is_valid_table_options(options));
}

TEST_F(SekaOptions, CategoryRangesIncludeBothBoundsExactly) {
    struct bound_case {
        char const* range;
        double value;
        std::function<void(table_options&, double)> set;
    };
    bound_case const cases[] = {
        {"betting_type", 2,
         [](table_options& o, double v) { o.set_betting_type(static_cast<std::uint32_t>(v)); }},
        {"min_stake", 1.0, [](table_options& o, double v) { o.set_min_stake(v); }},
        {"max_stake", 2.0, [](table_options& o, double v) { o.set_max_stake(v); }},
        {"min_buy_in", 40.0, [](table_options& o, double v) { o.set_min_buy_in(v); }},
        {"max_buy_in", 200.0, [](table_options& o, double v) { o.set_max_buy_in(v); }},
        {"sit_out_time", 300,
         [](table_options& o, double v) { o.set_sit_out_time(static_cast<std::uint32_t>(v)); }},
    };
    table_options options(nullptr, 1);
    fill(options);
    for (bound_case const& c : cases) {
        SCOPED_TRACE(c.range);
        bool const whole =
            c.range == std::string("betting_type") || c.range == std::string("sit_out_time");
        // The whole-number setters get a value cast to uint32, which would cut the next double
        // above 300 back to 300, so these fields move by 1, to 299 and 301. The doubles move by
        // the smallest possible step, so even a tiny tolerance in the check would show.
        double const below = whole ? c.value - 1 : std::nextafter(c.value, -HUGE_VAL);
        double const above = whole ? c.value + 1 : std::nextafter(c.value, HUGE_VAL);
        table_category_options category(nullptr, 0);
        fit(category, options);
        EXPECT_TRUE(category.is_valid_table_options(&options));
        for (double outside : {below, above}) {
            table_options moved(options);
            c.set(moved, outside);
            EXPECT_FALSE(category.is_valid_table_options(&moved)) << outside;
        }
        // Inverted bounds accept nothing.
        set_range(category, std::string(c.range) + "_from", above);
        set_range(category, std::string(c.range) + "_to", below);
        EXPECT_FALSE(category.is_valid_table_options(&options));
    }

    // The ante has no range; a NaN passes every range.
    table_category_options zero(nullptr, 0);
    table_options fresh(nullptr, 1);
    fresh.set_ante(9.0);
    EXPECT_TRUE(zero.is_valid_table_options(&fresh));
    // Less-than and greater-than comparisons with NaN are false, so a check that refuses values
    // below the lower or above the upper bound lets it through.
    fresh.set_min_buy_in(not_a_number);
    EXPECT_TRUE(zero.is_valid_table_options(&fresh));

    // Clears the earlier records. Of the two refusals that follow, just one leaves a record,
    // unlike is_similar, which records both.
    take_records();
    vantorin::database::table_options const plain(nullptr, 1);
    EXPECT_FALSE(zero.is_valid_table_options(&plain));
    EXPECT_FALSE(zero.is_valid_table_options(nullptr));
    EXPECT_EQ(take_functions("table_category_options"), entries{"is_valid_table_options"});
}
