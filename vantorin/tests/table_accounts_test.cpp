/*
 * Runs the table's seat calls, its ties to its container and the store's limits against a small
 * table that is rebuilt for each test. Players, containers and tables come from one process-wide
 * store, so the fixture resets it on both sides of a test and the tests compare the raw pointers
 * it hands out. Writes go through the table's methods and are checked in the seat vector itself,
 * where seat n is element n - 1. A call that must change nothing is checked by comparing the text
 * of all seats before and after it. The refusal tests also read the recorded trace entries, which
 * taking them empties.
 */
#include <database/kinds.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <database/seat.h>
#include <database/settings.h>
#include <database/store.h>
#include <test_support/records_traces.h>

namespace db = vantorin::database;
using db::store;
using seat_state = db::table::seat_state;

namespace {

// A poker cash-game table of three seats: bob in seat 1, seat 2 free, carol in the
// last seat, each seat's fields apart from the others'.
class TableAccounts : public test_support::RecordsTraces {
protected:
    void SetUp() override {
        RecordsTraces::SetUp();
        store::reset();
        db::partner* const partner = store::add_partner(1, "acme");
        m_bob = store::add_player(partner, 11, "bob");
        m_carol = store::add_player(partner, 12, "carol");
        m_stranger = store::add_player(partner, 13, "stranger");
        db::cash_game* const holdem = store::add_cash_game(store::add_product(3, "poker"), 5, "");
        m_table = store::add_table(holdem, 9, "t9", 3);
        std::vector<db::table::seat>& seats = *m_table->get_seats();
        // Gives neighbouring seats different numbers so that a read from the wrong seat shows:
        // index 0 gets balance 100, straddle 1 and state 2, index 2 gets 300, 3 and 4. The penalty
        // flag is false for the middle seat only.
        for (unsigned index = 0; index < seats.size(); ++index) {
            seats[index].balance = 100.0 * (index + 1);
            seats[index].is_straddle = index + 1;
            seats[index].apply_penalty = index != 1;
            seats[index].state = index + 2;
        }
        // The middle seat keeps a null player, which lets the tests check that a search for null
        // does not match a free seat. The stranger is in the store but sits nowhere.
        seats[0].player = m_bob;
        seats[2].player = m_carol;
    }
    // Undoes SetUp in reverse: the store goes first, while the base fixture is still set up.
    void TearDown() override {
        store::reset();
        RecordsTraces::TearDown();
    }

    // Every seat as text: what a write to a neutral seat must leave alone.
    std::vector<std::string> seats_text() const {
        std::vector<std::string> texts;
        for (auto const& seat : *m_table->get_seats()) {
            texts.push_back(seat.serialize(protocol::utilities::json).to_string());
        }
        return texts;
    }

    db::player const* m_bob = nullptr;
    db::player const* m_carol = nullptr;
    db::player const* m_stranger = nullptr;
    db::table* m_table = nullptr;
};

}  // namespace

// Seats count from 1; seat 0 and a seat past the end read the neutral values and
// take no write, so no other seat changes.
TEST_F(TableAccounts, SeatOperationsOverSeatZeroFirstLastAndPastTheEnd) {
    struct seat_case {
        char const* name;
        unsigned seat;
        db::player const* player;
        double balance;
        unsigned straddle;
        bool apply_penalty;
    };
    // Seats 0 and 4 lie just outside the valid range 1 to 3. The other rows repeat what SetUp
    // wrote, for example 100.0 * (2 + 1) = 300 for seat 3.
    seat_case const cases[] = {
        {"seat 0", 0, nullptr, 0.0, 0, false},
        {"seat 1", 1, m_bob, 100.0, 1, true},
        {"the last seat", 3, m_carol, 300.0, 3, true},
        {"past the end", 4, nullptr, 0.0, 0, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_table->get_player(c.seat), c.player);
        EXPECT_EQ(m_table->get_balance(c.seat), c.balance);
        EXPECT_EQ(m_table->get_straddle(c.seat), c.straddle);
        EXPECT_EQ(m_table->get_apply_penalty(c.seat), c.apply_penalty);

        // Taken anew for each row, because the row for seat 1 really changes the table. Rows write
        // to different seats, so seat 3 still reads 300 after seat 1 was set to 7.5.
        std::vector<std::string> const before = seats_text();
        m_table->set_balance(c.seat, 7.5);
        m_table->set_reserve_time(c.seat, 30);
        m_table->set_state(c.seat, seat_state(4));
        m_table->set_straddle(c.seat, 2);
        m_table->set_deck_cut_position(c.seat, 17);
        // A null player marks the rows outside the table. They must leave the loop here: for seat
        // 0 the unsigned c.seat - 1 below would wrap round, and for seat 4 it would give index 3
        // in a vector of three.
        if (c.player == nullptr) {
            EXPECT_EQ(seats_text(), before);
            continue;
        }
        db::table::seat const& written = (*m_table->get_seats())[c.seat - 1];
        EXPECT_EQ(written.balance, 7.5);
        EXPECT_EQ(written.reserve_time, 30u);
        EXPECT_EQ(written.state, 4u);
        EXPECT_EQ(written.is_straddle, 2u);
        EXPECT_EQ(written.deck_cut_position, 17u);
    }
    // Seats outside the range are ignored silently; none of the calls above leaves a trace entry.
    EXPECT_TRUE(take_entries().empty());
}

// The position is the 1-based seat number, and 0 means not seated. Null gives 0 too, although the
// free seat 2 holds a null player.
TEST_F(TableAccounts, APlayersPositionIsTheSeatThatHoldsThatVeryPlayer) {
    EXPECT_EQ(m_table->get_position(m_bob), 1u);
    EXPECT_EQ(m_table->get_position(m_carol), 3u);
    EXPECT_EQ(m_table->get_position(m_stranger), 0u);
    EXPECT_EQ(m_table->get_position(nullptr), 0u);
    // Same id and name as bob but another object: the match is by address, not by identity fields.
    db::player same_identity(nullptr, 11, "bob");
    EXPECT_EQ(m_table->get_position(&same_identity), 0u);

    EXPECT_TRUE(m_table->is_sit(m_carol));
    EXPECT_FALSE(m_table->is_sit(m_stranger));
    EXPECT_FALSE(m_table->is_sit(nullptr));
}

TEST_F(TableAccounts, APlayersStateGoesToTheirSeatOnly) {
    // Carol sits in seat 3, so index 2 changes. SetUp hands out states 2 to 4, so a 5 can only
    // come from this write.
    m_table->set_player_state(m_carol, seat_state(5));
    EXPECT_EQ((*m_table->get_seats())[2].state, 5u);

    // Taken after carol's write, so the two calls below are measured against a table that already
    // holds the 5. The null player must not reach the free seat.
    std::vector<std::string> const before = seats_text();
    m_table->set_player_state(m_stranger, seat_state(5));
    m_table->set_player_state(nullptr, seat_state(5));
    EXPECT_EQ(seats_text(), before);
}

TEST_F(TableAccounts, ANegativeDeckCutPositionIsStoredAsTheRecordsUnsignedNumber) {
    // Conversion to a 32-bit unsigned number wraps modulo 2^32, so -1 becomes 4294967296 - 1 =
    // 4294967295.
    m_table->set_deck_cut_position(1, -1);
    EXPECT_EQ((*m_table->get_seats())[0].deck_cut_position, 4294967295u);
}

TEST_F(TableAccounts, TheTableKnowsItsProductAndItsKindFromItsContainer) {
    // Product 4 differs from the fixture's product 3, so the id read below must come through the
    // new containers.
    db::product* const seka = store::add_product(4, "seka");
    struct kind_case {
        char const* name;
        db::table_container* container;
        bool is_tournament;
        bool is_cyclone;
    };
    // Held under their own types because the getters below are compared with these very objects;
    // the rows keep only the base pointer.
    db::tournament* const tournament = store::add_tournament(seka, 6, "");
    db::cyclone_distributor* const cyclone = store::add_cyclone_distributor(seka, 7, "");
    kind_case const cases[] = {
        {"cash game", store::add_cash_game(seka, 5, ""), false, false},
        {"tournament", tournament, true, false},
        {"cyclone distributor", cyclone, false, true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // All three tables have id 1. They do not collide, because a table's key includes its
        // container.
        db::table const* const table = store::add_table(c.container, 1, "t1", 2);
        EXPECT_EQ(table->get_product_id(), 4u);
        EXPECT_EQ(table->is_tournament_table(), c.is_tournament);
        EXPECT_EQ(table->is_cyclone_table(), c.is_cyclone);
        EXPECT_EQ(table->get_tournament(), c.is_tournament ? tournament : nullptr);
        EXPECT_EQ(table->get_cyclone_distributor(), c.is_cyclone ? cyclone : nullptr);
    }
}

// Index 0 gives the container's current options; without any, or at another index,
// there are none.
TEST_F(TableAccounts, TheTablesOptionsAreItsContainersCurrentOnes) {
    db::product* const product = store::add_product(4, "seka");
    db::cash_game* const cash = store::add_cash_game(product, 5, "");
    db::tournament* const tournament = store::add_tournament(product, 6, "");
    db::cyclone_distributor* const cyclone = store::add_cyclone_distributor(product, 7, "");
    db::table const* const cash_table = store::add_table(cash, 1, "", 2);
    db::table const* const tournament_table = store::add_table(tournament, 1, "", 2);
    db::table const* const cyclone_table = store::add_table(cyclone, 1, "", 2);
    // New containers start without current options, and asking for them gives null for each kind.
    for (db::table const* table : {cash_table, tournament_table, cyclone_table}) {
        EXPECT_EQ(table->get_table_options(0), nullptr);
    }

    auto* const cash_options = new db::table_options(cash, 5);
    cash->get_cash_game_options()->set_table_options(cash_options);
    auto* const cyclone_options = new db::table_options(cyclone, 7);
    cyclone->get_cyclone_options()->set_table_options(cyclone_options);
    // A tournament holds a list of options, the other two kinds a single one. The first added is
    // current until an index is set.
    auto* const first_tour = new db::table_options(tournament, 0);
    auto* const second_tour = new db::table_options(tournament, 1);
    tournament->get_tournament_options()->add_table_options(first_tour);
    tournament->get_tournament_options()->add_table_options(second_tour);

    EXPECT_EQ(cash_table->get_table_options(0), cash_options);
    EXPECT_EQ(cash_table->get_table_options(1), nullptr);
    EXPECT_EQ(cyclone_table->get_table_options(0), cyclone_options);
    EXPECT_EQ(tournament_table->get_table_options(0), first_tour);
    // The argument of get_table_options stays 0, meaning the current options; the tournament's own
    // index picks the entry. Index 1 gives the second, and index 2 is past the two entries and
    // gives null.
    tournament->get_tournament_options()->set_current_index(1);
    EXPECT_EQ(tournament_table->get_table_options(0), second_tour);
    tournament->get_tournament_options()->set_current_index(2);
    EXPECT_EQ(tournament_table->get_table_options(0), nullptr);
}

// Seat counts and play item counts come from the server: above the limits the
// store makes nothing and records why.
TEST_F(TableAccounts, TheStoreRefusesSeatAndItemCountsAboveTheLimits) {
    db::cash_game* const cash = store::add_cash_game(store::add_product(4, "seka"), 5, "");
    // Drops whatever the setup may have recorded, so that the list compared below holds the
    // refusals alone.
    take_entries();

    // Eleven seats and 53 items are each one above the limit. The third call has a permitted count
    // of 52 and is refused for its id 0. Each refusal leaves one entry, in call order, naming the
    // function that refused.
    EXPECT_EQ(store::add_table(cash, 1, "", 11), nullptr);
    EXPECT_EQ(store::add_game_type(3, 0, 53, false), nullptr);
    EXPECT_EQ(store::add_game_type(0, 0, 52, false), nullptr);
    EXPECT_EQ(take_entries(), (std::vector<std::string>{"database/src/store add_table",
                                                        "database/src/store add_game_type",
                                                        "database/src/store add_game_type"}));

    // The limits themselves, 10 and 52, are accepted. The table reuses id 1 from the refused call
    // and gets its ten seats, so the refusal left nothing under that key.
    db::table const* const full = store::add_table(cash, 1, "", 10);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->get_seats()->size(), 10u);
    db::game_type const* const full_deck = store::add_game_type(3, 2, 52, true);
    ASSERT_NE(full_deck, nullptr);
    EXPECT_EQ(full_deck->get_id(), 3u);
    EXPECT_EQ(full_deck->type(), 2u);
    EXPECT_EQ(full_deck->play_item_count(), 52u);
    EXPECT_TRUE(full_deck->is_short_deck());
    EXPECT_TRUE(take_entries().empty());
}

TEST_F(TableAccounts, ATakenTableKeyKeepsItsTableAndItsSeats) {
    // The downcast holds because SetUp added this table under a cash game.
    db::cash_game* const cash = static_cast<db::cash_game*>(m_table->get_owner());
    // Adding under a key in use returns the existing table; the five seats asked for do not
    // replace its three.
    EXPECT_EQ(store::add_table(cash, 9, "other", 5), m_table);
    EXPECT_EQ(m_table->get_seats()->size(), 3u);
}
