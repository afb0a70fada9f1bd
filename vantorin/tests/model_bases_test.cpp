/*
 * Checks the base model classes that the games build on: steps, table and category options,
 * tournament stakes, matches and the match and table histories. Two small derived classes stand in
 * for a game's own: one adds a property to the step, the other counts a virtual call made by the
 * table history. The fixture records trace entries, sets the global db::xml_path and empties the
 * store around each test, so a test sees only the entries and objects it made itself. Serializing
 * to JSON and reading back is the usual way to see whether properties and fields agree.
 */
#include <database/step.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <database/history.h>
#include <database/model_objects.h>
#include <database/options.h>
#include <database/seat.h>
#include <database/store.h>
#include <protocol/serializer.h>
#include <test_support/records_traces.h>

#include "record_support.h"

namespace db = vantorin::database;
using protocol::property;
using test_records::shape_of;

namespace {

using test_records::json;

globals::byte_array bytes(std::string const& text) {
    return globals::byte_array(text);
}

// A game's step as the games build theirs: the base's properties, then its own.
class game_step : public db::step {
public:
    game_step() { register_own(); }
    // A copy has to register step_type itself, since the property must point to the copy's own
    // m_kind. The base's copy constructor runs first, so the order stays the base's properties and
    // then step_type.
    game_step(game_step const& other) : db::step(other), m_kind(other.m_kind) { register_own(); }
    // Only values are assigned. The target registered its properties when it was constructed and
    // they already point to its own fields, so registering here again would add step_type a second
    // time.
    game_step& operator=(game_step const& other) {
        db::step::operator=(other);
        m_kind = other.m_kind;
        return *this;
    }

    int get_step_type_as_integer() const override { return static_cast<int>(m_kind); }
    // The initial 4 is what a newly made step reports as its type; reading "step_type" from JSON
    // overwrites it through the registered pointer.
    unsigned m_kind = 4;

private:
    // Called at the end of both constructors, when the base part is complete. The template path is
    // fixed here from the current db::xml_path, so "templates" gives "templates/game_step.xml".
    void register_own() {
        set_template_file(db::xml_path + "/game_step.xml");
        add_property("step_type", &m_kind);
    }
};

class ModelBases : public test_support::RecordsTraces {
protected:
    // The path has to be set before a test constructs a step, because the step reads it in its
    // constructor.
    void SetUp() override {
        RecordsTraces::SetUp();
        db::xml_path = "templates";
        db::store::reset();
    }
    // The order mirrors SetUp, with the base class last. The path is a global, so it is cleared to
    // keep it from reaching later tests.
    void TearDown() override {
        db::store::reset();
        db::xml_path.clear();
        RecordsTraces::TearDown();
    }
};

}  // namespace

TEST_F(ModelBases, AStepRegistersItsSevenPropertiesBeforeTheGamesOwn) {
    game_step const made;
    EXPECT_EQ(shape_of(made), (test_records::shape{{"current_player", property::uinteger_type},
                                                   {"reserve_time_0", property::uinteger_type},
                                                   {"reserve_time_1", property::uinteger_type},
                                                   {"reserve_time_2", property::uinteger_type},
                                                   {"step_time_0", property::uinteger_type},
                                                   {"step_time_1", property::uinteger_type},
                                                   {"step_time_2", property::uinteger_type},
                                                   {"step_type", property::uinteger_type}}));
    EXPECT_EQ(made.get_template_file(), "templates/game_step.xml");
    EXPECT_EQ(made.get_step_type_as_integer(), 4);
    EXPECT_TRUE(made.is_valid());
    // A plain step has no game type and answers -1, which tells it apart from the 4 of the derived
    // step.
    EXPECT_EQ(db::step().get_step_type_as_integer(), -1);
}

// Index 0 is the acting seat's time, 1 and 2 the seats' when nobody acts; any other
// index reads 0 and takes no write.
TEST_F(ModelBases, AStepKeepsThreeTimesOfEachKindByIndex) {
    db::step made;
    made.set_current_player(2);
    // The loop goes one past the last index on purpose: index 2 stores 12 and 22, while the 13 and
    // 23 offered at index 3 are dropped.
    for (unsigned index = 0; index < 4; ++index) {
        made.set_reserve_time(index, 10 + index);
        made.set_step_time(index, 20 + index);
    }
    EXPECT_EQ(made.get_current_player(), 2u);
    EXPECT_EQ(made.get_reserve_time(0), 10u);
    EXPECT_EQ(made.get_reserve_time(2), 12u);
    EXPECT_EQ(made.get_reserve_time(3), 0u);
    EXPECT_EQ(made.get_step_time(1), 21u);
    EXPECT_EQ(made.get_step_time(3), 0u);
    // The JSON shows that the refused writes did not spill into another field: the three times of
    // each kind still hold what indexes 0 to 2 were given.
    EXPECT_EQ(made.serialize(json).to_string(),
              R"({"current_player":"2","reserve_time_0":"10","reserve_time_1":"11",)"
              R"("reserve_time_2":"12","step_time_0":"20","step_time_1":"21","step_time_2":"22"})");
}

// Copies are values of their own: their properties read their own fields, and an
// assignment takes the fields and keeps the target's properties.
TEST_F(ModelBases, StepCopiesReadAndWriteTheirOwnFields) {
    game_step original;
    original.set_current_player(1);
    original.set_reserve_time(0, 15);
    game_step copy(original);
    // The original changes after the copy was made, so a property still bound to the original's
    // field would show 2 here instead of 1.
    original.set_current_player(2);
    original.m_kind = 7;
    EXPECT_EQ(copy.get_current_player(), 1u);
    EXPECT_EQ(copy.get_reserve_time(0), 15u);
    // Position 1 is right after the opening brace, so current_player is also the first property
    // written.
    EXPECT_EQ(copy.serialize(json).to_string().find(R"("current_player":"1")"), 1u);

    copy = original;
    // Eight is the base's seven properties plus step_type; an assignment that registered
    // properties again would give more.
    EXPECT_EQ(shape_of(copy).size(), 8u);
    EXPECT_EQ(copy.serialize(json), original.serialize(json));

    globals::byte_array read = bytes(R"({"current_player":"3","step_time_2":"9","step_type":"2"})");
    ASSERT_TRUE(copy.deserialize(read));
    EXPECT_EQ(copy.get_current_player(), 3u);
    EXPECT_EQ(copy.get_step_time(2), 9u);
    EXPECT_EQ(copy.get_step_type_as_integer(), 2);
    // The read above wrote 3 into the copy, and the original keeps its 2, so the two share no
    // field after the assignment either.
    EXPECT_EQ(original.get_current_player(), 2u);
}

TEST_F(ModelBases, TableOptionsCarryTheirSeatsAndGameTypeAsProperties) {
    db::table_options options(nullptr, 5);
    EXPECT_EQ(shape_of(options), (test_records::shape{{"number_of_seats", property::uinteger_type},
                                                      {"game_type", property::serializer_type}}));
    // The game_type property is listed even while no game type is set, and the getter answers null
    // until then, so callers have to check it.
    EXPECT_EQ(options.get_game_type(), nullptr);

    options.set_number_of_seats(6);
    options.set_game_type(db::game_type(3, 5, 52, true));
    ASSERT_NE(options.get_game_type(), nullptr);
    // The constructor's arguments 3, 5, 52 and true appear in order as id, type, play_item_count
    // and is_short_deck. The flag is written as "1", quoted like the numbers.
    EXPECT_EQ(options.serialize(json).to_string(),
              R"({"number_of_seats":"6","game_type":{"id":"3","type":"5",)"
              R"("play_item_count":"52","is_short_deck":"1"}})");

    db::table_options copy(options);
    globals::byte_array read = options.serialize(json);
    // These options start without a game type, so reading has to create one before the getters
    // below can be used on it.
    db::table_options other;
    ASSERT_TRUE(other.deserialize(read));
    EXPECT_TRUE(other == options);
    // Equality looks only at the seats and the game type's id, so the type, the deck flag and the
    // item count need checks of their own.
    EXPECT_EQ(other.get_game_type()->type(), 5u);
    EXPECT_TRUE(other.get_game_type()->is_short_deck());
    EXPECT_TRUE(copy == options);
    EXPECT_EQ(copy.get_game_type()->play_item_count(), 52u);
}

// The comparison takes the seats and the game type's id only; nothing is similar to
// missing options.
TEST_F(ModelBases, TableOptionsCompareBySeatsAndGameTypeId) {
    db::table_options left(nullptr, 1);
    db::table_options right(nullptr, 2);
    left.set_number_of_seats(2);
    right.set_number_of_seats(2);
    // The two game types share the id 7 and differ in everything else, and the options have
    // different ids as well, yet with 2 seats each they compare equal.
    left.set_game_type(db::game_type(7, 1, 15, false));
    right.set_game_type(db::game_type(7, 2, 30, true));
    EXPECT_TRUE(left == right);
    EXPECT_TRUE(left.is_similar(&right));
    EXPECT_FALSE(left.is_similar(nullptr));
    right.set_game_type(db::game_type(8, 1, 15, false));
    EXPECT_FALSE(left == right);
    // The id goes back to 7 first, so that the seats, 2 against 3, are the only difference left
    // for the last check.
    right.set_game_type(db::game_type(7, 1, 15, false));
    right.set_number_of_seats(3);
    EXPECT_FALSE(left.is_similar(&right));
}

// Counts from the server above the limits are refused: by a setter with an entry,
// by a read as a whole, which leaves the options as they were.
TEST_F(ModelBases, SeatAndItemCountsAboveTheLimitsAreRefused) {
    db::table_options options(nullptr, 1);
    // Ten seats is the highest count accepted, as the refusal of 11 below shows.
    options.set_number_of_seats(10);
    options.set_game_type(db::game_type(2, 0, 15, false));
    // Entries recorded so far are thrown away, so the list compared below holds just the two
    // refusals.
    take_entries();

    options.set_number_of_seats(11);
    EXPECT_EQ(options.get_number_of_seats(), 10u);
    // The constructor cannot report failure, so it records an entry and leaves the count at 0. The
    // limit is 52, which an earlier test stores without trouble.
    db::game_type const refused(4, 0, 53, false);
    EXPECT_EQ(refused.play_item_count(), 0u);
    EXPECT_EQ(take_entries(), (std::vector<std::string>{"database/src/options set_number_of_seats",
                                                        "database/src/options game_type"}));

    globals::byte_array const before = options.serialize(json);
    // The second text has an acceptable seat count of 2 ahead of a refused item count of 53. The
    // options must still show 10 seats afterwards, so a read that fails late must not leave its
    // earlier values behind.
    for (char const* text : {R"({"number_of_seats":"11"})",
                             R"({"number_of_seats":"2","game_type":{"play_item_count":"53"}})"}) {
        SCOPED_TRACE(text);
        globals::byte_array read = bytes(text);
        EXPECT_FALSE(options.deserialize(read));
        EXPECT_EQ(options.serialize(json), before);
    }
}

TEST_F(ModelBases, CategoryOptionsRefuseOnlyWhatIsMissing) {
    db::table_category_options const category(nullptr, 0);
    db::table_options const options;
    EXPECT_TRUE(category.is_valid_table_options(&options));
    EXPECT_FALSE(category.is_valid_table_options(nullptr));
    EXPECT_FALSE(category.is_valid_table(nullptr));
    EXPECT_FALSE(category.is_valid_tournament(nullptr));
    EXPECT_FALSE(category.is_valid_cyclone(nullptr));
    EXPECT_FALSE(category.is_valid_cash_game(nullptr));
}

TEST_F(ModelBases, ATournamentKeepsItsCurrentToursStakes) {
    db::tournament* const tournament =
        db::store::add_tournament(db::store::add_product(4, "seka"), 6, "");
    db::tour_options* const tour = tournament->get_current_tour_options();
    tour->set_min_stake(10);
    // This is the largest 64-bit unsigned value, so a stake kept in a narrower type or in a double
    // would not come back exactly.
    tour->set_max_stake(18446744073709551615ull);
    EXPECT_EQ(tour->get_min_stake(), 10u);
    // The stake was set through the pointer from the first call and is read through a second call,
    // so the tournament hands out its own options and not a copy.
    EXPECT_EQ(tournament->get_current_tour_options()->get_max_stake(), 18446744073709551615ull);
    EXPECT_EQ(tour->get_owner(), tournament);
    EXPECT_EQ(tournament->get_tournament_options()->get_owner(), tournament);
}

// The base match knows no players: it answers the neutral values.
TEST_F(ModelBases, TheBaseMatchGivesNeutralAnswers) {
    db::match const match(nullptr, 4, "load");
    // A real player is passed, so the negative answers below do not come from a null argument.
    db::player const somebody(nullptr, 1, "");
    EXPECT_EQ(match.get_name(), "load");
    EXPECT_EQ(match.get_next_player(1, 0), 0u);
    EXPECT_EQ(match.get_previous_player(1, 0), 0u);
    EXPECT_FALSE(match.is_in_match(&somebody));
    EXPECT_EQ(match.get_position(&somebody), 0u);
    EXPECT_EQ(match.get_balance(1), 0.0);
    EXPECT_EQ(db::match::get_type_name(), "vantorin::database::match");
}

TEST_F(ModelBases, AMatchHistoryKeepsCopiesOfTheSeatsItIsGiven) {
    std::vector<db::table::seat> seats(2);
    seats[1].balance = 25.0;
    db::match_history history(nullptr, 8);
    history.set_table_name("t9");
    history.set_seats(&seats);
    // The history took its copy while the balance was 25, so the change to 30 must not reach it.
    seats[1].balance = 30.0;
    // A null argument is ignored and does not clear the seats: both are still there below.
    history.set_seats(nullptr);
    ASSERT_EQ(history.get_seats()->size(), 2u);
    EXPECT_EQ((*history.get_seats())[1].balance, 25.0);
    EXPECT_EQ(history.get_id(), 8u);
    EXPECT_EQ(history.get_table_name(), "t9");
    history.set_cursor(3);
    EXPECT_EQ(history.get_cursor(), 3u);
}

// The newest history is the current one; moving past either end gives null and
// stays at the end.
TEST_F(ModelBases, AHistoryMovesThroughItsFinishedMatches) {
    db::history history;
    // With no matches, both directions give null.
    EXPECT_EQ(history.get_next_match(), nullptr);
    EXPECT_EQ(history.get_previous_match(), nullptr);
    for (unsigned id = 1; id <= 3; ++id) {
        history.add_match(new db::match_history(nullptr, id));
    }
    // A null match is not added, so the size stays at 3.
    history.add_match(nullptr);
    EXPECT_EQ(history.matches().size(), 3u);

    std::vector<unsigned> visited;
    // The position starts at match 3, so going back visits 2 and 1, and the null that follows ends
    // the loop with the position still at 1. That is why the next two steps forward give 2 and 3
    // before null.
    while (auto const previous = history.get_previous_match()) {
        visited.push_back(previous->get_id());
    }
    EXPECT_EQ(history.get_next_match()->get_id(), 2u);
    EXPECT_EQ(history.get_next_match()->get_id(), 3u);
    EXPECT_EQ(history.get_next_match(), nullptr);
    EXPECT_EQ(visited, (std::vector<unsigned>{2, 1}));
}

namespace {

// A game's table history that counts what the base calls on it.
class counting_history : public db::table_history {
public:
    using db::table_history::table_history;
    // The base reaches this through a virtual call, so the counter shows whether it asks the
    // game's history to leave its events.
    void leave_from_events() override { ++m_leaves; }
    int m_leaves = 0;
};

}  // namespace

TEST_F(ModelBases, StoppingTheCurrentMatchLeavesTheGamesEvents) {
    db::table* const table = db::store::add_table(
        db::store::add_cash_game(db::store::add_product(2, "backgammon"), 1, ""), 3, "", 2);
    counting_history history(table);
    EXPECT_EQ(history.get_table(), table);
    EXPECT_FALSE(history.does_current_match_exist());
    // There is no current match until this call, so it has to come before the stop for there to be
    // one to end.
    history.handle_match_create(1, "new");
    history.stop_persisting_current_match();
    // The count covers both calls above, so the leave happens exactly once over creating and
    // stopping a match.
    EXPECT_EQ(history.m_leaves, 1);
}
