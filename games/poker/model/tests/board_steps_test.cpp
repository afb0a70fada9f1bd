/*
 * Raises single steps on a table and checks what they leave on its board, in the players' balances
 * and in the log. Every test runs twice, once with a match and once without, and reaches the
 * balances through the fixture, which picks the place in use. Log entries are counted by handler
 * name, and a step handled without complaint leaves one. The cases of a table-driven test share
 * one board, so each loop puts back whatever its checks depend on before the next case. The last
 * test plays a whole hand, where each step builds on the ones before.
 */
#include <holdem_ledger/board.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <database/seat.h>
#include <holdem_ledger/match.h>
#include <test_support/server_numbers.h>

#include "playing_cards.h"
#include "poker_steps.h"
#include "poker_table_test.h"
#include "recorded_hand.h"

namespace {

namespace db = vantorin::database;
using poker::holdem_ledger::board;
using poker::holdem_ledger::card;
using poker::holdem_ledger::match;
using poker::holdem_ledger::step;
using poker::holdem_ledger::testing::card_of;
using poker::holdem_ledger::testing::cards_of;
using poker::holdem_ledger::testing::make_step;
using poker::holdem_ledger::testing::poker_session;
using poker::holdem_ledger::testing::raise_step;
using poker::holdem_ledger::testing::six_players;
using values = std::vector<double>;

using test_support::not_a_number;

// Takes the card that card_of builds and clears its is_closed flag, whatever that was, so that the
// flop and show steps carry cards lying face up.
card open(std::string const& text) {
    card shown = card_of(text);
    shown.is_closed = false;
    return shown;
}

// Copies the hands out, so a result held by a test does not follow later steps. Seats count from 1
// and lie at index seat - 1; seat 0 would wrap round to a huge index, so callers must pass a real
// seat, after a reset.
std::vector<board::hand> hands_of(board const& played, unsigned seat) {
    auto const& list = (*played.get_seats())[seat - 1].cards.get_list();
    return {list.begin(), list.end()};
}

// A six-seat table (players 1 to 6, balances 100 to 600) after the board's reset, with
// or without a poker match: the balances live in the match when there is one.
class BoardSteps : public poker::holdem_ledger::testing::poker_table_test,
                   public ::testing::WithParamInterface<bool> {
protected:
    // The reset comes last and cannot be left out: a new board has no seats or pots, and seat()
    // and pot() index into those lists without a check of their own.
    BoardSteps() : poker_table_test("board") {
        m_table = m_session.open(six_players());
        if (has_match()) {
            m_match = m_session.start(m_table);
        }
        m_board = poker_session::board_of(m_table);
        m_board->reset();
    }

    static bool has_match() { return GetParam(); }

    // m_match stays null in the runs without a match, so the pointer alone tells which balance the
    // steps are expected to move.
    double balance(unsigned seat) const {
        return m_match != nullptr ? m_match->get_balance(seat) : m_table->get_balance(seat);
    }
    void set_balance(unsigned seat, double value) {
        if (m_match != nullptr) {
            m_match->set_balance(seat, value);
        } else {
            m_table->set_balance(seat, value);
        }
    }
    // The balance of the place that is not in use must never move.
    double unused_balance(unsigned seat) const {
        // With a match this is the table's own balance, which must keep its opening value, such as
        // 300 for seat 3. Without one there is no second place to watch, so the result is a fixed
        // 0 and callers expect 0.
        return m_match != nullptr ? m_table->get_balance(seat) : 0.0;
    }

    void apply(step const& applied) { raise_step(m_table, applied); }

    // Hands out a reference into the board's own list, which lets a test plant bets and cards
    // without raising a step. Do not keep it across a reset, which builds the seats anew.
    board::seat& seat(unsigned number) { return (*m_board->get_seats())[number - 1]; }
    board::pot& pot(unsigned number) { return (*m_board->get_pots())[number - 1]; }

    db::table* m_table = nullptr;
    match* m_match = nullptr;
    board* m_board = nullptr;
};

}  // namespace

// The name generator makes a failing run say whether it had a match, where the default would only
// give an index.
INSTANTIATE_TEST_SUITE_P(WithAndWithoutMatch, BoardSteps, ::testing::Bool(),
                         [](auto const& info) { return info.param ? "Match" : "TableOnly"; });

TEST_P(BoardSteps, DealsHiddenCardsWithoutTouchingTheDeck) {
    // The deck is filled first so that a deal which drew from it would show: all 52 cards must
    // still be there at the end.
    board::initialize_deck(m_board->get_deck(), 52);
    // The values read as dealer 3, two recipients, then pairs of seat and card count: seat 1 gets
    // 2 cards and seat 2 gets 2. Seat 3 is the dealer but no recipient, so it ends without a hand.
    apply(make_step(step::deal, {3, 2, 1, 2, 2, 2}));
    EXPECT_EQ(m_board->get_dealer(), 3u);
    for (unsigned dealt : {1u, 2u}) {
        std::vector<board::hand> const hands = hands_of(*m_board, dealt);
        ASSERT_EQ(hands.size(), 1u);
        board::hand const& hand = hands[0];
        ASSERT_EQ(hand.size(), 2u);
        EXPECT_TRUE(hand[0].is_null() && hand[0].is_closed);
        EXPECT_TRUE(hand[1].is_null() && hand[1].is_closed);
    }
    EXPECT_TRUE(hands_of(*m_board, 3).empty());
    EXPECT_EQ(m_board->get_deck()->size(), 52u);
}

TEST_P(BoardSteps, MovesAWagerFromTheBalanceToTheBet) {
    struct wager_case {
        char const* name;
        double bet_type;
        double wager;
        double balance_before;
        double expected_bet;
        double expected_balance;
        long entries;
    };
    // Type 4 brings the bet to the wager and moves the difference, while type 0 adds the wager.
    // From a bet of 10, a raise to 30 takes 30 - 10 = 20 and leaves 80; adding 30 makes the bet 40
    // and leaves 70. A raise to 5 runs backwards and returns 5. That case and the wager above the
    // balance (20 - 30 = -10) still apply, but cost an extra log entry.
    wager_case const cases[] = {
        {"raise to 30", 4, 30, 100, 30, 80, 1},
        {"add 30", 0, 30, 100, 40, 70, 1},
        {"add 30 over a balance of 20", 0, 30, 20, 40, -10, 2},
        {"raise to 5 below the bet", 4, 5, 100, 5, 105, 2},
        // No money moves: NaN is no amount.
        {"raise to NaN", 4, not_a_number, 100, 10, 100, 4},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        seat(3).bet = 10.0;
        set_balance(3, c.balance_before);
        // Taken just before the step, so that entries from earlier cases stay out of the count.
        take_entries();
        apply(make_step(step::wager, {c.bet_type, c.wager}, {}, 3));
        EXPECT_EQ(entries_of("wager_step"), c.entries);
        EXPECT_EQ(seat(3).bet, c.expected_bet);
        EXPECT_EQ(balance(3), c.expected_balance);
        EXPECT_EQ(unused_balance(3), has_match() ? 300.0 : 0.0);
    }
}

TEST_P(BoardSteps, AStraddleClearsTheTablesStraddleOfOne) {
    struct straddle_case {
        double bet_type;
        unsigned straddle;
        unsigned expected;
    };
    // Of the types tried, 6 alone clears the straddle, and only when it is exactly 1: a 2
    // survives, and types 4 and 0 leave a 1 in place. Seat 2's bet is not reset between cases,
    // which does not matter as only the straddle is checked.
    straddle_case const cases[] = {{6, 1, 0}, {6, 2, 2}, {4, 1, 1}, {0, 1, 1}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.bet_type);
        m_table->set_straddle(2, c.straddle);
        apply(make_step(step::wager, {c.bet_type, 2}, {}, 2));
        EXPECT_EQ(m_table->get_straddle(2), c.expected);
    }
}

TEST_P(BoardSteps, CollectsBetsIntoPotsOrBackToTheBalance) {
    seat(2).bet = 20.0;
    // The values are seat, amount and pot. Taking 15 out of a bet of 20 leaves 5 with the seat.
    apply(make_step(step::collect_pot, {2, 15, 1}));
    EXPECT_EQ(pot(1).value, 15.0);
    EXPECT_EQ(pot(1).positions, (std::vector<unsigned>{2}));
    EXPECT_EQ(pot(1).bets, (values{15}));
    EXPECT_EQ(seat(2).bet, 5.0);
    // A second collection from the same seat grows its share, 15 + 5 = 20, instead of listing the
    // seat again, so positions and bets keep matching index by index.
    apply(make_step(step::collect_pot, {2, 5, 1}));
    EXPECT_EQ(pot(1).value, 20.0);
    EXPECT_EQ(pot(1).positions, (std::vector<unsigned>{2}));
    EXPECT_EQ(pot(1).bets, (values{20}));
    EXPECT_EQ(seat(2).bet, 0.0);
    EXPECT_EQ(balance(2), 200.0);

    seat(3).bet = 7.0;
    // Pot 0 stands for the player's own balance: 300 + 7 = 307, and pot 1 keeps its 20.
    apply(make_step(step::collect_pot, {3, 7, 0}));
    EXPECT_EQ(balance(3), 307.0);
    EXPECT_EQ(seat(3).bet, 0.0);
    EXPECT_EQ(pot(1).value, 20.0);
    EXPECT_EQ(unused_balance(3), has_match() ? 300.0 : 0.0);
}

TEST_P(BoardSteps, PaysAWinFromThePotToTheBalance) {
    // Both kinds of win must pay alike. Pot and balance are set again in each pass because the
    // first one empties the pot and raises the balance.
    for (auto const type : {step::win, step::win_second_flop}) {
        pot(1).value = 20.0;
        set_balance(2, 200.0);
        // The order here is pot, amount, seat, the reverse of a collection's seat, amount, pot.
        apply(make_step(type, {1, 20, 2}));
        EXPECT_EQ(balance(2), 220.0);
        EXPECT_EQ(pot(1).value, 0.0);
        EXPECT_EQ(unused_balance(2), has_match() ? 200.0 : 0.0);
    }
}

// A step whose sums would pass the largest double moves no money at all, though each
// of its amounts is finite: balances, bets and pots stay as they were, and so does the
// straddle of a refused straddle wager. Each case sets the table up, then applies its
// step.
TEST_P(BoardSteps, AStepThatWouldLeaveMoneyNotFiniteMovesNone) {
    // Being constexpr, it can be read inside the lambdas below although they capture only this.
    constexpr double largest = std::numeric_limits<double>::max();
    struct overflow_case {
        char const* name;
        std::function<void()> set_up;
        step applied;
        char const* handler;
        long entries;  // the handler's scope and the refusal included
    };
    // The amounts play around the largest double, about 1.8e308: one 1e308 fits, two make 2e308
    // and do not. In the steps with two moves the first alone would fit, which shows that a later
    // overflow holds back the earlier move too. Where the count is 3, the amount also exceeds the
    // money it is taken from, which adds an entry.
    overflow_case const cases[] = {
        {"a second wager of -1e308 by one seat",
         [this] {
             apply(make_step(step::wager, {0, -1e308}, {}, 1));
         },
         make_step(step::wager, {0, -1e308}, {}, 1), "wager_step", 2},
        {"a straddle past the largest bet",
         [this] {
             seat(2).bet = largest;
             m_table->set_straddle(2, 1);
         },
         make_step(step::wager, {6, largest}, {}, 2), "wager_step", 3},
        {"a raise whose difference passes the largest double", [this] { seat(2).bet = -1e308; },
         make_step(step::wager, {4, 1e308}, {}, 2), "wager_step", 3},
        {"a collection past the largest pot",
         [this] {
             pot(1).value = largest;
             seat(2).bet = largest;
         },
         make_step(step::collect_pot, {2, 1e308, 1}), "collect_pot_step", 2},
        {"a second collection past the largest pot",
         [this] {
             seat(2).bet = largest;
             seat(3).bet = largest;
         },
         make_step(step::collect_pot, {2, 1e308, 1, 3, 1e308, 1}), "collect_pot_step", 2},
        {"a collection past the largest share of a pot",
         [this] {
             // The pot's value is left at 0, so the total would reach only 1e308 and fit; it is
             // seat 2's share of the pot that overflows.
             pot(1).positions = {2};
             pot(1).bets = {largest};
             seat(2).bet = largest;
         },
         make_step(step::collect_pot, {2, 1e308, 1}), "collect_pot_step", 2},
        {"a collection back to the largest balance",
         [this] {
             set_balance(2, largest);
             seat(2).bet = largest;
         },
         make_step(step::collect_pot, {2, 1e308, 0}), "collect_pot_step", 2},
        {"a win to the largest balance",
         [this] {
             set_balance(2, largest);
             pot(1).value = largest;
         },
         make_step(step::win, {1, 1e308, 2}), "win_step", 2},
        {"two wins past the largest balance",
         [this] {
             // The first win would give 1e308 + 5e307 = 1.5e308, which fits, and the second 2e308,
             // which does not. Both pots hold plenty, so neither win is short.
             set_balance(2, 1e308);
             pot(1).value = largest;
             pot(2).value = largest;
         },
         make_step(step::win, {1, 5e307, 2, 2, 5e307, 2}), "win_step", 2},
        {"a win out of the lowest pot", [this] { pot(1).value = -largest; },
         make_step(step::win, {1, largest, 2}), "win_step", 3},
        {"a cash-out to the largest balance", [this] { set_balance(4, largest); },
         make_step(step::cash_out_players, {4, 0, 1e308}), "cash_out_players_step", 2},
        {"a cash-out of NaN", [] {}, make_step(step::cash_out_players, {4, 0, not_a_number}),
         "cash_out_players_step", 2},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset clears bets and pots, but the straddle and the balances are kept outside the
        // board and have to be put back separately.
        m_board->reset();
        m_table->set_straddle(2, 0);
        for (unsigned seat_number = 1; seat_number <= 6; ++seat_number) {
            set_balance(seat_number, 100.0 * seat_number);
        }
        // Must run before the snapshots below, since a set-up may move money itself, as the first
        // case does with its own wager.
        c.set_up();
        // Comparing the whole board as one JSON text catches a change in anything it serializes,
        // not just in the bet or pot a case is about.
        std::string const board_before = m_board->serialize(protocol::utilities::json).to_string();
        std::vector<double> balances_before;
        for (unsigned seat_number = 1; seat_number <= 6; ++seat_number) {
            balances_before.push_back(balance(seat_number));
        }
        unsigned const straddle_before = m_table->get_straddle(2);
        take_entries();
        apply(c.applied);
        EXPECT_EQ(entries_of(c.handler), c.entries);
        EXPECT_EQ(m_board->serialize(protocol::utilities::json).to_string(), board_before);
        for (unsigned seat_number = 1; seat_number <= 6; ++seat_number) {
            EXPECT_EQ(balance(seat_number), balances_before[seat_number - 1]) << seat_number;
        }
        EXPECT_EQ(m_table->get_straddle(2), straddle_before);
    }
}

// Two wagers of -1e308 by one seat: the first is a finite move and applies; the
// second would leave the bet at -inf and the balance at +inf, and moves nothing.
TEST_P(BoardSteps, TwoWagersOfMinus1e308LeaveTheFirstsMoneyOnly) {
    step const wager = make_step(step::wager, {0, -1e308}, {}, 1);
    apply(wager);
    apply(wager);
    EXPECT_EQ(seat(1).bet, -1e308);
    // At this size neighbouring doubles lie far more than 100 apart, so 100 + 1e308 rounds to
    // 1e308. The expected value is computed by the same sum and compares exactly.
    EXPECT_EQ(balance(1), 100.0 + 1e308);
    EXPECT_TRUE(std::isfinite(balance(1)));
}

// Collections and wins check short money against what the step's earlier moves left:
// a seat's second collection of its whole bet is short, a second win of a whole pot too.
TEST_P(BoardSteps, ShortMoneyIsCheckedAfterTheStepsEarlierMoves) {
    seat(2).bet = 10.0;
    take_entries();
    // The first triple takes the whole bet of 10; the second finds 0 and still applies, leaving
    // -10 in the bet and 20 in the pot. Short money is logged but not refused, unlike money that
    // would stop being finite. Only the second move is short, hence two entries with the handler's
    // scope.
    apply(make_step(step::collect_pot, {2, 10, 1, 2, 10, 1}));
    EXPECT_EQ(entries_of("collect_pot_step"), 2);
    EXPECT_EQ(seat(2).bet, -10.0);
    EXPECT_EQ(pot(1).value, 20.0);
    EXPECT_EQ(pot(1).positions, (std::vector<unsigned>{2}));
    EXPECT_EQ(pot(1).bets, (values{20}));

    // Pot 1 pays its 20 to seat 3 and then 20 more to seat 4, ending at -20. Entries are counted
    // by handler, so those of the collection above do not mix in.
    apply(make_step(step::win, {1, 20, 3, 1, 20, 4}));
    EXPECT_EQ(entries_of("win_step"), 2);
    EXPECT_EQ(pot(1).value, -20.0);
    EXPECT_EQ(balance(3), 320.0);
    EXPECT_EQ(balance(4), 420.0);
}

TEST_P(BoardSteps, OpensFlopCardsAndKeepsTheKnownOnesOutOfTheDeck) {
    // The null card in the middle takes a place in the flop but is not a known card, so the flop
    // holds three cards and only two count as outside the deck.
    apply(make_step(step::open_flop, {}, {open("As"), card(), open("7d")}));
    EXPECT_EQ(m_board->get_flop()->size(), 3u);
    EXPECT_EQ(*m_board->get_outside_of_deck(), cards_of("As 7d"));
    // Opening again adds to the flop, 3 + 1 = 4. The value 1 becomes the second flop's size, and
    // its card arrives with the next step.
    apply(make_step(step::open_flop, {1}, {open("2c")}));
    EXPECT_EQ(m_board->get_flop()->size(), 4u);
    EXPECT_EQ(m_board->get_second_flop_size(), 1u);
    apply(make_step(step::open_second_flop, {1}, {open("Kh")}));
    EXPECT_EQ(*m_board->get_second_flop(), cards_of("Kh"));
    EXPECT_EQ(m_board->get_outside_of_deck()->size(), 4u);
}

TEST_P(BoardSteps, ShowsEachSeatsCardsOnce) {
    values counts(6, 0.0);
    // One count per seat: index 1 is seat 2, which takes both cards, while seat 1 with a count of
    // 0 must end without a hand.
    counts[1] = 2;
    step const show = make_step(step::show_cards, counts, {open("As"), open("Kd")});
    m_board->deal(2, 3);
    apply(show);
    ASSERT_EQ(hands_of(*m_board, 2).size(), 1u);
    EXPECT_EQ(hands_of(*m_board, 2)[0], cards_of("As Kd"));
    EXPECT_EQ(*m_board->get_outside_of_deck(), cards_of("As Kd"));
    // Showing the same cards again must not list them twice outside the deck.
    apply(show);
    EXPECT_EQ(m_board->get_outside_of_deck()->size(), 2u);
    EXPECT_TRUE(hands_of(*m_board, 1).empty());
}

TEST_P(BoardSteps, ADiscardAddsAHandAndHidesItsCards) {
    seat(1).cards.get_list().push_back(cards_of("As 2h 3d 4c"));
    seat(1).card_state = 0x1f;
    // The cards come in pairs, old then new, so 5s takes the place of 2h. The old hand stays in
    // the list and the changed copy goes behind it.
    apply(make_step(step::discard_cards, {}, cards_of("2h 5s"), 1));
    ASSERT_EQ(hands_of(*m_board, 1).size(), 2u);
    EXPECT_EQ(hands_of(*m_board, 1)[0], cards_of("As 2h 3d 4c"));
    EXPECT_EQ(hands_of(*m_board, 1)[1], cards_of("As 5s 3d 4c"));
    // The state has one bit per card. A hand of four clears bits 0 to 3, those of the kept cards
    // too, and leaves bit 4, so 0x1f becomes 0x10.
    EXPECT_EQ(seat(1).card_state, 0x10u);
}

TEST_P(BoardSteps, ShowsAndHidesOneCardOfTheActingSeat) {
    // The first value is the card's index from 0 and the second whether it is shown. Index 1 is
    // bit 1, so the state reads 2 until the card is hidden. The seat comes from the step's acting
    // player, not from the values.
    apply(make_step(step::player_show_card, {1, 1}, {}, 4));
    EXPECT_EQ(seat(4).card_state, 2u);
    apply(make_step(step::player_show_card, {1, 0}, {}, 4));
    EXPECT_EQ(seat(4).card_state, 0u);
}

TEST_P(BoardSteps, CreditsACashOutToTheBalanceOnly) {
    pot(1).value = 30.0;
    seat(4).bet = 5.0;
    // The seat comes first and the amount third: 400 + 12.5 = 412.5. The pot and the bet hold
    // money beforehand to show that none is taken from them.
    apply(make_step(step::cash_out_players, {4, 0, 12.5}));
    EXPECT_EQ(balance(4), 412.5);
    EXPECT_EQ(pot(1).value, 30.0);
    EXPECT_EQ(seat(4).bet, 5.0);
    EXPECT_EQ(unused_balance(4), has_match() ? 400.0 : 0.0);
}

// Server numbers naming no seat or pot: the Part's entries, and the money move skipped
// whole. What the board and the balances hold is compared before and after.
TEST_P(BoardSteps, MalformedStepsChangeOnlyWhatExists) {
    struct malformed_case {
        char const* name;
        step applied;
        char const* handler;
        long entries;  // the handler's scope included
        bool changes_board;
    };
    double const huge = 4294967295.0;
    // Some counts of 3 hold two complaints: seat 2's bet is 3, so collecting 5 into pot 7 is both
    // short and aimed at no pot, and a win of 15 exceeds the 10 in pot 1. The deals name dealer 1,
    // whom the board already has, so the dealer cannot pass for a change. The two cases that
    // change the board carry out the part of the step that fits, without a complaint.
    malformed_case const cases[] = {
        {"wager of seat 0", make_step(step::wager, {0, 5}, {}, 0), "wager_step", 3, false},
        {"wager of seat 7", make_step(step::wager, {0, 5}, {}, 7), "wager_step", 2, false},
        {"collect from seat 0", make_step(step::collect_pot, {0, 5, 1}), "collect_pot_step", 2,
         false},
        {"collect from seat 0 to the balance", make_step(step::collect_pot, {0, 5, 0}),
         "collect_pot_step", 3, false},
        {"collect from seat 7", make_step(step::collect_pot, {7, 5, 1}), "collect_pot_step", 2,
         false},
        {"collect into pot 7", make_step(step::collect_pot, {2, 5, 7}), "collect_pot_step", 3,
         false},
        {"collect into a NaN pot", make_step(step::collect_pot, {2, 5, not_a_number}),
         "collect_pot_step", 3, false},
        {"win from pot 0", make_step(step::win, {0, 5, 2}), "win_step", 2, false},
        {"win from pot 7", make_step(step::win, {7, 5, 2}), "win_step", 2, false},
        {"win to seat 0", make_step(step::win, {1, 5, 0}), "win_step", 2, false},
        {"win to seat 7", make_step(step::win, {1, 5, 7}), "win_step", 2, false},
        {"win to a huge seat", make_step(step::win, {1, 5, huge}), "win_step", 2, false},
        {"win above the pot to seat 7", make_step(step::win, {1, 15, 7}), "win_step", 3, false},
        {"cash out of seat 7", make_step(step::cash_out_players, {7, 0, 5}),
         "cash_out_players_step", 2, false},
        {"cash out of seat 0", make_step(step::cash_out_players, {0, 0, 5}),
         "cash_out_players_step", 2, false},
        {"deal of 4294967295 cards", make_step(step::deal, {1, 1, 2, huge}), "deal", 2, false},
        {"deal of NaN cards", make_step(step::deal, {1, 1, 2, not_a_number}), "deal", 2, false},
        {"deal to seat 7", make_step(step::deal, {1, 1, 7, 2}), "deal", 2, false},
        {"deal claiming more recipients than it holds", make_step(step::deal, {1, 5, 2, 1}), "deal",
         1, true},
        {"discard by seat 0", make_step(step::discard_cards, {}, cards_of("2h 5s"), 0),
         "discard_cards_step", 3, false},
        {"show beyond the board's seats",
         make_step(step::show_cards, values(10, 1.0), cards_of("As Ks Qs Js Ts 9s 8s 7s 6s 5s")),
         "show_cards_step", 1, true},
        {"player show card of seat 9", make_step(step::player_show_card, {1, 1}, {}, 9),
         "calculate_card_state", 2, false},
        {"player show card 60", make_step(step::player_show_card, {60, 1}, {}, 2),
         "player_show_cards", 2, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops what the case before may have changed on the board. The balances are not put back,
        // because no case is allowed to move them.
        m_board->reset();
        pot(1).value = 10.0;
        seat(2).bet = 3.0;
        std::string const board_before = m_board->serialize(protocol::utilities::json).to_string();
        std::vector<double> balances_before;
        for (unsigned seat_number = 1; seat_number <= 6; ++seat_number) {
            balances_before.push_back(balance(seat_number));
        }
        take_entries();
        apply(c.applied);
        EXPECT_EQ(entries_of(c.handler), c.entries);
        EXPECT_EQ(m_board->serialize(protocol::utilities::json).to_string() != board_before,
                  c.changes_board);
        for (unsigned seat_number = 1; seat_number <= 6; ++seat_number) {
            EXPECT_EQ(balance(seat_number), balances_before[seat_number - 1]) << seat_number;
        }
    }
}

TEST_P(BoardSteps, AnOddDiscardIgnoresItsLastCard) {
    seat(1).cards.get_list().push_back(cards_of("As 2h 3d"));
    take_entries();
    // 2h and 5s form a pair, but Kd has no partner. It costs a log entry and is dropped, while the
    // pair before it still applies.
    apply(make_step(step::discard_cards, {}, cards_of("2h 5s Kd"), 1));
    EXPECT_EQ(entries_of("discard_cards_step"), 2);
    ASSERT_EQ(hands_of(*m_board, 1).size(), 2u);
    EXPECT_EQ(hands_of(*m_board, 1)[1], cards_of("As 5s 3d"));
}

TEST_P(BoardSteps, AShowOfMoreCardsThanTheStepHoldsStopsAtItsCards) {
    values counts(6, 0.0);
    // Seat 2 is promised 5 cards but the step carries 2. The hand ends with those two and is not
    // filled up with null cards.
    counts[1] = 5;
    apply(make_step(step::show_cards, counts, {open("As"), open("Kd")}));
    EXPECT_EQ(hands_of(*m_board, 2)[0], cards_of("As Kd"));
}

TEST_P(BoardSteps, NoHandGrowsPastAWholeDeck) {
    apply(make_step(step::deal, {1, 1, 2, 50}));
    // A further deal extends the seat's hand. 50 + 3 = 53 passes 52, so this deal is refused
    // whole, not cut down to the 2 cards that would fit; the next one reaches exactly 52 and is
    // allowed.
    apply(make_step(step::deal, {1, 1, 2, 3}));
    EXPECT_EQ(hands_of(*m_board, 2)[0].size(), 50u);
    apply(make_step(step::deal, {1, 1, 2, 2}));
    EXPECT_EQ(hands_of(*m_board, 2)[0].size(), 52u);
    values counts(6, 0.0);
    // A show has the same limit: 53 cards leave seat 1 with no hand at all, although the step does
    // carry that many.
    counts[0] = 53;
    apply(make_step(step::show_cards, counts, std::vector<card>(53, open("As"))));
    EXPECT_TRUE(hands_of(*m_board, 1).empty());
}

// The whole recorded hand: the blinds, calls and the raise move into the pot, and the
// pot to the winner.
TEST_P(BoardSteps, PlaysARecordedHandFromTheDealToTheWin) {
    for (step const& applied : poker::holdem_ledger::testing::six_seat_hand()) {
        apply(applied);
    }
    // Seats 2, 4 and 6 are down 6 each and seat 3 is up 3 * 6 = 18, so the six balances still add
    // up to 2100.
    EXPECT_EQ(balance(1), 100.0);
    EXPECT_EQ(balance(2), 194.0);
    EXPECT_EQ(balance(3), 318.0);
    EXPECT_EQ(balance(4), 394.0);
    EXPECT_EQ(balance(5), 500.0);
    EXPECT_EQ(balance(6), 594.0);
    EXPECT_EQ(pot(1).value, 0.0);
    // Paying out the pot empties its value but keeps the list of seats that paid in.
    EXPECT_EQ(pot(1).positions, (std::vector<unsigned>{2, 3, 4, 6}));
    EXPECT_EQ(*m_board->get_flop(), cards_of("Ks 7d 2c 9h Ac"));
    EXPECT_EQ(hands_of(*m_board, 3)[0], cards_of("Kh Kd"));
    EXPECT_EQ(hands_of(*m_board, 5)[0].size(), 2u);
    // Seat 5 was dealt two cards that no step revealed, so they are still null.
    EXPECT_TRUE(hands_of(*m_board, 5)[0][0].is_null());
    EXPECT_EQ(m_board->get_outside_of_deck()->size(), 13u);
    for (unsigned seat_number = 1; seat_number <= 6; ++seat_number) {
        EXPECT_EQ(seat(seat_number).bet, 0.0) << seat_number;
    }
}
