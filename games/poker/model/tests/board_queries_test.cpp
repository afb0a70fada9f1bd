/*
 * Checks what a board answers about its seats, bets, pots, cards and runs, mostly at a table
 * opened through a poker session. The fixture's `start` opens the table, starts the match, resets
 * the board and drops the trace entries made so far, so a test counts just its own. Tests then
 * write state through the board's setters or straight into its lists, and read it back through the
 * query they check. Missing seats and pots give neutral values, so the number of trace entries is
 * checked as well where the value alone would not show that the case was noticed.
 */
#include <holdem_ledger/board.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <holdem_ledger/combination.h>
#include <holdem_ledger/match.h>

#include "playing_cards.h"
#include "poker_table_test.h"

namespace {

namespace db = vantorin::database;
using poker::holdem_ledger::board;
using poker::holdem_ledger::card;
using poker::holdem_ledger::combination;
using poker::holdem_ledger::match;
using poker::holdem_ledger::testing::card_of;
using poker::holdem_ledger::testing::cards_of;
using poker::holdem_ledger::testing::poker_session;
using session::seat_setup;

// The session and the entry helpers come from the base class. A test that needs a match must call
// `start` first.
class BoardQueries : public poker::holdem_ledger::testing::poker_table_test {
protected:
    BoardQueries() : poker_table_test("board") {}

    // A reset board and its match at a table of these seats and game type.
    board* start(std::vector<seat_setup> const& seats, session::game_type_setup const& type = {}) {
        // The order matters: the match needs the open table, and the entries are dropped last so
        // that those of opening, starting and resetting do not count.
        m_table = m_session.open(seats, session::container_kind::cash_game, type);
        m_match = m_session.start(m_table);
        board* const played = poker_session::board_of(m_table);
        played->reset();
        take_entries();
        return played;
    }

    // Both are null until `start` fills them, and the fixture does not delete them.
    db::table* m_table = nullptr;
    match* m_match = nullptr;
};

// Seats 1 to 4, so that 0 and 5 are the nearest seat numbers outside the table.
std::vector<seat_setup> four_players() {
    return {{1, true, 0, 100.0}, {2, true, 0, 100.0}, {3, true, 0, 100.0}, {4, true, 0, 100.0}};
}

}  // namespace

TEST_F(BoardQueries, TheTotalPotCountsThePotsAndTheBetsOfOccupiedSeats) {
    board* const played = start({{1, true, 0, 50.0}, {2, true, 0, 50.0}, {}});
    (*played->get_pots())[0].value = 10.0;
    (*played->get_pots())[1].value = 20.0;
    // Seat 3 is empty: its bet of 3 is stored and can be read back but stays out of the total, 10
    // + 20 + 5 = 35.
    played->set_bet(1, 5.0);
    played->set_bet(3, 3.0);
    // Counts entries, not calls: the two calls above leave three.
    EXPECT_EQ(entries_of("set_bet"), 3);
    EXPECT_EQ(played->get_bet(3), 3.0);
    EXPECT_EQ(played->get_total_pot(), 35.0);
}

// A pot of seats 1 and 2 counts for seat 1 unless seat 1 alone is still in it.
TEST_F(BoardQueries, APotCountsForASeatWhileItIsContested) {
    board* const played = start(four_players());
    // A reference into the board's own list, so the writes below reach the pot that the queries
    // read.
    board::pot& contested = (*played->get_pots())[0];
    contested.value = 40.0;
    // `positions` holds seat numbers from 1, with the bet of each seat at the same place in
    // `bets`. The second pot, of seats 3 and 4, must stay out of seat 1's total: 40, not 47.
    contested.positions = {1, 2};
    contested.bets = {20.0, 20.0};
    (*played->get_pots())[1].value = 7.0;
    (*played->get_pots())[1].positions = {3, 4};
    struct folded_case {
        char const* name;
        bool is_first_folded;
        bool is_second_folded;
        bool only_one;
        double expected;
    };
    // "Only one" means exactly one seat not folded. With both folded nobody is left, so the answer
    // is false and the pot still counts 40.
    folded_case const cases[] = {
        {"seat 2 folded", false, true, true, 0.0},
        {"neither folded", false, false, false, 40.0},
        {"both folded", true, true, false, 40.0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Both flags are written in each case, so no case inherits a fold from the one before.
        m_match->set_folded(1, c.is_first_folded);
        m_match->set_folded(2, c.is_second_folded);
        EXPECT_EQ(played->is_only_one_not_folded_player_in_pot(contested), c.only_one);
        EXPECT_EQ(played->get_total_pot_where_player_has_contribution(1), c.expected);
    }
    EXPECT_EQ(played->get_total_pot_where_player_has_contribution(5), 0.0);
}

TEST_F(BoardQueries, APotIsGivenAsACopy) {
    board* const played = start(four_players());
    (*played->get_pots())[0].value = 12.0;
    // Pots are asked for by number from 1, so this is element 0 of the list. The copy has its own
    // list of positions too, as the checks below show.
    board::pot copy = played->get_pot(1);
    EXPECT_EQ(copy.value, 12.0);
    copy.value = 99.0;
    copy.positions.push_back(3);
    EXPECT_EQ((*played->get_pots())[0].value, 12.0);
    EXPECT_TRUE((*played->get_pots())[0].positions.empty());
}

TEST_F(BoardQueries, MissingSeatsAndPotsReadAsNeutralValues) {
    board* const played = start(four_players());
    // Each row names the function whose trace entries are counted and a call that takes the
    // missing number.
    struct missing_case {
        char const* function;
        std::function<void(std::uint32_t)> call;
    };
    missing_case const cases[] = {
        {"get_pot", [&](std::uint32_t n) { EXPECT_EQ(played->get_pot(n).value, 0.0); }},
        {"get_bet", [&](std::uint32_t n) { EXPECT_EQ(played->get_bet(n), 0.0); }},
        {"set_bet", [&](std::uint32_t n) { played->set_bet(n, 4.0); }},
        {"is_free_seat", [&](std::uint32_t n) { EXPECT_TRUE(played->is_free_seat(n)); }},
        {"get_player_card_state",
         [&](std::uint32_t n) { EXPECT_EQ(played->get_player_card_state(n), 0u); }},
        {"calculate_card_state",
         [&](std::uint32_t n) { played->calculate_card_state(n, 1, true); }},
        {"get_cards",
         [&](std::uint32_t n) {
             // A missing seat gives a reference to an empty list that a caller may write to. The
             // next call must give an empty list again, or cards left by one caller would reach
             // another.
             std::vector<card>& scratch = played->get_cards(n);
             EXPECT_TRUE(scratch.empty());
             scratch.push_back(card_of("As"));
             EXPECT_TRUE(played->get_cards(n).empty());
         }},
        {"reset_cards", [&](std::uint32_t n) { played->reset_cards(n); }},
    };
    // Some of the calls below write, so the board's JSON is compared before and after to show that
    // none of them changed what it holds.
    std::string const before = played->serialize(protocol::utilities::json).to_string();
    for (auto const& c : cases) {
        SCOPED_TRACE(c.function);
        take_entries();
        // Zero becomes 4294967295 when an unsigned number is lowered by one, 5 is just past the
        // last seat, and 4294967295 becomes 0 when one is added.
        c.call(0);
        c.call(5);
        c.call(4294967295u);
        // A lower bound, not an exact count: the get_cards row, for one, calls its function twice
        // for each number.
        EXPECT_GE(entries_of(c.function), 3 + 2 + 1 + 1);
    }
    EXPECT_EQ(played->serialize(protocol::utilities::json).to_string(), before);
}

TEST_F(BoardQueries, KeepsOneBitPerShownCard) {
    board* const played = start(four_players());
    // Bit 1 of seat 3 has the value 1 << 1 = 2, which the whole state then reads.
    played->calculate_card_state(3, 1, true);
    EXPECT_TRUE(played->get_card_state(3, 1));
    EXPECT_EQ(played->get_player_card_state(3), 2u);
    played->calculate_card_state(3, 1, false);
    EXPECT_FALSE(played->get_card_state(3, 1));
    // Bits from 32 up are never written and read false.
    played->calculate_card_state(3, 32, true);
    // Shifting a 32-bit value by 32 or more is undefined in C++, so such a number has to be turned
    // away before the shift.
    played->calculate_card_state(3, 4294967295u, true);
    EXPECT_EQ(played->get_player_card_state(3), 0u);
    (*played->get_seats())[2].card_state = 0xffffffffu;
    // With all 32 bits set, a false for 32 can come only from the range check, not from a bit that
    // happens to be clear.
    EXPECT_TRUE(played->get_card_state(3, 31));
    EXPECT_FALSE(played->get_card_state(3, 32));
    EXPECT_FALSE(played->get_card_state(3, 4294967295u));
}

// The hand's first card is its highest bit.
TEST_F(BoardQueries, ReadsACardsStateByItsIndexInTheHand) {
    board* const played = start(four_players());
    struct index_case {
        std::uint32_t state;
        std::uint32_t card_index;
        std::uint32_t number_of_cards;
        bool expected;
        long entries;
    };
    // In a hand of four, index 0 reads bit 3 (state 8) and index 3 reads bit 0 (state 1); in a
    // hand of two, index 0 reads bit 1. States 4 and 6 have a bit above a two-card hand: bit 1
    // still decides, but a second entry is left. An index past the hand reads false.
    index_case const cases[] = {
        {2, 0, 2, true, 1},  {2, 1, 2, false, 1}, {2, 2, 2, false, 1}, {2, 0, 3, false, 1},
        {2, 1, 3, false, 1}, {4, 0, 2, false, 2}, {6, 0, 2, true, 2},  {8, 0, 4, true, 1},
        {1, 3, 4, true, 1},  {16, 0, 5, true, 1}, {64, 0, 7, true, 1}, {2, 40, 2, false, 1},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + "/" + std::to_string(c.card_index) + "/" +
                     std::to_string(c.number_of_cards));
        (*played->get_seats())[1].card_state = c.state;
        take_entries();
        // The seat is an index from 0 here: 1 means element [1], set above, whereas get_card_state
        // and get_cards count seats from 1.
        EXPECT_EQ(played->get_card_state_by_index(c.card_index, 1, c.number_of_cards), c.expected);
        EXPECT_EQ(entries_of("get_card_state_by_index"), c.entries);
    }
    // Seat indices end at 3 at this table, so 4 is the first one outside.
    EXPECT_FALSE(played->get_card_state_by_index(0, 4, 2));
    EXPECT_EQ(entries_of("get_card_state_by_index"), 2);
}

TEST_F(BoardQueries, GivesAndResetsTheCurrentHand) {
    board* const played = start(four_players());
    // A reset seat has no hands; asking for its cards adds one empty hand, which the next check
    // counts.
    std::vector<card>& given = played->get_cards(2);
    EXPECT_TRUE(given.empty());
    EXPECT_EQ((*played->get_seats())[1].cards.get_list().size(), 1u);
    (*played->get_seats())[0].cards.get_list().push_back(cards_of("2c"));
    (*played->get_seats())[0].cards.get_list().push_back(cards_of("As Kd Qh Jc"));
    board const& read_only = *played;
    // The current hand is the last in the list, so the 2c pushed first is not given.
    EXPECT_EQ(read_only.get_cards(1), cards_of("As Kd Qh Jc"));
    // The hand keeps its four places, each now a null, closed card, and the earlier hand is left
    // alone.
    played->reset_cards(1);
    ASSERT_EQ(played->get_cards(1).size(), 4u);
    for (card const& hidden : played->get_cards(1)) {
        EXPECT_TRUE(hidden.is_null());
        EXPECT_TRUE(hidden.is_closed);
    }
    EXPECT_EQ((*played->get_seats())[0].cards.get_list().front(), cards_of("2c"));
}

TEST_F(BoardQueries, BuildsTheFullSecondRun) {
    board* const played = start(four_players());
    struct run_case {
        char const* flop;
        std::uint32_t second_flop_size;
        char const* expected;
    };
    // The second run drops `second_flop_size` cards from the end of the flop and adds its own: 5 -
    // 2 = 3 cards stay, then 9d. The number dropped does not depend on how many cards are added.
    // Where it exceeds the flop, as 5 against 3, nothing stays; an unchecked unsigned subtraction
    // would wrap there.
    run_case const cases[] = {
        {"As Ks Qs Js Ts", 1, "As Ks Qs Js 9d"},
        {"As Ks Qs Js Ts", 0, "As Ks Qs Js Ts 9d"},
        {"", 1, "9d"},
        {"As Ks Qs", 5, "9d"},
        {"As Ks Qs Js Ts", 2, "As Ks Qs 9d"},
    };
    *played->get_second_flop() = cards_of("9d");
    for (auto const& c : cases) {
        SCOPED_TRACE(c.flop);
        *played->get_flop() = cards_of(c.flop);
        played->set_second_flop_size(c.second_flop_size);
        EXPECT_EQ(played->get_full_second_flop(), cards_of(c.expected));
    }
}

// Aces and kings on the first board; the second run adds an ace: a full house.
TEST_F(BoardQueries, RanksASeatsHandWithTheBoardOfItsRun) {
    board* const played = start(four_players());
    played->get_cards(2) = cards_of("As Ad");
    *played->get_flop() = cards_of("Ks Kd 2c 3h 4s");
    *played->get_second_flop() = cards_of("Ac 9h");
    played->set_second_flop_size(2);
    // The second run keeps 5 - 2 = 3 cards, Ks Kd 2c, and adds Ac 9h: three aces and two kings.
    // The first board leaves two pair.
    EXPECT_EQ(played->create_combination(2, board::second_flop)->get_type(),
              combination::full_house);
    EXPECT_EQ(played->create_combination(2, board::first_flop)->get_type(), combination::two_pair);
    // A value outside the named runs is answered with the first board.
    EXPECT_EQ(played->create_combination(2, static_cast<board::flop_type>(7))->get_type(),
              combination::two_pair);
    std::shared_ptr<combination> const empty = played->create_combination();
    EXPECT_EQ(empty->get_type(), combination::none);
    EXPECT_TRUE(empty->get_cards().empty());
}

TEST_F(BoardQueries, AtBadugiTablesRanksTheHandAlone) {
    board* const played = start(four_players(), {5, 5, 52, false});
    // Four ranks in four suits make a badugi of four. With a five from the board the same cards
    // would be a straight, so the result shows that the board stayed out.
    played->get_cards(1) = cards_of("As 2d 3h 4c");
    *played->get_flop() = cards_of("5s 5d 5c");
    for (auto const community : {board::first_flop, board::second_flop}) {
        EXPECT_EQ(played->create_combination(1, community)->get_type(), combination::badugi_four);
    }
    EXPECT_EQ(played->create_combination()->get_type(), combination::none);
}

TEST_F(BoardQueries, WithoutAGameTypeACombinationIsEmpty) {
    // A board without a table has no game type, yet callers still get an object of type `none`,
    // not a null pointer.
    board lonely(nullptr, 1, "lonely");
    EXPECT_EQ(lonely.create_combination()->get_type(), combination::none);
    std::shared_ptr<combination> const made = lonely.create_combination(1, board::first_flop);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->get_type(), combination::none);
}

// Seats 1 and 2 empty, 3 and 4 seated, 4 folded: only seat 3's hand is opened and given.
TEST_F(BoardQueries, OpensTheHandsOfTheSeatsStillIn) {
    board* const played = start({{}, {}, {3, true, 0, 0.0}, {4, true, 0, 0.0}});
    played->get_cards(3) = cards_of("As Kd");
    played->get_cards(4) = cards_of("2c 2d");
    m_match->set_folded(4, true);
    // Index i belongs to seat i + 1. The 7h marks the places that must not be written.
    std::vector<std::vector<card>> hands{cards_of("7h"), cards_of("7h"), {}, cards_of("7h")};
    played->get_allin_hand_cards(hands);
    EXPECT_EQ(hands[0], cards_of("7h"));
    EXPECT_EQ(hands[1], cards_of("7h"));
    EXPECT_EQ(hands[2], cards_of("As Kd"));
    EXPECT_FALSE(hands[2][0].is_closed);
    // The hand is opened on the board as well as in the copy handed out.
    EXPECT_FALSE(played->get_cards(3)[1].is_closed);
    EXPECT_EQ(hands[3], cards_of("7h"));
    EXPECT_TRUE(played->get_cards(4)[0].is_closed);

    // This list has no place for seat 3, so it must keep its length and its card.
    std::vector<std::vector<card>> too_short{cards_of("7h")};
    played->get_allin_hand_cards(too_short);
    EXPECT_EQ(too_short, std::vector<std::vector<card>>{cards_of("7h")});

    // Without a table there are no seats to read, and the hands stay as they were.
    board lonely(nullptr, 1, "lonely");
    lonely.get_allin_hand_cards(hands);
    EXPECT_EQ(hands[2], cards_of("As Kd"));
}
