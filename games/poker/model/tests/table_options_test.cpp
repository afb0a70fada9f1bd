/*
 * Checks the poker options of a table: their defaults and registered properties, where their
 * stakes come from, when two sets count as similar, and which ones a category accepts. Options
 * whose owner is a tournament return the current tour's stakes from their getters, while their
 * setters write fields of their own; with a cash game or no owner, the getters return those own
 * fields. Tests that need a live owner take the options from a session table through options_of,
 * and the others build them directly or through stakes.
 */
#include <holdem_ledger/table_options.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <database/kinds.h>

#include "poker_table_test.h"

namespace {

namespace db = vantorin::database;
using poker::holdem_ledger::table_category_options;
using poker::holdem_ledger::table_options;
using poker::holdem_ledger::testing::six_players;
using session::container_kind;

auto const json = protocol::utilities::json;

class PokerOptions : public poker::holdem_ledger::testing::poker_table_test {
protected:
    PokerOptions() : poker_table_test("table_options") {}

    // The poker options of a table of that container, as the director built them.
    table_options* options_of(container_kind container) {
        db::table* const table = m_session.open(six_players(), container);
        // The table keeps the options; the caller gets a plain pointer, which is null if the
        // options at index 0 are of another type.
        return dynamic_cast<table_options*>(table->get_table_options(0));
    }
};

// Fills the own stake fields whatever the owner is. With a tournament as owner the getters will
// not show these values, but is_similar still compares them.
table_options stakes(db::object* owner, double min, double max) {
    table_options made(owner, 1);
    made.set_min_stake(min);
    made.set_max_stake(max);
    return made;
}

}  // namespace

TEST_F(PokerOptions, NewOptionsHoldZerosAndRegisterEveryOption) {
    table_options* const options = options_of(container_kind::cash_game);
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->get_betting_type(), 0u);
    EXPECT_EQ(options->get_min_stake(), 0.0);
    EXPECT_FALSE(options->is_straddle());
    EXPECT_EQ(options->is_cut(), 0u);
    EXPECT_EQ(options->get_sit_out_time(), 0u);
    // The list is compared element by element, so a change in the order of registration fails here
    // just as a missing option does.
    EXPECT_EQ(
        poker::holdem_ledger::testing::property_list(*options),
        (std::vector<std::string>{"number_of_seats:3", "game_type:9", "betting_type:3",
                                  "min_stake:5", "max_stake:5", "is_straddle:0", "is_cut:3",
                                  "ante:5", "min_buy_in:5", "max_buy_in:5", "sit_out_time:3"}));
    // The JSON form writes a bool as a quoted digit, not as true or false.
    EXPECT_NE(options->serialize(json).to_string().find(R"("is_straddle":"0")"), std::string::npos);
    EXPECT_EQ(options->get_template_file(), "templates/poker_table_options.xml");
    // The registered name is not the class name: table_options is known as poker_table_options.
    EXPECT_EQ(table_options::get_type_name(), "poker::holdem_ledger::poker_table_options");
    EXPECT_EQ(table_category_options::get_type_name(),
              "poker::holdem_ledger::table_category_options");
}

// A tournament's options read and serialize the current tour's stakes; a write sets
// the own field, which the tour's stake still hides.
TEST_F(PokerOptions, ATournamentsStakesAreItsCurrentToursStakes) {
    table_options* const options = options_of(container_kind::tournament);
    auto* const tournament = dynamic_cast<db::tournament*>(options->get_owner());
    ASSERT_NE(tournament, nullptr);
    // The tour gets 10 and 20 and the options' own minimum gets 3, so each value read below shows
    // which of the two places it came from.
    tournament->get_current_tour_options()->set_min_stake(10);
    tournament->get_current_tour_options()->set_max_stake(20);
    options->set_min_stake(3.0);
    EXPECT_EQ(options->get_min_stake(), 10.0);
    EXPECT_EQ(options->get_max_stake(), 20.0);
    std::string const text = options->serialize(json).to_string();
    EXPECT_NE(text.find(R"("min_stake":"10")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("max_stake":"20")"), std::string::npos) << text;
    globals::byte_array written(R"({"min_stake":"7.5"})");
    // The write is accepted and reported as a success, although the getter goes on returning the
    // tour's 10 instead of 7.5.
    ASSERT_TRUE(options->deserialize(written));
    EXPECT_EQ(options->get_min_stake(), 10.0);
    // A copy keeps the link to the tournament, so it reads the tour's stake as well.
    table_options const copy(*options);
    EXPECT_EQ(copy.get_min_stake(), 10.0);

    // The contrast: at a cash game there is no tour to hide the own field, so the value set is the
    // value read.
    table_options* const cash = options_of(container_kind::cash_game);
    cash->set_min_stake(7.5);
    EXPECT_EQ(cash->get_min_stake(), 7.5);
}

TEST_F(PokerOptions, SimilarityIgnoresStraddleCutAndAnte) {
    table_options const base = stakes(nullptr, 1, 2);
    // Each case changes a single field on a fresh copy of the base, so the result depends on that
    // field alone. A maximum stake of 2.0000001 against 2 already counts as different, since the
    // comparison has no tolerance.
    struct similar_case {
        char const* name;
        std::function<void(table_options&)> change;
        bool expected;
    };
    similar_case const cases[] = {
        {"straddle", [](table_options& o) { o.set_straddle(true); }, true},
        {"cut", [](table_options& o) { o.set_cut(3); }, true},
        {"ante", [](table_options& o) { o.set_ante(0.5); }, true},
        {"min buy-in", [](table_options& o) { o.set_min_buy_in(40); }, false},
        {"max buy-in", [](table_options& o) { o.set_max_buy_in(400); }, false},
        {"betting type",
         [](table_options& o) { o.set_betting_type(static_cast<table_options::betting_type>(2)); },
         false},
        {"sit-out time", [](table_options& o) { o.set_sit_out_time(60); }, false},
        {"max stake", [](table_options& o) { o.set_max_stake(2.0000001); }, false},
        {"number of seats", [](table_options& o) { o.set_number_of_seats(9); }, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        table_options changed(base);
        c.change(changed);
        EXPECT_EQ(changed.is_similar(&base), c.expected);
        // The equality operator must agree with is_similar, so options that differ only in
        // straddle, cut or ante compare as equal.
        EXPECT_EQ(changed == base, c.expected);
    }
    // Clears what the cases above recorded; the count below then covers just the two refused
    // calls, one with null and one with options that are not poker options.
    take_entries();
    EXPECT_FALSE(base.is_similar(nullptr));
    db::table_options const plain(nullptr, 1);
    EXPECT_FALSE(base.is_similar(&plain));
    EXPECT_EQ(entries_of("is_similar"), 2);
}

// Both read the tour's stakes, but their own stake fields differ.
TEST_F(PokerOptions, ATournamentsOptionsCompareTheirOwnStakes) {
    table_options* const options = options_of(container_kind::tournament);
    db::object* const tournament = options->get_owner();
    // Own minimums of 1 and 3 lie behind the same tour stake, so equal getters do not imply
    // similar options.
    table_options const first = stakes(tournament, 1, 2);
    table_options const second = stakes(tournament, 3, 4);
    EXPECT_EQ(first.get_min_stake(), second.get_min_stake());
    EXPECT_FALSE(first.is_similar(&second));
}

TEST_F(PokerOptions, ACategoryAcceptsOptionsWithinEveryRange) {
    table_category_options category(nullptr, 1);
    table_options zero(nullptr, 1);
    // A new category has every range at 0 to 0 with both ends included: options full of zeros fit,
    // while a minimum stake of 0.5 is already outside.
    EXPECT_TRUE(category.is_valid_table_options(&zero));
    table_options stake = stakes(nullptr, 0.5, 0);
    EXPECT_FALSE(category.is_valid_table_options(&stake));

    category.betting_type_from = 1;
    category.betting_type_to = 2;
    category.min_stake_from = 1.0;
    category.min_stake_to = 5.0;
    // Only the top ends are raised for the maximum stake and the buy-ins. The candidates below
    // leave those fields at 0, which stays inside, so the outcome rests on the three fields they
    // set.
    category.max_stake_to = 10.0;
    category.min_buy_in_to = 100.0;
    category.max_buy_in_to = 1000.0;
    category.sit_out_time_from = 30;
    category.sit_out_time_to = 60;
    struct range_case {
        char const* name;
        std::uint32_t betting_type;
        double min_stake;
        std::uint32_t sit_out_time;
        bool expected;
    };
    // Both ends of a range belong to it: betting type 2, stake 5.0 and 60 seconds are all at their
    // tops and pass, while 61 or 5.0000001 fails. One field out of range is enough for a refusal.
    range_case const cases[] = {
        {"betting type 0", 0, 1.0, 30, false},      {"betting type 1", 1, 1.0, 30, true},
        {"betting type 2", 2, 5.0, 60, true},       {"betting type 3", 3, 1.0, 30, false},
        {"min stake at its top", 1, 5.0, 30, true}, {"min stake above", 1, 5.0000001, 30, false},
        {"sit-out time 61", 1, 1.0, 61, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        table_options candidate(nullptr, 1);
        candidate.set_betting_type(static_cast<table_options::betting_type>(c.betting_type));
        candidate.set_min_stake(c.min_stake);
        candidate.set_sit_out_time(c.sit_out_time);
        EXPECT_EQ(category.is_valid_table_options(&candidate), c.expected);
    }
    take_entries();
    EXPECT_FALSE(category.is_valid_table_options(nullptr));
    db::table_options const plain(nullptr, 1);
    EXPECT_FALSE(category.is_valid_table_options(&plain));
    // Both calls are refused, but together they leave a single trace entry.
    EXPECT_EQ(take_entries("table_category_options"),
              (std::vector<std::string>{"table_category_options is_valid_table_options"}));
}
