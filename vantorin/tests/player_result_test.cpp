/*
 * Checks how a tournament's result row is serialized: which properties it registers, in what order
 * and with which tags, and that they stay bound to the row they belong to. Rows are compared
 * through their JSON form and through the name and tag pairs that shape_of collects. A competitor
 * is stored as a finder, so turning it back into a player needs the store, which the fixture
 * resets around each test. Copies and assignments get much of the attention because a property
 * that still referred to another row's field would read and write there.
 */
#include <database/player_result.h>

#include <vector>

#include <gtest/gtest.h>

#include <database/finder.h>
#include <database/kinds.h>
#include <database/store.h>
#include <globals/byte_array.h>
#include <globals/date_time.h>

#include "record_support.h"

namespace db = vantorin::database;
using db::tournament_structures::entrance_values;
using db::tournament_structures::player_result;
using protocol::property;
using test_records::property_named;
using test_records::shape;
using test_records::shape_of;

namespace {

using PlayerResult = test_records::model_test;

using test_records::json;

// Compared position by position, so two swapped entries fail just as a missing one does. A new
// property needs its entry here at the place where the row registers it.
shape const result_shape{
    {"competitor", property::serializer_type},
    {"place", property::uinteger_type},
    {"last_tour", property::uinteger_type},
    {"wins", property::uinteger_type},
    {"played", property::uinteger_type},
    {"win_score", property::uinteger_type},
    {"loss_score", property::uinteger_type},
    {"points", property::ullinteger_type},
    {"byes", property::uinteger_type},
    {"prize", property::real_type},
    {"fee", property::serializer_type},
    {"is_finished", property::boolean_type},
    {"number_of_rebuys", property::uinteger_type},
    {"number_of_reentries", property::uinteger_type},
    {"addon_state", property::uinteger_type},
    {"knockout_time", property::date_time_type},
    {"reserve_time", property::uinteger_type},
    {"is_det_applied", property::boolean_type},
    {"reward", property::real_type},
    {"bounty", property::real_type},
    {"rollbackable_transaction_id", property::uinteger_type},
    {"rollbackable_transaction_bonus_money_mode", property::uinteger_type},
    {"table_index", property::uinteger_type},
    {"seat_index", property::uinteger_type},
    {"grant_ticket", property::boolean_type},
    {"registered_by_system", property::boolean_type},
    {"is_blocked", property::boolean_type},
};

// The nested record has a "prize" and a "fee" of its own, so the same names occur on two levels:
// row.prize and row.fee.prize are different fields.
shape const fee_shape{{"prize", property::real_type},
                      {"fee", property::real_type},
                      {"knockout_fee", property::real_type},
                      {"stack", property::uinteger_type}};

// The shape of a player's finder: the parent as a reference, then the id and the name.
shape const competitor_shape{{"partner", property::serializer_pointer_type},
                             {"id", property::uinteger_type},
                             {"name", property::string_type}};

// Points past 32 bits, a knock-out time and a fee of its own.
player_result knocked_out(db::player const& competitor) {
    player_result row;
    // The row keeps the player's identity and no pointer to the player, so it has to be looked up
    // again when the object is wanted.
    row.competitor = competitor.generate_finder();
    row.place = 3;
    // The largest 32-bit unsigned value is 4294967295, so a narrower field or tag on the way would
    // change this number.
    row.points = 5000000000ull;
    row.prize = 12.5;
    row.fee.fee = 2.5;
    row.fee.stack = 1500;
    row.is_finished = true;
    // The last three digits would be lost if the time were rounded to thousands on its way through
    // the text.
    row.knockout_time = globals::date_time(1700000000123);
    row.is_det_applied = true;
    row.bounty = 7.25;
    row.is_blocked = true;
    return row;
}

}  // namespace

TEST_F(PlayerResult, RegistersItsFieldsInOrderOnItsTemplate) {
    player_result const row;
    EXPECT_EQ(row.get_template_file(), "templates/tournament_player_result.xml");
    EXPECT_EQ(shape_of(row), result_shape);
    EXPECT_EQ(shape_of(row.competitor), competitor_shape);
    EXPECT_EQ(shape_of(row.fee), fee_shape);
    EXPECT_EQ(row.fee.get_template_file(), "templates/tournament_entrance_values.xml");
    // The trace names the property in a failure, since the expectation itself would only report a
    // false flag.
    for (auto const& [name, value] : row.properties()) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(value->get_flag());
    }
}

// The competitor and the fee are records too: a copy writes and reads its own.
TEST_F(PlayerResult, ACopyHasPropertiesOfItsOwnDownToTheCompetitorAndTheFee) {
    db::player const* const bob =
        db::store::add_player(db::store::add_partner(7, "acme"), 42, "bob");
    player_result const source = knocked_out(*bob);
    player_result copy(source);
    EXPECT_EQ(shape_of(copy), result_shape);
    EXPECT_EQ(shape_of(copy.competitor), competitor_shape);
    EXPECT_EQ(shape_of(copy.fee), fee_shape);
    // Equal texts before the change mean that the differences found below come from the change
    // alone.
    EXPECT_EQ(copy.serialize(json), source.serialize(json));

    // One value on the row itself and one in each nested record. If the copy's properties still
    // referred to the source's fields, these writes would land in the source and leave the copy as
    // it was.
    globals::byte_array changes(R"({"points":"1","fee":{"fee":"9"},"competitor":{"id":"43"}})");
    ASSERT_TRUE(copy.deserialize(changes));
    EXPECT_EQ(copy.points, 1u);
    EXPECT_EQ(copy.fee.fee, 9.0);
    EXPECT_EQ(copy.competitor.get_id(), 43u);
    // The source still holds what knocked_out gave it, on all three records.
    EXPECT_EQ(source.points, 5000000000ull);
    EXPECT_EQ(source.fee.fee, 2.5);
    EXPECT_EQ(source.competitor.get_id(), 42u);
}

TEST_F(PlayerResult, ARowRoundTripsWithItsCompetitorFoundInTheStore) {
    db::partner* const acme = db::store::add_partner(7, "acme");
    db::player const* const bob = db::store::add_player(acme, 42, "bob");
    globals::byte_array bytes = knocked_out(*bob).serialize(json);

    player_result read;
    ASSERT_TRUE(read.deserialize(bytes));
    // Writing the row again compares every property at once, including those not checked one by
    // one below.
    EXPECT_EQ(read.serialize(json), bytes);
    EXPECT_EQ(read.points, 5000000000ull);
    EXPECT_EQ(read.knockout_time, globals::date_time(1700000000123));
    EXPECT_EQ(read.fee.stack, 1500u);
    // The partner is resolved while reading and is the very object in the store, not an equal one.
    // The player is looked up only by the call after it.
    EXPECT_EQ(read.competitor.get_parent(), acme);
    EXPECT_EQ(db::player::get_by_finder(read.competitor), bob);
}

// The game models copy a tournament's rows into their histories by assignment.
TEST_F(PlayerResult, ATournamentsRowsAreCopiedAsValues) {
    db::tournament* const cup =
        db::store::add_tournament(db::store::add_product(3, "poker"), 6, "cup");
    // A pointer to the tournament's own list, so resizing it and setting bounties changes the
    // tournament.
    std::vector<player_result>* const rows = cup->get_result()->get_player_results();
    ASSERT_NE(rows, nullptr);
    EXPECT_TRUE(rows->empty());
    rows->resize(2);
    (*rows)[0].bounty = 1.5;
    (*rows)[1].bounty = 2.5;

    // Starts with one row and receives two, so the list has to grow as well as copy.
    std::vector<player_result> kept(1);
    kept = *rows;
    ASSERT_EQ(kept.size(), 2u);
    // Goes through the copied row's property, as comparing the bounty field alone would not show
    // which row the property refers to.
    property& bounty = property_named(kept[1], "bounty");
    EXPECT_EQ(bounty.get(json, ""), globals::byte_array("2.5"));
    globals::byte_array changed("4");
    // Writes 4 through the kept row's property; the tournament's row must stay at 2.5.
    bounty.set(&changed, "");
    EXPECT_EQ(kept[1].bounty, 4.0);
    EXPECT_EQ((*rows)[1].bounty, 2.5);
}
