/*
 * Drives a session::table_session through tables, matches, games, histories and commands, and
 * checks the objects it builds, the events it raises and what is left when it ends. The test
 * models derive from the framework's classes and hold a counter, so a test can tell from alive()
 * when an object is freed. The fixture opens a session before each test and joins a recording
 * listener to the events registered by then; tests read the records from m_seen or through
 * take_names(). The event registry, the store and the counts are static and shared by the tests,
 * so listeners and sessions have to be gone before the next test begins.
 */
#include <session/table_session.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <controller/slave_core.h>
#include <database/finder.h>
#include <database/match.h>
#include <database/multi_parent_finder.h>
#include <database/seat.h>
#include <database/store.h>
#include <events/manager.h>
#include <events/registration.h>
#include <globals/exception.h>
#include <globals/int_to_type.h>
#include <network/manager.h>

namespace db = vantorin::database;
using db::store;
using events::manager;

namespace {

auto const json = protocol::utilities::json;

// How many objects of each counted model kind are alive, by kind name.
std::map<std::string, int>& alive() {
    // The map is made on first use. A kind stays in it at 0 after its last object dies, which lets
    // the teardown test walk the kinds that were built and check each count.
    static std::map<std::string, int> counts;
    return counts;
}

// Held as a member, it counts its owner up on construction and down on destruction. Copying is
// deleted because a copy would count down without having counted up; this also keeps the models
// that hold it from being copied.
struct alive_count {
    explicit alive_count(std::string kind) : m_kind(std::move(kind)) { ++alive()[m_kind]; }
    alive_count(alive_count const&) = delete;
    ~alive_count() { --alive()[m_kind]; }
    std::string m_kind;
};

// The property ties the name "points" to the address of m_points, so object data such as
// {"points":"21"} ends up in the member that the test reads.
class test_game : public db::game {
public:
    test_game(object* owner, unsigned id, std::string const& name) : db::game(owner, id, name) {
        add_property("points", &m_points);
    }
    unsigned m_points = 0;
    alive_count m_count{"game"};
};

// Builds its game on "e_game_create" for itself, as a game's match does.
class test_match : public db::match {
public:
    test_match(object* owner, unsigned id, std::string const& mode) : db::match(owner, id, mode) {
        add_property("score", &m_score);
        // The match joins with itself as the key, and make_game receives the id and name that the
        // event carries as arguments 2 and 3. The game is thus built while the event is being
        // raised, not by a direct call from the test.
        manager::join1(three("e_game_create"), &test_match::make_game, this,
                       static_cast<db::match*>(this), manager::normal);
    }
    ~test_match() override {
        // Leaving repeats the event name, the object, the db::match pointer and the priority given
        // to join1. Without it the registry would keep a listener to a destroyed match, and the
        // next "e_game_create" could reach it.
        manager::leave1("e_game_create", this, static_cast<db::match*>(this), manager::normal);
    }
    void make_game(unsigned id, std::string const& name) { create_game<test_game>(id, name); }

    unsigned m_score = 0;
    alive_count m_count{"match"};

private:
    using three = manager::event_type_coordinator<quillon::generic::int_to_type<3>>;
};

class test_board : public db::board {
public:
    test_board(object* owner, unsigned id, std::string const& name) : db::board(owner, id, name) {
        add_property("dice", &m_dice);
    }
    // Counts the calls instead of setting a flag, so that a test can require exactly one for an
    // opened table.
    void initialize_ended() override { ++m_initializations; }
    int m_dice = 0;
    int m_initializations = 0;
    alive_count m_count{"board"};
};

class test_options : public db::table_options {
public:
    test_options(object* owner, unsigned id) : db::table_options(owner, id) {}
    alive_count m_count{"options"};
};

class test_category_options : public db::table_category_options {
public:
    test_category_options(object* owner, unsigned id) : db::table_category_options(owner, id) {}
    alive_count m_count{"category options"};
};

class test_history : public db::table_history {
public:
    explicit test_history(db::table* table) : db::table_history(table) {}
    // Keeps the mode beside the id, because a history hears of "new" and "load" matches alike and
    // the order of arrival is compared as well.
    void handle_match_create(int id, std::string const& mode) override {
        m_matches.emplace_back(id, mode);
    }
    std::vector<std::pair<int, std::string>> m_matches;
    alive_count m_count{"history"};
};

session::game_models test_models() {
    return session::models_of<test_match, test_board, test_options, test_category_options>();
}

// Three seats: player 11 ready in seat 1, seat 2 free, player 12 sitting out in seat 3.
session::table_setup poker_table() {
    session::table_setup setup;
    setup.product = 3;
    setup.container_id = 5;
    setup.table_id = 9;
    setup.seats = {{11, true, 0, 1500.0, true}, {}, {12, false, 5, 800.0, false}};
    setup.game_type = {2, 5, 52, false};
    return setup;
}

// Every listener joined anywhere in the registry.
std::int64_t joins() {
    std::int64_t total = 0;
    // A name can have several wrappers, and a slot may be null and then counts as 0. The sum
    // covers the whole process, listeners of the fixture included, so it is useful as a difference
    // between two moments and not as an absolute number.
    for (auto const& [name, wrappers] : manager::m_event_wrappers_map) {
        for (events::base_wrapper const* wrapper : wrappers) {
            total += wrapper != nullptr ? wrapper->get_number_of_joins() : 0;
        }
    }
    return total;
}

std::size_t objects_in_store() {
    std::size_t total = 0;
    // Walks the kinds by number from 0 up to and including game_type. A kind numbered above
    // game_type would not be counted, so a new last kind has to replace it as the bound.
    for (std::uint32_t of = 0; of <= static_cast<std::uint32_t>(db::kind::game_type); ++of) {
        total += store::count(static_cast<db::kind>(of));
    }
    return total;
}

// Records every event the session raises, as its serialization; the session
// itself is each test's.
class TableSession : public testing::Test {
protected:
    void SetUp() override {
        // The counts have to be cleared while no counted object is alive, or a later destructor
        // would take a kind below 0. The previous test's TearDown has ended its session by now.
        alive().clear();
        m_session = std::make_unique<session::table_session>();
        // The session is made first, and the listeners join the events that the registry holds at
        // this point. An event registered later, for example by binding a director, is not
        // recorded. The names are kept in m_recorded so that TearDown leaves exactly what was
        // joined here, even if the registry has grown.
        for (auto const& [name, wrappers] : manager::m_event_wrappers_map) {
            m_recorded.push_back(name);
            events::utilities::join_serializer_listener(
                name, manager::lowest, this,
                [this](globals::byte_array& bytes) { m_seen.push_back(bytes.to_string()); });
        }
    }
    // The listeners capture the fixture, so they must leave before it is destroyed. They leave
    // ahead of the session, which keeps the events of its end out of m_seen. A test may have reset
    // m_session already; resetting an empty pointer does nothing.
    void TearDown() override {
        for (std::string const& name : m_recorded) {
            events::utilities::leave_serializer_listener(name, manager::lowest, this);
        }
        m_session.reset();
    }

    // The names of the events seen since the last take.
    std::vector<std::string> take_names() {
        std::vector<std::string> names;
        for (std::string const& seen : m_seen) {
            // The searched text is 8 characters long, so adding 8 lands on the first character of
            // the name. In {"event":{"name":"e_game_delete" it is found at 10, the name starts at
            // 18 and the closing quote is at 31, which gives 13 characters. The event's name comes
            // before its arguments, so the first match is the right one.
            auto const start = seen.find(R"("name":")") + 8;
            names.push_back(seen.substr(start, seen.find('"', start) - start));
        }
        // Clearing makes each take start afresh; tests also call this just to drop the events of
        // their setup.
        m_seen.clear();
        return names;
    }

    std::unique_ptr<session::table_session> m_session;
    std::vector<std::string> m_recorded;
    std::vector<std::string> m_seen;
};

// Gives the text by which an event's serialization refers to the table, so that expected events
// can be put together without spelling out the finder's format.
std::string reference(db::table const& table) {
    return table.generate_finder().serialize(json).to_string();
}

}  // namespace

TEST_F(TableSession, RaisesTheCreationEventsInTheFrameworksOrder) {
    m_session->use_models(3, test_models());
    db::table* const table = m_session->open_table(poker_table());
    // The setup names no container kind, so the owner is a cash game and the cast holds.
    auto* const cash = static_cast<db::cash_game*>(table->get_owner());
    m_session->start_match(table, 1);
    m_session->start_game(table, 4, "new");
    // The game is still running here. Ending the match deletes it first, which is why
    // "e_game_delete" comes before "e_match_delete" in the expected list.
    m_session->end_match(table);

    std::string const table_reference = reference(*table);
    std::string const cash_reference = cash->generate_finder().serialize(json).to_string();
    // The whole list is compared, so an extra event or a changed order fails as well as a missing
    // one. The container's options are announced before the table, and the table before its board.
    std::vector<std::string> const expected = {
        R"({"event":{"name":"e_table_category_options_create","argument_2":"0",)"
        R"("argument_3":"new"}})",
        R"({"event":{"name":"e_cash_game_table_options_create","argument_1":)" + cash_reference +
            "}}",
        R"({"event":{"name":"e_cash_game_table_create","argument_1":)" + cash_reference +
            R"(,"argument_2":"9","argument_3":"new"}})",
        R"({"event":{"name":"e_board_create","argument_1":)" + table_reference +
            R"(,"argument_2":"9","argument_3":"new"}})",
        R"({"event":{"name":"e_match_create","argument_1":)" + table_reference +
            R"(,"argument_2":"1","argument_3":"new"}})",
        R"({"event":{"name":"e_game_create","argument_2":"4","argument_3":"new"}})",
        R"({"event":{"name":"e_game_delete","argument_2":"4"}})",
        R"({"event":{"name":"e_match_delete","argument_1":)" + table_reference +
            R"(,"argument_2":"1"}})",
    };
    EXPECT_EQ(m_seen, expected);
}

TEST_F(TableSession, ATableGetsItsSeatsItsOptionsAndItsGamesModels) {
    m_session->use_models(3, test_models());
    db::table* const table = m_session->open_table(poker_table());

    // An ASSERT, because the lines below index the seats 0 to 2 and would read past the end of a
    // shorter list.
    ASSERT_EQ(table->get_seats()->size(), 3u);
    db::table::seat const& first = (*table->get_seats())[0];
    EXPECT_EQ(first.player, m_session->get_player(11));
    EXPECT_TRUE(first.is_ready);
    EXPECT_EQ(first.balance, 1500.0);
    EXPECT_TRUE(first.seat_to_be_in_match);
    db::table::seat const& free = (*table->get_seats())[1];
    EXPECT_EQ(free.player, nullptr);
    EXPECT_FALSE(free.seat_to_be_in_match);
    db::table::seat const& last = (*table->get_seats())[2];
    EXPECT_EQ(last.player->get_id(), 12u);
    EXPECT_FALSE(last.is_ready);
    EXPECT_EQ(last.state, 5u);
    EXPECT_FALSE(last.seat_to_be_in_match);
    EXPECT_EQ(table->get_name(), "table_9");
    EXPECT_EQ(table->get_product_id(), 3u);

    // The cast succeeds just for the type given to use_models, so a base options object would show
    // up as null. The options belong to the container, which is also the owner of the table.
    auto* const options = dynamic_cast<test_options*>(table->get_table_options(0));
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->get_owner(), table->get_owner());
    EXPECT_EQ(options->get_number_of_seats(), 3u);
    ASSERT_NE(options->get_game_type(), nullptr);
    EXPECT_EQ(options->get_game_type()->get_id(), 2u);
    EXPECT_EQ(options->get_game_type()->type(), 5u);
    EXPECT_EQ(alive()["category options"], 1);

    auto* const board = dynamic_cast<test_board*>(table->get_board(0));
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->m_initializations, 1);
    EXPECT_NE(dynamic_cast<test_match*>(m_session->start_match(table, 1)), nullptr);
    EXPECT_EQ(table->get_number_of_matches(), 1u);
    // A match started with "load" leaves the number of matches at 1, where the "new" one before it
    // raised it from 0.
    m_session->start_match(table, 2, "load");
    EXPECT_EQ(table->get_number_of_matches(), 1u);
}

TEST_F(TableSession, EachContainerKindGetsItsOptionsTheSameWay) {
    m_session->use_models(4, test_models());
    struct kind_case {
        char const* name;
        session::container_kind container;
        char const* options_event;
        bool is_tournament;
        bool is_cyclone;
    };
    kind_case const cases[] = {
        {"tournament", session::container_kind::tournament, "e_tournament_table_options_create",
         true, false},
        {"cyclone", session::container_kind::cyclone, "e_cyclone_table_options_create", false,
         true},
    };
    unsigned table_id = 1;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        session::table_setup setup = poker_table();
        setup.product = 4;
        setup.container = c.container;
        // The first case opens table 1 and the second table 2. Both tables stay open in the same
        // session and share the container id 5, so ids of different container kinds do not clash.
        setup.table_id = table_id++;
        db::table* const table = m_session->open_table(setup);
        EXPECT_EQ(table->is_tournament_table(), c.is_tournament);
        EXPECT_EQ(table->is_cyclone_table(), c.is_cyclone);
        EXPECT_NE(dynamic_cast<test_options*>(table->get_table_options(0)), nullptr);
        // Taking the names empties the record, so the second case sees just its own events.
        std::vector<std::string> const names = take_names();
        EXPECT_NE(std::find(names.begin(), names.end(), c.options_event), names.end());
        EXPECT_EQ(std::count(names.begin(), names.end(), "e_cash_game_table_create"), 0);
    }
}

// Without a director or models for the product, the base options stand in and no
// match or board is built.
TEST_F(TableSession, WithoutModelsTheBaseOptionsStandIn) {
    db::table* const table = m_session->open_table(poker_table());
    db::table_options const* const options = table->get_table_options(0);
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->get_number_of_seats(), 3u);
    EXPECT_EQ(options->get_game_type()->get_id(), 2u);
    // A match that cannot be built is reported as null, not as an error. Starting a game then has
    // no match to put it in, and that does throw.
    EXPECT_EQ(m_session->start_match(table, 1), nullptr);
    EXPECT_THROW(m_session->start_game(table, 1), globals::exception);
}

TEST_F(TableSession, AGameIsFreedAfterItsDeleteEventBeforeTheNextStarts) {
    m_session->use_models(3, test_models());
    db::table* const table = m_session->open_table(poker_table());
    db::match* const match = m_session->start_match(table, 1);
    take_names();

    EXPECT_NE(dynamic_cast<test_game*>(m_session->start_game(table, 1)), nullptr);
    EXPECT_EQ(alive()["game"], 1);
    // Starting game 2 ends game 1 first, so the count stays at 1 and never reaches 2. Index 0
    // gives the game in play, while the number of games goes on counting those that have ended.
    m_session->start_game(table, 2);
    EXPECT_EQ(alive()["game"], 1);
    EXPECT_EQ(match->get_game(0)->get_id(), 2u);
    EXPECT_EQ(match->get_number_of_games(), 2u);
    m_session->end_game(table);
    EXPECT_EQ(alive()["game"], 0);
    EXPECT_EQ(match->get_game(0), nullptr);
    // Ending again with no game in play is allowed and raises nothing, so the list below holds two
    // creations and two deletions.
    m_session->end_game(table);
    EXPECT_EQ(take_names(), (std::vector<std::string>{"e_game_create", "e_game_delete",
                                                      "e_game_create", "e_game_delete"}));
}

TEST_F(TableSession, ANewMatchEndsTheMatchTheTableHolds) {
    m_session->use_models(3, test_models());
    db::table* const table = m_session->open_table(poker_table());
    m_session->start_match(table, 1);
    m_session->start_game(table, 1);
    take_names();

    // No end_game or end_match comes before this call. The session ends the game, then the old
    // match, and only then creates match 2, so the two matches are never alive together.
    m_session->start_match(table, 2);
    EXPECT_EQ(alive()["match"], 1);
    EXPECT_EQ(alive()["game"], 0);
    EXPECT_EQ(table->get_match(0)->get_id(), 2u);
    EXPECT_EQ(take_names(),
              (std::vector<std::string>{"e_game_delete", "e_match_delete", "e_match_create"}));
    m_session->end_match(table);
    EXPECT_EQ(alive()["match"], 0);
    EXPECT_EQ(table->get_match(0), nullptr);
}

// The framework reads the server's data into the objects; a refused read changes
// nothing, and a missing object takes none.
TEST_F(TableSession, ObjectDataIsReadIntoTheBoardTheMatchAndTheGame) {
    m_session->use_models(3, test_models());
    db::table* const table = m_session->open_table(poker_table());
    // The object is missing at this point, so the update returns false and does not throw; the
    // same holds for the game further down.
    EXPECT_FALSE(m_session->update_match(table, globals::byte_array(R"({"score":"3"})")));
    auto* const match = static_cast<test_match*>(m_session->start_match(table, 1));
    EXPECT_FALSE(m_session->update_game(table, globals::byte_array(R"({"points":"3"})")));
    auto* const game = static_cast<test_game*>(m_session->start_game(table, 1));
    auto* const board = static_cast<test_board*>(table->get_board(0));

    EXPECT_TRUE(m_session->update_board(table, globals::byte_array(R"({"dice":"-6"})")));
    EXPECT_TRUE(m_session->update_match(table, globals::byte_array(R"({"score":"7"})")));
    EXPECT_TRUE(m_session->update_game(table, globals::byte_array(R"({"points":"21"})")));
    EXPECT_EQ(board->m_dice, -6);
    EXPECT_EQ(match->m_score, 7u);
    EXPECT_EQ(game->m_points, 21u);

    // The four refusals are a value that is no number, JSON that breaks off, an array in place of
    // an object, and an object in place of a value. The score has to stay at the 7 read above
    // after each of them.
    for (char const* refused : {R"({"score":"seven"})", "{", "[]", R"({"score":{}})"}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(m_session->update_match(table, globals::byte_array(refused)));
        EXPECT_EQ(match->m_score, 7u);
    }
}

// The options a table plays by are its container's: data read into them reaches
// every table of the container.
TEST_F(TableSession, ReadsObjectDataIntoTheTablesOptions) {
    db::table* const table = m_session->open_table(poker_table());
    db::table_options* const options = table->get_table_options(0);
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(
        m_session->update_options(table, globals::byte_array(R"({"number_of_seats":"2"})")));
    EXPECT_EQ(options->get_number_of_seats(), 2u);
    // Eleven seats are refused here just as they are in a setup, and the 2 read before stays. That
    // 2 is below the three seats the table was opened with, so the options can differ from the
    // table's own seat list.
    EXPECT_FALSE(
        m_session->update_options(table, globals::byte_array(R"({"number_of_seats":"11"})")));
    EXPECT_EQ(options->get_number_of_seats(), 2u);
}

TEST_F(TableSession, AHeldHistoryHearsOfEachNewMatchAndGoesWithItsTable) {
    db::table* const table = m_session->open_table(poker_table());
    // The session takes ownership and hands back a plain pointer, which is good until the table
    // closes. No models are in use, so the two start_match calls build no match, and the history
    // is told of them all the same.
    test_history* const history = m_session->hold_history(std::make_unique<test_history>(table));
    m_session->start_match(table, 1);
    m_session->start_match(table, 2, "load");
    EXPECT_EQ(history->m_matches,
              (std::vector<std::pair<int, std::string>>{{1, "new"}, {2, "load"}}));
    m_session->close_table(table);
    // The history is gone by now and its pointer must not be used, so the count is read instead.
    // The lookup after it shows that the cash game outlives the table and no longer lists it.
    EXPECT_EQ(alive()["history"], 0);
    EXPECT_EQ(
        static_cast<db::cash_game*>(store::find(db::kind::cash_game, m_session->get_product(3), 5))
            ->get_table(9),
        nullptr);
    EXPECT_THROW(m_session->start_match(table, 3), globals::exception);
}

// A setup the store refuses, or that clashes with what is there, throws and opens
// nothing.
TEST_F(TableSession, SetupsTheStoreRefusesAreErrors) {
    struct refused_case {
        char const* name;
        session::table_setup setup;
    };
    // The five cases begin as the same accepted setup, and each then changes what its name tells.
    std::vector<refused_case> cases(5, {"", poker_table()});
    cases[0].name = "eleven seats";
    cases[0].setup.seats.resize(11);
    cases[1].name = "53 play items";
    cases[1].setup.game_type.play_item_count = 53;
    cases[2].name = "game type id 0";
    cases[2].setup.game_type.id = 0;
    cases[3].name = "an unknown product";
    cases[3].setup.product = 9;
    cases[4].name = "a game type id in use with other values";
    // A table id that is not taken, so that the clash left is game type 2 with another short deck
    // value than the open table's.
    cases[4].setup.table_id = 10;
    cases[4].setup.game_type.is_short_deck = true;
    db::table const* const open = m_session->open_table(poker_table());
    std::size_t const tables = store::count(db::kind::table);
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(m_session->open_table(c.setup), globals::exception);
    }
    session::table_setup again = poker_table();
    // The same table id once more, now with two seats. It has to throw and leave the open table's
    // options at three.
    again.seats.resize(2);
    EXPECT_THROW(m_session->open_table(again), globals::exception);
    EXPECT_EQ(store::count(db::kind::table), tables);
    EXPECT_EQ(open->get_table_options(0)->get_number_of_seats(), 3u);
}

// The tables of a container share its options: while one is open, a table of another
// game type or number of seats is refused, naming the open table and its value, before
// anything changes; one that agrees opens and leaves the options, the server's data in
// them included, as they are. Another container, or one whose tables are all closed,
// takes the new values.
TEST_F(TableSession, ATableNeverChangesTheOptionsOfTheLiveTablesOfItsContainer) {
    m_session->use_models(3, test_models());
    db::table* const live = m_session->open_table(poker_table());
    db::table_options* const options = live->get_table_options(0);
    // Sets the play items to 36, unlike the 52 in the setup. The difference later shows whether
    // opening a table has written the setup's values over the server's data.
    ASSERT_TRUE(m_session->update_options(
        live, globals::byte_array(R"({"game_type":{"play_item_count":"36"}})")));

    struct refused_case {
        char const* name;
        unsigned game_type_id;
        std::size_t seats;
        std::string reason;
    };
    // Ten seats is below the eleven that a setup may not have, so this refusal comes from the
    // comparison with the live table and not from a limit on seats.
    refused_case const cases[] = {
        {"another game type", 3, 3,
         "table 10 would set the container's game type to 3, but live table 9 has 2"},
        {"fewer seats", 2, 2,
         "table 10 would set the container's number of seats to 2, but live table 9 has 3"},
        {"more seats", 2, 10,
         "table 10 would set the container's number of seats to 10, but live table 9 has 3"},
    };
    std::size_t const objects = objects_in_store();
    take_names();
    for (refused_case const& c : cases) {
        SCOPED_TRACE(c.name);
        session::table_setup setup = poker_table();
        setup.table_id = 10;
        setup.game_type.id = c.game_type_id;
        setup.seats.resize(c.seats);
        try {
            m_session->open_table(setup);
            // Reached when nothing was thrown; without it a table that opened would skip the check
            // of the reason.
            ADD_FAILURE() << "opened";
        } catch (globals::exception const& refused) {
            EXPECT_EQ(refused.what(), c.reason);
        }
        // The store holds as many objects as before and no event was raised, which shows that the
        // refusal comes before any part of the table is built.
        EXPECT_EQ(objects_in_store(), objects);
        EXPECT_TRUE(take_names().empty());
        EXPECT_EQ(options->get_number_of_seats(), 3u);
        EXPECT_EQ(options->get_game_type()->get_id(), 2u);
    }

    session::table_setup agreeing = poker_table();
    agreeing.table_id = 10;
    // Agreement is judged by game type id and number of seats. The setup says 52 play items where
    // the shared game type now has 36, yet the table opens and the 36 stays.
    db::table* const beside = m_session->open_table(agreeing);
    EXPECT_EQ(beside->get_table_options(0), options);
    EXPECT_EQ(options->get_game_type()->play_item_count(), 36u);

    // Container 6 has no live table, so game type 3 and two seats are accepted there while
    // container 5 keeps its own values.
    session::table_setup elsewhere = poker_table();
    elsewhere.container_id = 6;
    elsewhere.table_id = 11;
    elsewhere.game_type.id = 3;
    elsewhere.seats.resize(2);
    EXPECT_EQ(m_session->open_table(elsewhere)->get_table_options(0)->get_number_of_seats(), 2u);

    m_session->close_table(live);
    // Both tables have to be closed, since either one alive would still hold the container to game
    // type 2 and three seats.
    m_session->close_table(beside);
    session::table_setup after = elsewhere;
    after.container_id = 5;
    after.table_id = 12;
    m_session->open_table(after);
    // The options object belongs to the container and is still there after its tables closed. The
    // new table rewrites it in place: two seats, game type 3, and the setup's 52 play items.
    EXPECT_EQ(options->get_number_of_seats(), 2u);
    EXPECT_EQ(options->get_game_type()->get_id(), 3u);
    EXPECT_EQ(options->get_game_type()->play_item_count(), 52u);
}

TEST_F(TableSession, OnlyOneSessionIsOpenAtATime) {
    // The fixture's session is open, so constructing a second one throws. Once the first is reset,
    // the same expression builds a session and destroys it at once.
    EXPECT_THROW(session::table_session(), globals::exception);
    m_session.reset();
    EXPECT_NO_THROW(session::table_session());
}

// The slave's name comes from outside: a director that makes no slave of it is told
// with the name quoted and escaped, a long one cut with its length.
TEST_F(TableSession, ASlaveNotMadeIsToldWithItsNameQuoted) {
    session::director_binding const director =
        session::load_director("session_test_director", TEST_DIRECTOR_FOLDER);
    try {
        m_session->connect(director, "poker\n" + std::string(70, 't'));
        ADD_FAILURE() << "connected";
    } catch (globals::exception const& refused) {
        // The length counts the bytes before escaping: 5 letters, 1 line end and 70 times t make
        // 76. The cut keeps 64 bytes, which is the first 6 and 58 times t, although the line end
        // is shown as two characters.
        EXPECT_EQ(refused.what(), "Director session_test_director made no slave \"poker\\n" +
                                      std::string(58, 't') + "...\" (76 bytes)");
    }
}

// A whole session: a bound director, models, a table, a connection, a held
// history, a match and a game; its end leaves no listener joined and no object
// alive.
TEST_F(TableSession, TeardownLeavesNoListenerJoinedAndNoObjectAlive) {
    // The fixture's session has to end first, as a second one could not open beside it. The
    // subscriptions are static too and are cleared so that the count of 4 below is this session's
    // alone. The fixture's recording listeners are still joined and belong to the number that the
    // end is compared with.
    m_session.reset();
    network::manager::clear_subscriptions();
    std::int64_t const joined_before = joins();
    {
        session::table_session whole;
        session::director_binding const director =
            session::load_director("session_test_director", TEST_DIRECTOR_FOLDER);
        whole.bind(director);
        whole.use_models(3, test_models());
        db::table* const table = whole.open_table(poker_table());
        vantorin::controller::slave* const slave = whole.connect(director, "test_table_9");
        EXPECT_EQ(slave->connecting_calls(), 1u);
        EXPECT_EQ(slave->connected_calls(), 1u);
        EXPECT_EQ(network::manager::subscriptions().size(), 4u);
        // This connect throws, and the first connection stays in use: the commands below still
        // reach its slave.
        EXPECT_THROW(whole.connect(director, "poker_table_9"), globals::exception);

        std::vector<std::string> actions;
        // The address of this local serves as the listener's identity, so leaving has to pass the
        // same one. The listener writes to actions, which is destroyed before the session is, so
        // it must leave within this scope.
        int const key = 0;
        events::utilities::join_serializer_listener(
            "e_session_test_action", manager::normal, &key,
            [&actions](globals::byte_array& bytes) { actions.push_back(bytes.to_string()); });
        EXPECT_EQ(
            whole.command("test_table_9", session::command_bytes("e_session_test_action", *table,
                                                                 whole.get_player(11), R"(["8"])")),
            std::nullopt);
        events::utilities::leave_serializer_listener("e_session_test_action", manager::normal,
                                                     &key);
        ASSERT_EQ(actions.size(), 1u);
        // The command's first value arrives as the event's argument 3.
        EXPECT_NE(actions[0].find(R"("argument_3":"8")"), std::string::npos);
        // The slave drops what it refuses; the caller learns why.
        EXPECT_EQ(whole.command("test_table_9",
                                session::command_bytes("e_session_test_action", *table,
                                                       whole.get_player(11), R"(["eight"])")),
                  std::optional<std::string>(
                      "Command refused: event \"e_session_test_action\" refuses a value: args[0] "
                      "takes a whole number from 0 to 4294967295, not \"eight\""));
        // A command for another slave's name gives no error even though its bytes are no JSON. An
        // empty result therefore means that nothing was refused, not that the command was carried
        // out.
        EXPECT_EQ(whole.command("test_table_8", globals::byte_array("no JSON", -1)), std::nullopt);
        EXPECT_EQ(actions.size(), 1u);

        whole.hold_history(std::make_unique<test_history>(table));
        whole.start_match(table, 1);
        whole.start_game(table, 1);
        // Shows that the session did join listeners, without which the equal numbers after the
        // scope would prove nothing.
        EXPECT_GT(joins(), joined_before);
    }
    EXPECT_EQ(joins(), joined_before);
    // The store has to be empty outright, not just back at an earlier number, because no other
    // session is open to own objects.
    EXPECT_EQ(objects_in_store(), 0u);
    for (auto const& [kind, count] : alive()) {
        EXPECT_EQ(count, 0) << kind;
    }
}
