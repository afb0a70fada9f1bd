/*
 * Raises steps on a five-seat table and checks what they do to the board's bets, pots, cards and
 * card states, and to the table's balances and reserve times. The fixture opens a hand; a test
 * then puts bets or balances in place, raises a step through the table and reads the result. When
 * the board objects to a step it leaves entries named after its functions, and take_functions
 * returns and clears them, so a check sees what was recorded since the last take. Loops that need
 * a clean state open a new hand for each case, with table ids from 2 on because SetUp has used 1.
 */
#include <trinka_ledger/board.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <database/seat.h>
#include <globals/money.h>
#include <test_support/server_numbers.h>

#include "seka_cards.h"
#include "seka_table.h"

using seka::trinka_ledger::board;
using seka::trinka_ledger::card;
using seka::trinka_ledger::step;
using seka::trinka_ledger::testing::card_of;
using seka::trinka_ledger::testing::cards_of;
using seka::trinka_ledger::testing::open_card;
using seka::trinka_ledger::testing::raise_individual_step;
using seka::trinka_ledger::testing::raise_step;
using seka::trinka_ledger::testing::step_of;
using session::seat_setup;

namespace {

using entries = std::vector<std::string>;
using test_support::infinity;
using test_support::not_a_number;

// Five players with 100 each, the board reset for a hand.
class SekaBoardSteps : public seka::trinka_ledger::testing::SekaTable {
protected:
    void SetUp() override {
        SekaTable::SetUp();
        open_hand(1);
    }

    // A table of its own for a new hand.
    void open_hand(unsigned table_id) {
        // Player ids are the seat number plus 10, so seat 2 is player 12. The call replaces
        // m_table and, below, m_board, so a lambda that captures this works on the newest hand.
        m_table = open_table({{11, true, 0, 100.0},
                              {12, true, 0, 100.0},
                              {13, true, 0, 100.0},
                              {14, true, 0, 100.0},
                              {15, true, 0, 100.0}},
                             table_id);
        start_match(m_table);
        m_board = board_of(m_table);
        // A new board has neither seats nor pots; reset sizes them to the table. Bets and pots can
        // be used only after it.
        m_board->reset();
        // Drops what opening the hand recorded, so a test sees the entries of its own steps.
        take_records();
    }

    double balance(unsigned seat) const { return m_table->get_balance(seat); }
    // Pots are numbered from 1, as in the steps. Number 0 wraps to a huge index, so at throws for
    // it just as for a number past the last pot.
    board::pot const& pot(unsigned number) const { return m_board->get_pots()->at(number - 1); }

    vantorin::database::table* m_table = nullptr;
    board* m_board = nullptr;
};

step show_of(unsigned seat, std::vector<card> const& cards, step::type type = step::show_cards) {
    step shown = step_of(type);
    shown.add_showing_cards(seat, cards, true);
    return shown;
}

}  // namespace

TEST_F(SekaBoardSteps, WagersMoveMoneyFromTheBalanceIntoTheBet) {
    struct wager_case {
        char const* name;
        double bet_before;
        double balance_before;
        std::vector<double> wager;
        double bet_after;
        double balance_after;
        entries trace;
    };
    // A wager holds a bet type and an amount. Type 4 names the new total: from a bet of 10, a
    // total of 30 moves 20, and the balance falls from 100 to 80. Types 0 and 1 add: 30 on top of
    // 10 gives a bet of 40 and a balance of 70. Short money and a total below the bet don't stop
    // the move. Both are applied with one entry, and the lower total of 5 gives 5 back.
    wager_case const cases[] = {
        {"a new total bet", 10.0, 100.0, {4, 30}, 30.0, 80.0, {}},
        {"an added bet", 10.0, 100.0, {1, 30}, 40.0, 70.0, {}},
        {"bet type 0 adds", 0.0, 100.0, {0, 12.5}, 12.5, 87.5, {}},
        {"short money goes below zero", 0.0, 20.0, {1, 30}, 30.0, -10.0, {"wager_step"}},
        {"a total below the bet", 10.0, 100.0, {4, 5}, 5.0, 105.0, {"wager_step"}},
    };
    for (wager_case const& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one hand, so both sides are set anew; set_bet takes nothing from the
        // balance.
        m_board->set_bet(2, c.bet_before);
        m_table->set_balance(2, c.balance_before);
        raise_step(m_table, step_of(step::wager, c.wager, 2));
        EXPECT_TRUE(globals::is_equal(m_board->get_bet(2), c.bet_after)) << m_board->get_bet(2);
        EXPECT_TRUE(globals::is_equal(balance(2), c.balance_after)) << balance(2);
        EXPECT_EQ(take_functions("board"), c.trace);
    }
}

TEST_F(SekaBoardSteps, CollectionsMoveBetsIntoPotsOrBack) {
    m_board->set_bet(2, 30.0);
    // A collection is a row of triples: seat, amount, pot.
    raise_step(m_table, step_of(step::collect_pot, {2, 30, 1}));
    EXPECT_EQ(pot(1).value, 30.0);
    EXPECT_EQ(pot(1).positions, std::vector<std::uint32_t>{2});
    EXPECT_EQ(pot(1).bets, std::vector<double>{30.0});
    EXPECT_EQ(m_board->get_bet(2), 0.0);

    m_board->set_bet(2, 10.0);
    m_board->set_bet(3, 10.0);
    // Seat 2 already has a share in pot 1, so its 10 is added there, 30 + 10 = 40, and its
    // position isn't listed twice. Seat 3 gets a new position.
    raise_step(m_table, step_of(step::collect_pot, {2, 10, 1, 3, 10, 1}));
    EXPECT_EQ(pot(1).value, 50.0);
    EXPECT_EQ(pot(1).positions, (std::vector<std::uint32_t>{2, 3}));
    EXPECT_EQ(pot(1).bets, (std::vector<double>{40.0, 10.0}));

    m_board->set_bet(4, 5.0);
    // Pot 0 stands for the seat's own balance. The bet of 5 was placed without paying for it, so
    // giving it back raises 100 to 105.
    raise_step(m_table, step_of(step::collect_pot, {4, 5, 0}));
    EXPECT_EQ(balance(4), 105.0);
    EXPECT_EQ(m_board->get_bet(4), 0.0);
    EXPECT_EQ(pot(1).value, 50.0);
    EXPECT_EQ(pot(2).value, 0.0);
    EXPECT_TRUE(take_records("board").empty());
}

TEST_F(SekaBoardSteps, WinsMoveMoneyFromThePotIntoTheBalance) {
    m_board->set_bet(2, 40.0);
    raise_step(m_table, step_of(step::collect_pot, {2, 40, 1}));
    // A win's triples run the other way round: pot, amount, seat. Paying out lowers the pot's
    // value but leaves positions and bets as the record of who paid in, so their sum doesn't tell
    // what the pot still holds.
    raise_step(m_table, step_of(step::win, {1, 40, 3}));
    EXPECT_EQ(balance(3), 140.0);
    EXPECT_EQ(pot(1).value, 0.0);
    EXPECT_EQ(pot(1).positions, std::vector<std::uint32_t>{2});
    EXPECT_EQ(pot(1).bets, std::vector<double>{40.0});
    // A win above the pot is paid in full after its entry.
    raise_step(m_table, step_of(step::win, {1, 10, 3}));
    EXPECT_EQ(balance(3), 150.0);
    EXPECT_EQ(pot(1).value, -10.0);
    EXPECT_EQ(take_functions("board"), entries{"win_step"});
}

// A step whose sums would pass the largest double moves no money at all, though each
// of its amounts is finite: the board and the table's balances stay as they were, after
// one entry. Each case sets a new hand up, then raises its step.
TEST_F(SekaBoardSteps, AStepThatWouldLeaveMoneyNotFiniteMovesNone) {
    // About 1.8e308. The amounts added to it are near 1e308 because a small one would vanish in
    // rounding and the sum would stay finite.
    constexpr double largest = std::numeric_limits<double>::max();
    // The fixture's pot gives read-only access; the set-ups below have to write.
    auto const pot_at = [this](unsigned number) -> board::pot& {
        return (*m_board->get_pots())[number - 1];
    };
    struct overflow_case {
        char const* name;
        std::function<void()> set_up;
        step raised;
        entries trace;
    };
    // The sums overflow in different places: the bet, the pot, a seat's share or the balance.
    // Apart from the new total, the cases provide enough money beforehand, so the single entry is
    // the refusal and not a shortage. In the step with two collections the first alone would fit,
    // but the second brings the pot to 2e308, and neither is applied. The two wins draw on
    // separate pots, so only the balance fails: 1e308, 1.5e308, then 2e308.
    overflow_case const cases[] = {
        {"a second wager of -1e308 by one seat",
         [this] {
             raise_step(m_table, step_of(step::wager, {1, -1e308}, 2));
         },
         step_of(step::wager, {1, -1e308}, 2),
         {"wager_step"}},
        {"a new total whose difference passes the largest double",
         [this] { m_board->set_bet(2, -1e308); },
         step_of(step::wager, {4, 1e308}, 2),
         // Short money, then the refusal.
         {"wager_step", "wager_step"}},
        {"a collection past the largest pot",
         [&] {
             pot_at(1).value = largest;
             m_board->set_bet(2, largest);
         },
         step_of(step::collect_pot, {2, 1e308, 1}),
         {"collect_pot_step"}},
        {"a second collection past the largest pot",
         [this] {
             m_board->set_bet(2, largest);
             m_board->set_bet(3, largest);
         },
         step_of(step::collect_pot, {2, 1e308, 1, 3, 1e308, 1}),
         {"collect_pot_step"}},
        {"a collection past the largest share of a pot",
         [&] {
             pot_at(1).positions = {2};
             pot_at(1).bets = {largest};
             m_board->set_bet(2, largest);
         },
         step_of(step::collect_pot, {2, 1e308, 1}),
         {"collect_pot_step"}},
        {"a collection back to the largest balance",
         [this] {
             m_table->set_balance(2, largest);
             m_board->set_bet(2, largest);
         },
         step_of(step::collect_pot, {2, 1e308, 0}),
         {"collect_pot_step"}},
        {"a win to the largest balance",
         [&] {
             m_table->set_balance(3, largest);
             pot_at(1).value = largest;
         },
         step_of(step::win, {1, 1e308, 3}),
         {"win_step"}},
        {"two wins past the largest balance",
         [&] {
             m_table->set_balance(3, 1e308);
             pot_at(1).value = largest;
             pot_at(2).value = largest;
         },
         step_of(step::win, {1, 5e307, 3, 2, 5e307, 3}),
         {"win_step"}},
    };
    unsigned table_id = 2;
    for (overflow_case const& c : cases) {
        SCOPED_TRACE(c.name);
        open_hand(table_id++);
        c.set_up();
        // Entries left by the set-up must not count towards the trace of the step under test.
        take_records();
        // The text compares the board in one go. Balances belong to the table and are saved
        // separately below.
        globals::byte_array const board_before = m_board->serialize(protocol::utilities::json);
        std::vector<double> balances_before;
        for (unsigned seat = 1; seat <= 5; ++seat) {
            balances_before.push_back(balance(seat));
        }
        raise_step(m_table, c.raised);
        EXPECT_EQ(take_functions("board"), c.trace);
        EXPECT_EQ(m_board->serialize(protocol::utilities::json), board_before);
        for (unsigned seat = 1; seat <= 5; ++seat) {
            EXPECT_EQ(balance(seat), balances_before[seat - 1]) << seat;
        }
    }
}

// Two wagers of -1e308 by one seat: the first is a finite move and applies; the
// second would leave the bet at -inf and the balance at +inf, and moves nothing.
TEST_F(SekaBoardSteps, TwoWagersOfMinus1e308LeaveTheFirstsMoneyOnly) {
    step const wager = step_of(step::wager, {1, -1e308}, 2);
    raise_step(m_table, wager);
    raise_step(m_table, wager);
    EXPECT_EQ(m_board->get_bet(2), -1e308);
    // The gap between neighbouring doubles is far wider than 100 at this size, so the sum rounds
    // to 1e308.
    EXPECT_EQ(balance(2), 100.0 + 1e308);
    EXPECT_EQ(take_functions("board"), entries{"wager_step"});
}

// Collections and wins check short money against what the step's earlier moves left.
TEST_F(SekaBoardSteps, ShortMoneyIsCheckedAfterTheStepsEarlierMoves) {
    m_board->set_bet(2, 10.0);
    // The first triple uses up the bet of 10, so the second finds 0 and is short by 10. It is
    // applied all the same: the bet goes to -10, the pot to 20, and seat 2 keeps one share of 20.
    raise_step(m_table, step_of(step::collect_pot, {2, 10, 1, 2, 10, 1}));
    EXPECT_EQ(take_functions("board"), entries{"collect_pot_step"});
    EXPECT_EQ(m_board->get_bet(2), -10.0);
    EXPECT_EQ(pot(1).value, 20.0);
    EXPECT_EQ(pot(1).bets, std::vector<double>{20.0});

    // Pot 1 holds 20 and pays seat 3 in full. Seat 4's 20 then finds it empty, leaves the entry
    // and takes it to -20.
    raise_step(m_table, step_of(step::win, {1, 20, 3, 1, 20, 4}));
    EXPECT_EQ(take_functions("board"), entries{"win_step"});
    EXPECT_EQ(pot(1).value, -20.0);
    EXPECT_EQ(balance(3), 120.0);
    EXPECT_EQ(balance(4), 120.0);
}

TEST_F(SekaBoardSteps, ShowsGiveTheSeatsTheirFaces) {
    struct show_case {
        char const* name;
        std::vector<card> before;
        step shown;
        std::vector<card> after;
        std::vector<card> outside_of_deck;
    };
    std::vector<card> const three_hidden(3);
    // The hand isn't reset between cases, so the seen cards pile up and the order of the cases
    // matters. Showing As and Th again adds nothing, because they are already in the list. A null
    // card takes a place in the hand but isn't counted as seen. The shown list replaces the seat's
    // cards even when it is shorter, so three hidden cards become Kd Qd. The last case shows Ks
    // for seat 2: it is added to the seen cards while seat 1 keeps its hand.
    show_case const cases[] = {
        {"faces for hidden cards",
         three_hidden,
         show_of(1, {open_card("As"), card(), open_card("Th")}),
         {open_card("As"), card(), open_card("Th")},
         cards_of("As Th")},
        {"the same step again",
         {open_card("As"), card(), open_card("Th")},
         show_of(1, {open_card("As"), card(), open_card("Th")}),
         {open_card("As"), card(), open_card("Th")},
         cards_of("As Th")},
        {"two cards for three",
         three_hidden,
         show_of(1, {open_card("Kd"), open_card("Qd")}, step::show_raised_cards),
         {open_card("Kd"), open_card("Qd")},
         cards_of("As Th Kd Qd")},
        {"three cards for none",
         {},
         show_of(1, {card_of("Jc"), card_of("Jd"), card_of("X")}),
         cards_of("Jc Jd X"),
         cards_of("As Th Kd Qd Jc Jd X")},
        {"nothing shown for the seat", cards_of("Ah Ad"), show_of(2, {open_card("Ks")}),
         cards_of("Ah Ad"), cards_of("As Th Kd Qd Jc Jd X Ks")},
    };
    for (show_case const& c : cases) {
        SCOPED_TRACE(c.name);
        *m_board->get_cards(1) = c.before;
        raise_step(m_table, c.shown);
        std::vector<card> const& cards = *m_board->get_cards(1);
        EXPECT_EQ(cards, c.after);
        // is_closed is compared separately so that the check doesn't depend on == looking at it.
        // EXPECT_EQ doesn't end the test when the sizes differ, so the smaller size bounds the
        // loop.
        for (std::size_t i = 0; i < std::min(cards.size(), c.after.size()); ++i) {
            EXPECT_EQ(cards[i].is_closed, c.after[i].is_closed) << i;
        }
        EXPECT_EQ(*m_board->get_outside_of_deck(), c.outside_of_deck);
    }
    EXPECT_TRUE(take_records("board").empty());
}

TEST_F(SekaBoardSteps, ShownCardsSetAndClearTheirBits) {
    // The numbers are the card's index, counted from 0, and whether it is shown. Index 2 sets bit
    // 2, so the state becomes 1 << 2 = 4.
    step shown = step_of(step::player_show_card, {2, 1}, 2);
    raise_step(m_table, shown);
    EXPECT_EQ(m_board->get_player_card_state(2), 4u);
    raise_step(m_table, step_of(step::player_show_card, {2, 0}, 2));
    EXPECT_EQ(m_board->get_player_card_state(2), 0u);
    EXPECT_TRUE(take_records("board").empty());
}

TEST_F(SekaBoardSteps, EveryStepOfAnActingSeatSetsItsReserveTime) {
    struct reserve_case {
        char const* name;
        step raised;
    };
    std::vector<reserve_case> cases = {
        {"fold", step_of(step::fold, {}, 5)},
        {"check", step_of(step::check, {}, 5)},
        {"type 9", step_of(static_cast<step::type>(9), {}, 5)},
        {"type 10", step_of(static_cast<step::type>(10), {}, 5)},
    };
    for (reserve_case& c : cases) {
        SCOPED_TRACE(c.name);
        c.raised.set_reserve_time(0, 12);
        // These steps must leave the board as it is; a bet on the table before the snapshot gives
        // them something they could wrongly move.
        m_board->set_bet(5, 3.0);
        globals::byte_array const before = m_board->serialize(protocol::utilities::json);
        raise_step(m_table, c.raised);
        EXPECT_EQ(m_table->get_seats()->at(4).reserve_time, 12u);
        EXPECT_EQ(m_board->serialize(protocol::utilities::json), before);
        // Back to 0, or the next case could pass on this one's 12 and the final loop over the
        // seats would fail.
        m_table->set_reserve_time(5, 0);
    }
    // This fold has no acting seat, so its 30 must not reach any seat.
    step nobody = step_of(step::fold);
    nobody.set_reserve_time(0, 30);
    raise_step(m_table, nobody);
    for (vantorin::database::table::seat const& s : *m_table->get_seats()) {
        EXPECT_EQ(s.reserve_time, 0u);
    }
    EXPECT_TRUE(take_records("board").empty());
}

TEST_F(SekaBoardSteps, DealsSetTheDealerAndGiveHiddenCards) {
    // Recipients are given as a seat and a number of cards. Seat 3 is the dealer but no recipient,
    // so its hand stays empty, while the recipients get null cards whose faces aren't known.
    step dealt = step_of(step::deal);
    dealt.add_cards_recipient(1, 3);
    dealt.add_cards_recipient(2, 3);
    dealt.set_dealer(3);
    raise_step(m_table, dealt);
    EXPECT_EQ(m_board->get_dealer(), 3u);
    EXPECT_EQ(*m_board->get_cards(1), std::vector<card>(3));
    EXPECT_EQ(m_board->get_cards(2)->size(), 3u);
    EXPECT_TRUE(m_board->get_cards(3)->empty());
}

TEST_F(SekaBoardSteps, IndividualStepsActAsStepsAndOtherTablesReachNothing) {
    vantorin::database::table* const other =
        open_table({{21}, {22}}, 2, session::container_kind::tournament);
    board* const other_board = board_of(other);
    // The second board needs a reset of its own, or it has no seat 2 to take the wager.
    other_board->reset();
    m_board->set_bet(2, 10.0);
    // Player 12 sits on seat 2. The step has the same effect as one raised for the table: 10
    // becomes 30, and 20 leaves the balance.
    raise_individual_step(m_table, m_session->get_player(12), step_of(step::wager, {4, 30}, 2));
    EXPECT_EQ(m_board->get_bet(2), 30.0);
    EXPECT_EQ(balance(2), 80.0);
    // The seat number is the same on both tables. If the first board took this step too, its bet
    // would rise to 60.
    raise_step(other, step_of(step::wager, {1, 30}, 2));
    EXPECT_EQ(m_board->get_bet(2), 30.0);
    EXPECT_EQ(balance(2), 80.0);
    EXPECT_EQ(other_board->get_bet(2), 30.0);
}

TEST_F(SekaBoardSteps, MalformedStepsLeaveOutOnlyTheMissingMoves) {
    struct malformed_case {
        char const* name;
        step raised;
        // The number of entries counts as well as their names: one bad value can be recorded more
        // than once, as seat 0 is in the first wager.
        entries trace;
        std::function<bool()> after;
    };
    // The six collections leave 2 + 1 + 1 + 1 + 3 + 1 = 9 entries, and only the last is applied: 5
    // from seat 3 to pot 1, short because seat 3 has no bet. The five wins leave 2 + 2 + 1 + 1 + 1
    // = 7 entries and pay just the final 2 to seat 4. In the deal to seats 0 and 6, the pairs of
    // seat and count start at the third number, which is why seat 1 gets no cards.
    malformed_case const cases[] = {
        {"a wager by seat 0",
         step_of(step::wager, {1, 30}, 0),
         {"wager_step", "wager_step"},
         [this] { return balance(1) == 100.0; }},
        {"a wager by seat 6",
         step_of(step::wager, {1, 30}, 6),
         {"wager_step"},
         [this] { return m_board->get_total_pot() == 0.0; }},
        {"a wager of NaN",
         step_of(step::wager, {1, not_a_number}, 2),
         {"wager_step"},
         [this] { return balance(2) == 100.0 && m_board->get_bet(2) == 0.0; }},
        {"collections naming seat 0, pot 9, NaN and infinity",
         step_of(step::collect_pot, {0, 5, 1, 2, 5, 9, 2, not_a_number, 1, 2, infinity, 0,
                                     not_a_number, 5, 1, 3, 5, 1}),
         // Seat 0 twice, pot 9, NaN, infinity, a NaN seat three times, seat 3 short.
         entries(9, "collect_pot_step"),
         [this] {
             return pot(1).value == 5.0 && pot(1).positions == std::vector<std::uint32_t>{3} &&
                    m_board->get_bet(2) == 0.0 && balance(2) == 100.0 &&
                    m_board->get_bet(3) == -5.0;
         }},
        {"wins naming pot 0, seat 0, pot 9 and infinity",
         step_of(step::win, {0, 40, 3, 1, 40, 0, 9, 40, 3, 1, infinity, 3, 1, 2, 4}),
         // Pot 0 twice, seat 0 twice, pot 9, infinity, pot 1 short.
         entries(7, "win_step"),
         [this] { return balance(3) == 100.0 && balance(4) == 102.0 && pot(1).value == -2.0; }},
        {"a deal of 1e9 cards",
         step_of(step::deal, {1, 1, 2, 1e9}),
         {"deal"},
         [this] { return m_board->get_cards(2)->size() == board::max_cards_per_seat; }},
        {"a deal to seat 0 and seat 6",
         step_of(step::deal, {1, 2, 0, 3, 6, 3}),
         {"deal", "deal", "deal"},
         [this] { return m_board->get_cards(1)->empty(); }},
        {"a card index of 40",
         step_of(step::player_show_card, {40, 1}, 2),
         {"player_show_cards", "calculate_card_state"},
         [this] { return m_board->get_player_card_state(2) == 0; }},
        {"a card shown by seat 0",
         step_of(step::player_show_card, {1, 1}, 0),
         {"player_show_cards", "player_show_cards", "calculate_card_state", "calculate_card_state"},
         [this] { return m_board->get_player_card_state(1) == 0; }},
    };
    unsigned table_id = 2;
    for (malformed_case const& c : cases) {
        SCOPED_TRACE(c.name);
        open_hand(table_id++);
        raise_step(m_table, c.raised);
        EXPECT_EQ(take_functions("board"), c.trace);
        // The lambda reads m_board and the balances when it is called, so it sees the hand opened
        // for this case and not the one in place when the array was built.
        EXPECT_TRUE(c.after());
    }
}

TEST_F(SekaBoardSteps, ShowsStopAtTheBoardsSeats) {
    // The table now counts seven seats while the board, reset earlier, still has five. Seat 7
    // therefore exists for the table but not for the board.
    m_table->get_table_options(0)->set_number_of_seats(7);
    step shown = step_of(step::show_cards);
    shown.add_showing_cards(5, {open_card("Ah")}, true);
    shown.add_showing_cards(7, {open_card("Kh")}, true);
    EXPECT_NO_THROW(raise_step(m_table, shown));
    EXPECT_EQ(*m_board->get_cards(5), cards_of("Ah"));
    EXPECT_EQ(take_functions("board"), entries{"show_cards_step"});
    // A skipped seat's card isn't counted as seen either: Kh is missing here.
    EXPECT_EQ(*m_board->get_outside_of_deck(), cards_of("Ah"));

    step too_many = step_of(step::show_cards);
    // The limit on a seat's cards holds for shown cards as it does for dealt ones.
    too_many.add_showing_cards(1, std::vector<card>(40, open_card("Qs")), true);
    raise_step(m_table, too_many);
    EXPECT_EQ(m_board->get_cards(1)->size(), board::max_cards_per_seat);
}

TEST_F(SekaBoardSteps, AReplacedBoardAppliesNoStep) {
    m_table->set_board(new board(m_table, 2, "new"));
    board* const second = board_of(m_table);
    second->reset();
    raise_step(m_table, step_of(step::wager, {1, 30}, 2));
    // If the replaced board still applied steps, the 30 would be taken twice and leave 40.
    EXPECT_EQ(balance(2), 70.0);
    EXPECT_EQ(second->get_bet(2), 30.0);
}
