/*
 * Checks the options of a backgammon table, the category ranges that admit or refuse them, and the
 * request that carries them. The tests cover defaults, comparison, copying and JSON round trips,
 * in which a fresh object reads the bytes another one wrote. Category tests fill the ranges, set
 * some options and ask whether they are valid. Property names are compared as ordered lists, so
 * moving a property fails a test even when its value still travels.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <database/kinds.h>
#include <database/settings.h>
#include <events/manager.h>
#include <events/registration.h>
#include <globals/byte_array.h>
#include <tavla_ledger/table_category_options.h>
#include <tavla_ledger/table_options.h>
#include <tavla_ledger/user_cash_game_create_request_options.h>
#include <test_support/record_properties.h>
#include <test_support/records_traces.h>

#include "backgammon_events.h"
#include "tables.h"
#include "traces.h"

namespace {

using backgammon::tavla_ledger::table_category_options;
using backgammon::tavla_ledger::table_options;
using backgammon::tavla_ledger::user_cash_game_create_request_options;
using names = std::vector<std::string>;

double const nan = std::numeric_limits<double>::quiet_NaN();

using test_support::property_names;

// Only the id varies between the tests: the actual bet depends on it, and the equality test
// changes it.
vantorin::database::game_type game_type_of(unsigned id) {
    return vantorin::database::game_type(id, 0, 15, false);
}

class Options : public test_support::RecordsTraces {};

// Everything starts false or zero except the mars cocs type, which starts at 1. The category tests
// below depend on that 1.
TEST_F(Options, NewOptionsPlayNothing) {
    table_options const fresh;
    EXPECT_FALSE(fresh.is_money_game());
    EXPECT_FALSE(fresh.is_with_double());
    EXPECT_FALSE(fresh.is_with_pips());
    EXPECT_EQ(fresh.get_mars_cocs_type(), 1u);
    EXPECT_EQ(fresh.get_match_to(), 0u);
    EXPECT_FALSE(fresh.is_with_jacoby());
    EXPECT_FALSE(fresh.is_with_beaver());
    EXPECT_EQ(fresh.get_bet(), 0.0);
    EXPECT_EQ(fresh.get_max_bet(), 0.0);
    EXPECT_EQ(fresh.get_max_cube(), 0);
    EXPECT_EQ(fresh.get_template_file(),
              vantorin::database::xml_path + "/backgammon_table_options.xml");
    EXPECT_EQ(property_names(fresh),
              (names{"number_of_seats", "game_type", "is_money_game", "with_double",
                     "mars_cocs_type", "with_pips", "match_to", "with_jacoby", "with_beaver", "bet",
                     "max_bet", "max_cube"}));
    EXPECT_EQ(table_options::get_type_name(), "backgammon::tavla_ledger::backgammon_table_options");
}

TEST_F(Options, ActualBetFollowsTheGame) {
    struct bet_case {
        char const* name;
        bool is_money_game;
        unsigned game_type;
        double expected;
    };
    // Every case has a bet of 1.0 and a maximum of 5.0, so the expected value tells which of them
    // was chosen. Money games and game type 9 use the maximum, the other matches the bet. A 0 in
    // the game type column means that set_game_type is not called.
    bet_case const cases[] = {
        {"money game", true, 1, 5.0},        {"money game without a game type", true, 0, 5.0},
        {"khachapuri match", false, 9, 5.0}, {"short match", false, 1, 1.0},
        {"no game type", false, 0, 1.0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        table_options options;
        options.set_bet(1.0);
        options.set_max_bet(5.0);
        options.set_money_game(c.is_money_game);
        if (c.game_type != 0) {
            options.set_game_type(game_type_of(c.game_type));
        }
        EXPECT_EQ(options.get_actual_bet(), c.expected);
    }
}

TEST_F(Options, EqualOnlyWhenEveryFieldIs) {
    struct change_case {
        char const* name;
        std::function<void(table_options&)> change;
    };
    // Each case gives one field a value that differs from base, so a field left out of the
    // comparison fails the case named after it. A new field needs a row here to be covered.
    change_case const cases[] = {
        {"seats", [](table_options& o) { o.set_number_of_seats(3); }},
        {"game type", [](table_options& o) { o.set_game_type(game_type_of(2)); }},
        {"money game", [](table_options& o) { o.set_money_game(false); }},
        {"double", [](table_options& o) { o.set_with_double(false); }},
        {"pips", [](table_options& o) { o.set_with_pips(false); }},
        {"mars cocs",
         [](table_options& o) {
             // base does not set this field, so it holds the default 1, and 2 makes the
             // difference.
             o.set_mars_cocs_type(static_cast<table_options::mars_cocs_type>(2));
         }},
        {"match to", [](table_options& o) { o.set_match_to(5); }},
        {"bet", [](table_options& o) { o.set_bet(1.5); }},
        {"max bet", [](table_options& o) { o.set_max_bet(9.0); }},
        {"max cube", [](table_options& o) { o.set_max_cube(16); }},
        {"beaver", [](table_options& o) { o.set_with_beaver(false); }},
        {"jacoby", [](table_options& o) { o.set_with_jacoby(false); }},
        {"NaN bet", [](table_options& o) { o.set_bet(nan); }},
    };
    table_options base;
    base.set_number_of_seats(2);
    base.set_game_type(game_type_of(1));
    base.set_money_game(true);
    base.set_with_double(true);
    base.set_with_pips(true);
    base.set_match_to(7);
    base.set_bet(2.0);
    base.set_max_bet(8.0);
    base.set_max_cube(64);
    base.set_with_beaver(true);
    base.set_with_jacoby(true);
    table_options const copy(base);
    EXPECT_TRUE(copy == base);
    EXPECT_TRUE(copy.is_similar(&base));
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        table_options changed(base);
        c.change(changed);
        // Compared from both sides, since the result must not depend on which operand was changed;
        // is_similar has to agree.
        EXPECT_FALSE(changed == base);
        EXPECT_FALSE(base == changed);
        EXPECT_FALSE(changed.is_similar(&base));
    }
    // Two NaN bets are not equal either.
    table_options left(base);
    // NaN compares unequal even to itself, so options with a NaN bet differ from their own copy.
    left.set_bet(nan);
    table_options const right(left);
    EXPECT_FALSE(left == right);
}

// A plain options object and a null pointer are both refused, and each refusal leaves one record.
TEST_F(Options, SimilarOnlyToBackgammonOptions) {
    table_options const options;
    vantorin::database::table_options const plain;
    take_records();
    EXPECT_FALSE(options.is_similar(&plain));
    EXPECT_FALSE(options.is_similar(nullptr));
    EXPECT_EQ(tavla_tests::functions_in("table_options"), (names{"is_similar", "is_similar"}));
}

TEST_F(Options, CopiesTravelWithTheirOwnFields) {
    table_options sent;
    sent.set_game_type(game_type_of(9));
    sent.set_match_to(11);
    // The negative bet, the cube of -1 and the mars cocs type above the signed 32-bit limit must
    // survive the trip unchanged.
    sent.set_bet(-2.5);
    sent.set_max_cube(-1);
    sent.set_with_jacoby(true);
    sent.set_mars_cocs_type(static_cast<table_options::mars_cocs_type>(4000000000u));
    table_options const copy(sent);
    sent.set_match_to(1);
    globals::byte_array bytes = copy.serialize(protocol::utilities::json);

    table_options read;
    ASSERT_TRUE(read.deserialize(bytes));
    EXPECT_TRUE(read == copy);
    EXPECT_EQ(read.get_match_to(), 11u);
    EXPECT_EQ(read.get_mars_cocs_type(), 4000000000u);

    table_options assigned;
    assigned = sent;
    // Reading into the assigned object must leave its source alone: assigned goes to 3 while sent
    // stays at 1.
    globals::byte_array change(R"({"match_to":"3"})", -1);
    ASSERT_TRUE(assigned.deserialize(change));
    EXPECT_EQ(assigned.get_match_to(), 3u);
    EXPECT_EQ(sent.get_match_to(), 1u);
}

class CategoryOptions : public test_support::RecordsTraces {
protected:
    // A category whose every range admits the options below, but the one a case narrows.
    static void admit_all(table_category_options& category) {
        // Only the upper ends are set. The lower ends stay at 0, so match_to, for example, may run
        // from 0 to 100, and the default mars cocs type 1 lies inside 0 to 10. An upper end left
        // out would make the range 0 to 0 and refuse any larger value.
        category.is_money_game_to = 1;
        category.with_double_to = 1;
        category.with_pips_to = 1;
        category.mars_cocs_type_to = 10;
        category.match_to_to = 100;
        category.bet_to = 100.0;
        category.max_bet_to = 100.0;
        category.with_beaver_to = 1;
        category.with_jacoby_to = 1;
        category.max_cube_to = 64.0;
    }
};

TEST_F(CategoryOptions, PropertiesKeepTheServersOrder) {
    // The order within a pair is not uniform: the money game and double ranges list "from" first,
    // the pips range lists "to" first. Tidying the order would break the match with this list.
    table_category_options const category(nullptr, 1);
    EXPECT_EQ(property_names(category), (names{"is_money_game_from",
                                               "is_money_game_to",
                                               "with_double_from",
                                               "with_double_to",
                                               "with_pips_to",
                                               "with_pips_from",
                                               "mars_cocs_type_to",
                                               "mars_cocs_type_from",
                                               "match_to_to",
                                               "match_to_from",
                                               "bet_to",
                                               "bet_from",
                                               "max_bet_to",
                                               "max_bet_from",
                                               "with_beaver_from",
                                               "with_beaver_to",
                                               "with_jacoby_from",
                                               "with_jacoby_to",
                                               "max_cube_from",
                                               "max_cube_to"}));
    EXPECT_EQ(category.get_template_file(),
              vantorin::database::xml_path + "/backgammon_table_category_options.xml");
    EXPECT_EQ(table_category_options::get_type_name(),
              "backgammon::tavla_ledger::table_category_options");
}

TEST_F(CategoryOptions, TravelsAsItsRanges) {
    table_category_options sent(nullptr, 1);
    // As 32-bit numbers, 4000000000 needs an unsigned field, while -1.0 needs a signed one, so a
    // mix-up of field types would show here.
    sent.match_to_from = 3;
    sent.match_to_to = 4000000000u;
    sent.bet_to = 2.5;
    sent.max_cube_from = -1.0;
    globals::byte_array bytes = sent.serialize(protocol::utilities::json);
    table_category_options read(nullptr, 2);
    ASSERT_TRUE(read.deserialize(bytes));
    EXPECT_EQ(read.match_to_from, 3u);
    EXPECT_EQ(read.match_to_to, 4000000000u);
    EXPECT_EQ(read.bet_to, 2.5);
    EXPECT_EQ(read.max_cube_from, -1.0);
}

TEST_F(CategoryOptions, OptionsMustLieInEveryRange) {
    struct range_case {
        char const* name;
        std::function<void(table_category_options&)> narrow;
        std::function<void(table_options&)> set;
        bool expected;
    };
    // Both ends belong to a range: for 3 to 7, a match_to of 3 or 7 is admitted, while 2 and 8 are
    // refused. Flags count as 0 and 1, so a range of 1 to 1 admits money games only. The NaN bound
    // admits a bet of 1000.0, which the usual upper end of 100.0 would refuse: comparisons with
    // NaN are false, and only a value found to lie outside is refused. The last case sets no
    // option, because the default type 1 is already beyond 0.
    range_case const cases[] = {
        {"match to below", [](auto& c) { c.match_to_from = 3, c.match_to_to = 7; },
         [](auto& o) { o.set_match_to(2); }, false},
        {"match to at the start", [](auto& c) { c.match_to_from = 3, c.match_to_to = 7; },
         [](auto& o) { o.set_match_to(3); }, true},
        {"match to at the end", [](auto& c) { c.match_to_from = 3, c.match_to_to = 7; },
         [](auto& o) { o.set_match_to(7); }, true},
        {"match to above", [](auto& c) { c.match_to_from = 3, c.match_to_to = 7; },
         [](auto& o) { o.set_match_to(8); }, false},
        {"money games only, a match table",
         [](auto& c) { c.is_money_game_from = 1, c.is_money_game_to = 1; },
         [](auto& o) { o.set_money_game(false); }, false},
        {"money games only, a money table",
         [](auto& c) { c.is_money_game_from = 1, c.is_money_game_to = 1; },
         [](auto& o) { o.set_money_game(true); }, true},
        {"cube too large", [](auto& c) { c.max_cube_to = 32.0; },
         [](auto& o) { o.set_max_cube(64); }, false},
        {"bet too small", [](auto& c) { c.bet_from = 1.0; }, [](auto& o) { o.set_bet(0.5); },
         false},
        {"a NaN bound", [](auto& c) { c.bet_to = nan; }, [](auto& o) { o.set_bet(1000.0); }, true},
        {"jacoby not allowed", [](auto& c) { c.with_jacoby_to = 0; },
         [](auto& o) { o.set_with_jacoby(true); }, false},
        {"mars cocs beyond", [](auto& c) { c.mars_cocs_type_to = 0; }, [](auto&) {}, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        table_category_options category(nullptr, 1);
        // The order matters. admit_all would overwrite bounds narrowed before it, and
        // set_match_to(5) would undo the match length of a case if it came after the case's own
        // setter.
        admit_all(category);
        c.narrow(category);
        table_options options;
        options.set_match_to(5);
        c.set(options);
        EXPECT_EQ(category.is_valid_table_options(&options), c.expected);
    }
}

TEST_F(CategoryOptions, RangesNeverSetAdmitOnlyZeros) {
    table_category_options const category(nullptr, 1);
    table_options options;
    // New options have type 1, which a range of 0 to 0 refuses, so it is set to 0 before the first
    // check. A cube of 1 is then enough for a refusal.
    options.set_mars_cocs_type(static_cast<table_options::mars_cocs_type>(0));
    EXPECT_TRUE(category.is_valid_table_options(&options));
    options.set_max_cube(1);
    EXPECT_FALSE(category.is_valid_table_options(&options));
}

TEST_F(CategoryOptions, OnlyBackgammonOptionsAreTested) {
    table_category_options category(nullptr, 1);
    admit_all(category);
    vantorin::database::table_options const plain;
    take_records();
    EXPECT_FALSE(category.is_valid_table_options(&plain));
    EXPECT_FALSE(category.is_valid_table_options(nullptr));
    // The two refusals leave one record between them, whereas is_similar on table_options leaves
    // one for each.
    EXPECT_EQ(tavla_tests::functions_in("table_category_options"), names{"is_valid_table_options"});
}

class RequestOptions : public test_support::RecordsTraces {
public:
    void heard(vantorin::database::player const*) { ++m_heard; }

protected:
    int m_heard = 0;
};

TEST_F(RequestOptions, EveryRequestIsOneKey) {
    user_cash_game_create_request_options first;
    user_cash_game_create_request_options second;
    second.backgammon_table_options.set_match_to(9);
    // Neither request is less than the other although their match lengths differ, so an ordered
    // lookup treats them as the same key.
    EXPECT_FALSE(first < second);
    EXPECT_FALSE(second < first);

    tavla_tests::register_events();
    // The handler joins under first, while both raises pass second. It is reached because the two
    // keys are equivalent; if the ordering looked at the contents, this event would miss it.
    events::manager::join1(
        events::manager::event_type_coordinator<quillon::generic::int_to_type<2>>(
            "e_backgammon_table_create_request"),
        &RequestOptions::heard, this, first, events::manager::normal);
    events::utilities::raise<user_cash_game_create_request_options,
                             vantorin::database::player const*>("e_backgammon_table_create_request",
                                                                second, nullptr);
    EXPECT_EQ(m_heard, 1);
    // Leaving also goes by the key first. The next raise must then find no listener here, so the
    // count stays at 1.
    events::manager::leave1("e_backgammon_table_create_request", this, first,
                            events::manager::normal);
    events::utilities::raise<user_cash_game_create_request_options,
                             vantorin::database::player const*>("e_backgammon_table_create_request",
                                                                second, nullptr);
    EXPECT_EQ(m_heard, 1);
}

TEST_F(RequestOptions, TravelsAsTwoNestedRecords) {
    user_cash_game_create_request_options request;
    EXPECT_EQ(property_names(request), (names{"cash_game_options", "backgammon_table_options"}));
    EXPECT_EQ(request.get_template_file(),
              vantorin::database::xml_path + "/user_cash_game_create_request_options.xml");
    request.backgammon_table_options.set_match_to(5);
    request.backgammon_table_options.set_bet(3.25);
    // The nested options are copied by value: the copy keeps its match length of 5 when the
    // original changes to 1, and it is the copy that is serialized.
    user_cash_game_create_request_options const copy(request);
    request.backgammon_table_options.set_match_to(1);
    globals::byte_array bytes = copy.serialize(protocol::utilities::json);

    user_cash_game_create_request_options read;
    ASSERT_TRUE(read.deserialize(bytes));
    EXPECT_EQ(read.backgammon_table_options.get_match_to(), 5u);
    EXPECT_EQ(read.backgammon_table_options.get_bet(), 3.25);

    // Assignment replaces the values that were read, 5 becoming 1, and the object must still list
    // its two nested records afterwards.
    read = request;
    EXPECT_EQ(read.backgammon_table_options.get_match_to(), 1u);
    EXPECT_EQ(property_names(read), (names{"cash_game_options", "backgammon_table_options"}));
}

}  // namespace
