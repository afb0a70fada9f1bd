/*
 * Checks the money side of a match: the cash-out rake and amount, the total rake, whether anybody
 * won, and which rounds are discard rounds. A test calls start() to open a table and take its
 * match and board, fills in what it needs through setters, then compares what the match answers.
 * Pots live on the board and win shares on the match seats, so both must be filled before the
 * cash-out calculation runs. Tests that loop over cases close the table at the end of each case.
 */
#include <holdem_ledger/match.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <holdem_ledger/board.h>

#include "poker_table_test.h"

namespace {

namespace db = vantorin::database;
using poker::holdem_ledger::board;
using poker::holdem_ledger::match;
using poker::holdem_ledger::testing::poker_session;
using session::seat_setup;

// Keeps the table and board of the case at hand. start() sets both pointers and closing the table
// does not clear them, so a test must call start() again before it uses them after a close.
class MatchMoney : public poker::holdem_ledger::testing::poker_table_test {
protected:
    MatchMoney() : poker_table_test("match") {}

    // A match of four seated players with its board reset, at a table of that game type.
    match* start(session::game_type_setup const& type = {}) {
        m_table = m_session.open(
            {{1, true, 0, 100.0}, {2, true, 0, 100.0}, {3, true, 0, 100.0}, {4, true, 0, 100.0}},
            session::container_kind::cash_game, type);
        match* const played = m_session.start(m_table);
        m_board = poker_session::board_of(m_table);
        m_board->reset();
        // Drops what the setup recorded, so that a later count of entries starts from the finished
        // match.
        take_entries();
        return played;
    }

    // Pots of these values, seat 1 and 2 contributing to the first `contested` of them,
    // and the rest belonging to seats 3 and 4.
    void set_pots(std::vector<double> const& values, std::size_t contested) {
        // Writes into pots the board already holds and adds none, so values must not be longer
        // than that list. With {800, 200} and contested 1, the pot of 800 goes to seats 1 and 2
        // and the pot of 200 to seats 3 and 4.
        for (std::size_t index = 0; index < values.size(); ++index) {
            board::pot& pot = (*m_board->get_pots())[index];
            pot.value = values[index];
            pot.positions =
                index < contested ? std::vector<unsigned>{1, 2} : std::vector<unsigned>{3, 4};
        }
    }

    db::table* m_table = nullptr;
    board* m_board = nullptr;
};

}  // namespace

// Worked by hand: net = C - R * C / P; rake = net * fee; amount = (share - fee) * net.
TEST_F(MatchMoney, ComputesTheCashOutRakeAndAmount) {
    struct cash_out_case {
        char const* name;
        double percentage;
        double win_percent;
        std::vector<double> pots;
        std::size_t contested;
        double rake_so_far;
        double rake;
        double amount;
    };
    // First case: C = 800, P = 1000 and R = 40, so net = 800 - 32 = 768, rake = 768 * 0.05 = 38.4
    // and amount = (0.60 - 0.05) * 768 = 422.4. Second case: with no rake so far net stays 500,
    // which gives 50 and 0.65 * 500 = 325.
    cash_out_case const cases[] = {
        {"5 %, 60 %, 800 of 1000, rake 40", 5, 60, {800, 200}, 1, 40, 38.4, 422.4},
        {"10 %, 75 %, 500 of 500, no rake", 10, 75, {500}, 1, 0, 50.0, 325.0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        match* const played = start();
        set_pots(c.pots, c.contested);
        // The rake lies on seat 3 while seat 1 cashes out, so the case holds only if R is the rake
        // of the whole match.
        played->set_rake_amount(3, c.rake_so_far);
        played->set_win_percent(1, c.win_percent);
        double rake = -1.0;
        double amount = -1.0;
        // The calculation takes a zero-based index, so 0 here is the seat that set_win_percent
        // calls 1.
        played->calculate_cash_out_rake_and_amount(0, rake, amount, c.percentage);
        EXPECT_DOUBLE_EQ(rake, c.rake);
        EXPECT_DOUBLE_EQ(amount, c.amount);
        m_session.tables.close_table(m_table);
    }
}

TEST_F(MatchMoney, WritesNeitherOutputWhenItCannotComputeThem) {
    struct refused_case {
        char const* name;
        unsigned seat_index;
        double win_percent;
        double total_pot;
        long entries;  // the scope included
    };
    // A share below the fee would give a negative amount, (0.03 - 0.05) * 1000 = -20, and is
    // refused with no entry besides the scope. The other refusals add one entry. The huge index is
    // the one that wraps to 0 when one is added to it.
    refused_case const cases[] = {
        {"a share of 3 % under a fee of 5 %", 0, 3, 1000, 1},
        {"a total pot of 0", 0, 60, 0, 2},
        {"a seat index beyond the seats", 4, 60, 1000, 2},
        {"a huge seat index", 4294967295u, 60, 1000, 2},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        match* const played = start();
        set_pots({c.total_pot}, 1);
        played->set_win_percent(1, c.win_percent);
        // No case here could compute -1.0, so finding it afterwards shows that the output was left
        // alone.
        double rake = -1.0;
        double amount = -1.0;
        take_entries();
        played->calculate_cash_out_rake_and_amount(c.seat_index, rake, amount, 5);
        EXPECT_EQ(rake, -1.0);
        EXPECT_EQ(amount, -1.0);
        EXPECT_EQ(entries_of("calculate_cash_out_rake_and_amount"), c.entries);
        m_session.tables.close_table(m_table);
    }
    match* const played = start();
    set_pots({100}, 1);
    played->set_win_percent(1, 60);
    // The pots are reached through the table's board, so without a board there is nothing to
    // compute from and both outputs must stay as they were.
    m_table->set_board(nullptr);
    double rake = -1.0;
    double amount = -1.0;
    played->calculate_cash_out_rake_and_amount(0, rake, amount, 5);
    EXPECT_EQ(rake, -1.0);
    EXPECT_EQ(amount, -1.0);
}

TEST_F(MatchMoney, SumsTheRakeOfSeatedSeats) {
    match* const played = start();
    played->set_rake_amount(1, 1.5);
    played->set_rake_amount(4, 2.0);
    EXPECT_EQ(played->get_total_rake_amount(), 3.5);
}

// A win that is only the seat's cash-out amount makes no winner.
TEST_F(MatchMoney, TellsWhetherAnybodyWon) {
    match* const played = start();
    EXPECT_FALSE(played->are_there_winners());
    played->set_win(2, 50.0);
    // The seat list is zero-based: index 1 is the seat 2 that has just won 50.
    played->get_seats()[1].cash_out_amount = 50.0;
    EXPECT_FALSE(played->are_there_winners());
    played->get_seats()[1].cash_out_amount = 0.0;
    EXPECT_TRUE(played->are_there_winners());
}

TEST_F(MatchMoney, TellsABadugiDiscardRound) {
    struct round_case {
        unsigned type;
        std::uint32_t round;
        bool expected;
    };
    // Only type 5 has such rounds, and for it rounds 0 and 2 count while 1 and 3 do not. Type 0 is
    // tried with the same two rounds to show that the round alone is not enough.
    round_case const cases[] = {{5, 0, true},  {5, 2, true},  {5, 1, false},
                                {5, 3, false}, {0, 0, false}, {0, 2, false}};
    for (auto const& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.round));
        match* const played = start({c.type == 5 ? 5u : 1u, c.type, 52, false});
        played->set_raund_count(c.round);
        EXPECT_EQ(played->is_badugi_discard_cards_round(), c.expected);
        m_session.tables.close_table(m_table);
    }
}
