/*
 * Checks a table's seat record: the order, tags and default values of its properties, its copies
 * and assignments, and its way through JSON. Seats are held by value, so the tests ask again and
 * again whether a property still reads and writes the seat it belongs to after a copy, an
 * assignment or a move inside a growing vector. filled supplies a seat with telling values, and
 * list_size reads the transaction list through its property, not through the field. The fixture's
 * store is needed where a seat refers to a player.
 */
#include <database/seat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <database/kinds.h>
#include <database/store.h>
#include <globals/byte_array.h>
#include <protocol/collection.h>

#include "record_support.h"

namespace db = vantorin::database;
using protocol::property;
using seat = db::table::seat;
using test_records::property_named;

namespace {

using TableSeat = test_records::model_test;

using test_records::json;

// The middle value is the largest 32-bit unsigned number and would turn into -1 if read as signed;
// the closing 0 shows that a zero is an entry like the others.
std::vector<unsigned> const transactions{7, 4294967295u, 0};

// A seat with every field away from its default.
seat filled(db::player const* player) {
    seat result;
    result.player = player;
    result.is_ready = true;
    result.seat_to_be_in_match = true;
    result.state = 5;
    // Negative and far below -2147483648, so it needs both a sign and more than 32 bits.
    result.sitout_time = -1234567890123;
    // Above 2147483647, so it survives only as an unsigned number.
    result.number_of_matches = 4000000000u;
    result.balance = 1234.56;
    result.bounty = 0.1;
    result.rake_amount = 2.5;
    result.rebuy_amount = 100.0;
    result.apply_penalty = true;
    result.is_straddle = 2;
    // Zero is the telling value here, because the default is 26.
    result.deck_cut_position = 0;
    result.transaction_id = 11;
    result.entry_transaction_id = 12;
    result.reserve_time = 30;
    // Registered as integer_type, unlike the unsigned counters around it, so a negative value has
    // to come through.
    result.is_det_applied = -1;
    result.min_buy_in = 40.0;
    result.win_percent = 37.5;
    result.set_card_dealt(true);
    result.not_played_bets_transactions = transactions;
    return result;
}

unsigned list_size(seat const& owner) {
    // The cast is unchecked and holds only because this property is a collection, which the test
    // of the default seat confirms.
    auto& list =
        static_cast<protocol::collection&>(property_named(owner, "not_played_bets_transactions"));
    // The size comes from the list the property is bound to, so a copy whose property still
    // referred to its source would report the source's size.
    return list.get_accessor()->get_size();
}

}  // namespace

TEST_F(TableSeat, ADefaultSeatWritesItsDefaultsUnderItsPropertiesInOrder) {
    seat const fresh;
    EXPECT_EQ(fresh.get_template_file(), "templates/seat.xml");
    EXPECT_EQ(test_records::shape_of(fresh),
              (test_records::shape{
                  {"player", property::serializer_pointer_type},
                  {"is_ready", property::boolean_type},
                  {"seat_to_be_in_match", property::boolean_type},
                  {"state", property::uinteger_type},
                  {"sitout_time", property::linteger_type},
                  {"number_of_matches", property::uinteger_type},
                  {"balance", property::real_type},
                  {"bounty", property::real_type},
                  {"rake_amount", property::real_type},
                  {"rebuy_amount", property::real_type},
                  {"apply_penalty", property::boolean_type},
                  {"is_straddle", property::uinteger_type},
                  {"deck_cut_position", property::uinteger_type},
                  {"transaction_id", property::uinteger_type},
                  {"entry_transaction_id", property::uinteger_type},
                  {"reserve_time", property::uinteger_type},
                  {"is_det_applied", property::integer_type},
                  {"min_buy_in", property::real_type},
                  {"win_percent", property::real_type},
                  {"is_card_dealt", property::boolean_type},
                  {"not_played_bets_transactions", property::uinteger_type},
              }));
    // Numbers and booleans are written as quoted text, a missing player as null and an empty list
    // as []. Two defaults are not zero: deck_cut_position is 26 and win_percent is -1.
    EXPECT_EQ(fresh.serialize(json),
              globals::byte_array(
                  R"({"player":null,"is_ready":"0","seat_to_be_in_match":"0","state":"0",)"
                  R"("sitout_time":"0","number_of_matches":"0","balance":"0","bounty":"0",)"
                  R"("rake_amount":"0","rebuy_amount":"0","apply_penalty":"0","is_straddle":"0",)"
                  R"("deck_cut_position":"26","transaction_id":"0","entry_transaction_id":"0",)"
                  R"("reserve_time":"0","is_det_applied":"0","min_buy_in":"0",)"
                  R"("win_percent":"-1","is_card_dealt":"0","not_played_bets_transactions":[]})"));
    for (auto const& [name, value] : fresh.properties()) {
        SCOPED_TRACE(name);
        // On a default seat just the player's flag is off. The list's tag above is that of its
        // elements, so is_collection is what sets it apart from a single number.
        EXPECT_EQ(value->get_flag(), name != "player");
        EXPECT_EQ(value->is_collection(), name == "not_played_bets_transactions");
    }
}

TEST_F(TableSeat, ACopyOwnsItsListAndItsProperties) {
    seat const source = filled(nullptr);
    seat copy(source);
    EXPECT_EQ(copy.get_template_file(), "templates/seat.xml");
    EXPECT_EQ(copy.serialize(json), source.serialize(json));

    // One change goes through the list's accessor and one through a property, as each could lead
    // back to the source in its own way.
    copy.get_not_played_bets_transactions()->push_back(8);
    globals::byte_array balance("5");
    property_named(copy, "balance").set(&balance, "");

    EXPECT_EQ(copy.balance, 5.0);
    // Three copied entries and the 8 make four; the source stays at three.
    EXPECT_EQ(list_size(copy), 4u);
    EXPECT_EQ(source.balance, 1234.56);
    EXPECT_EQ(source.not_played_bets_transactions, transactions);
    EXPECT_EQ(list_size(source), 3u);
}

TEST_F(TableSeat, AnAssignmentCopiesTheFieldsAndKeepsTheTargetsProperties) {
    seat target;
    // Keeps the addresses of the property objects, because the question is whether they are the
    // same objects and not whether they look alike.
    std::vector<property const*> before;
    for (auto const& [name, value] : target.properties()) {
        before.push_back(value.get());
    }
    // The right side is a temporary that is gone after this statement. Had the target taken over
    // its properties, they would refer to fields of a destroyed seat.
    target = filled(nullptr);

    std::vector<property const*> after;
    for (auto const& [name, value] : target.properties()) {
        after.push_back(value.get());
    }
    EXPECT_EQ(after, before);
    // Calls filled again to have something to compare with, and writes the target through the
    // properties it kept.
    EXPECT_EQ(target.serialize(json), filled(nullptr).serialize(json));
    EXPECT_EQ(list_size(target), 3u);
}

TEST_F(TableSeat, TheCardDealtFlagGoesThroughItsAccessors) {
    seat subject;
    // The flag is set through the accessor and read through the property, then the other way
    // round, so both must share one value.
    property& flag = property_named(subject, "is_card_dealt");
    subject.set_card_dealt(true);
    EXPECT_EQ(flag.get(json, ""), globals::byte_array("1"));

    globals::byte_array cleared("0");
    flag.set(&cleared, "");
    EXPECT_FALSE(subject.get_card_dealt());
}

// The player travels as its finder and is found again in the store; the numbers
// keep their sign and their full width.
TEST_F(TableSeat, AWholeSeatRoundTripsThroughTheSerializer) {
    db::partner* const acme = db::store::add_partner(7, "acme");
    db::player const* const bob = db::store::add_player(acme, 42, "bob");
    seat const sent = filled(bob);
    globals::byte_array bytes = sent.serialize(json);
    // The player appears as a chain of finders up to the root; the id and name of each level are
    // in the text.
    EXPECT_NE(bytes.find(R"("player":{"partner":{"root":{},"id":"7","name":"acme"},)"
                         R"("id":"42","name":"bob"})"),
              std::string::npos);

    struct target_case {
        char const* name;
        seat before;
    };
    // Five entries against the three that arrive: reading has to drop the surplus, not just
    // overwrite the front. The default seat covers growth from none to three.
    seat longer_list;
    longer_list.not_played_bets_transactions = {1, 2, 3, 4, 5};
    target_case const cases[] = {{"a default seat", seat()}, {"a longer list", longer_list}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases are const, so each run reads into a copy, which also puts the properties of a
        // copied seat to work.
        seat received = c.before;
        ASSERT_TRUE(received.deserialize(bytes));
        EXPECT_EQ(received.player, bob);
        EXPECT_EQ(received.sitout_time, -1234567890123);
        EXPECT_EQ(received.not_played_bets_transactions, transactions);
        EXPECT_TRUE(received.get_card_dealt());
        EXPECT_EQ(received.serialize(json), bytes);
    }

    // A default seat's text has a null player and an empty list. Reading it into a filled seat
    // must clear both fields, unlike a finder that matches nothing, which leaves a reference as it
    // was.
    globals::byte_array nobody = seat().serialize(json);
    seat vacated = filled(bob);
    ASSERT_TRUE(vacated.deserialize(nobody));
    EXPECT_EQ(vacated.player, nullptr);
    EXPECT_TRUE(vacated.not_played_bets_transactions.empty());
}

// The seats are kept by value: each record, moved as its list grows, still writes
// its own fields.
TEST_F(TableSeat, ATableKeepsItsSeatsAsRecordsOfTheirOwn) {
    db::cash_game* const holdem =
        db::store::add_cash_game(db::store::add_product(3, "poker"), 5, "holdem");
    db::table* const table = db::store::add_table(holdem, 21, "final");
    // Points at the table's own list, so what is pushed here is what the table holds.
    std::vector<seat>* const seats = table->get_seats();
    ASSERT_NE(seats, nullptr);
    EXPECT_TRUE(seats->empty());

    // No room is reserved, so the vector moves its earlier seats to new storage as it grows, and
    // their properties have to end up bound to the new places.
    for (int number = 1; number <= 5; ++number) {
        seat next;
        next.balance = number;
        seats->push_back(next);
    }
    for (int index = 0; index < 5; ++index) {
        SCOPED_TRACE(index);
        // Index 0 carries balance 1, and so on up to 5 at index 4. A property bound to a seat's
        // former address would not reliably read that number.
        EXPECT_EQ(property_named((*seats)[index], "balance").get(json, ""),
                  globals::byte_array::from_number(index + 1));
    }
    // Finding the table again gives the same list, so get_seats hands out no copy.
    EXPECT_EQ(holdem->get_table(21)->get_seats(), seats);
}
