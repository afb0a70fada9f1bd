/*
 * Calls the board directly, without raising steps, and checks its seats, pots, deck, card states
 * and hands. A board starts without seats and pots, and reset sizes them to the table, so tests
 * that use them call it first; the deck works without it. Null pointers and values out of range
 * must change nothing or be cut to a limit, and leave entries that take_functions returns and
 * clears. SekaBoard is an alias of the shared SekaTable fixture, which gives these tests a suite
 * name of their own.
 */
#include <trinka_ledger/board.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <database/seat.h>

#include "seka_cards.h"
#include "seka_table.h"

using seka::trinka_ledger::board;
using seka::trinka_ledger::card;
using seka::trinka_ledger::combination;
using seka::trinka_ledger::match;
using seka::trinka_ledger::testing::card_of;
using seka::trinka_ledger::testing::cards_of;
using seka::trinka_ledger::testing::open_card;
using session::seat_setup;

namespace {

using SekaBoard = seka::trinka_ledger::testing::SekaTable;
using entries = std::vector<std::string>;

// Six seats, players on 2 and 5.
std::vector<seat_setup> const six_seats = {{0, false, 0, 0.0},   {12, true, 0, 100.0},
                                           {0, false, 0, 0.0},   {0, false, 0, 0.0},
                                           {15, true, 0, 100.0}, {0, false, 0, 0.0}};

// No seat is free here, so 5 is the first seat number out of range.
std::vector<seat_setup> const four_players = {
    {11, true, 0, 100.0}, {12, true, 0, 100.0}, {13, true, 0, 100.0}, {14, true, 0, 100.0}};

}  // namespace

TEST_F(SekaBoard, ANewBoardHoldsNothing) {
    board* const seka_board = board_of(open_table(six_seats));
    ASSERT_NE(seka_board, nullptr);
    EXPECT_TRUE(seka_board->get_seats()->empty());
    EXPECT_TRUE(seka_board->get_pots()->empty());
    EXPECT_TRUE(seka_board->get_deck()->empty());
    EXPECT_TRUE(seka_board->get_outside_of_deck()->empty());
    // The dealer is 1 even before reset.
    EXPECT_EQ(seka_board->get_dealer(), 1u);
    // Numbers are written to the JSON as quoted strings, so the search text has quotes around the
    // 1.
    EXPECT_NE(seka_board->serialize(protocol::utilities::json).find(R"("dealer":"1")"),
              std::string::npos);
}

TEST_F(SekaBoard, ResetSizesSeatsAndPotsToTheTable) {
    board* const seka_board = board_of(open_table(six_seats));
    // Dealer, seen cards and deck are filled beforehand to show what reset drops and what it
    // keeps: the deck and the seen cards are emptied, but the dealer stays at 4.
    seka_board->set_dealer(4);
    seka_board->get_outside_of_deck()->push_back(card_of("Ah"));
    board::initialize_deck(seka_board->get_deck(), 21);
    seka_board->reset();

    ASSERT_EQ(seka_board->get_seats()->size(), 6u);
    for (unsigned seat = 1; seat <= 6; ++seat) {
        SCOPED_TRACE(seat);
        board::seat const& s = (*seka_board->get_seats())[seat - 1];
        EXPECT_EQ(s.bet, 0.0);
        EXPECT_TRUE(s.cards.empty());
        EXPECT_EQ(s.card_state, 0u);
        EXPECT_EQ(s.is_free, seat != 2 && seat != 5);
    }
    // There are as many pots as seats, free seats included.
    ASSERT_EQ(seka_board->get_pots()->size(), 6u);
    for (board::pot const& p : *seka_board->get_pots()) {
        EXPECT_EQ(p.value, 0.0);
        EXPECT_TRUE(p.positions.empty());
        EXPECT_TRUE(p.bets.empty());
    }
    EXPECT_TRUE(seka_board->get_deck()->empty());
    EXPECT_TRUE(seka_board->get_outside_of_deck()->empty());
    EXPECT_EQ(seka_board->get_dealer(), 4u);
}

TEST_F(SekaBoard, TheTotalPotLeavesFreeSeatsOut) {
    board* const seka_board = board_of(open_table({{11, true, 0, 50.0}, {0, false, 0, 0.0}}));
    seka_board->reset();
    seka_board->get_pots()->at(0).value = 10.0;
    seka_board->get_pots()->at(1).value = 5.0;
    seka_board->set_bet(1, 3.0);
    take_records();
    // Seat 2 is free. Its bet is stored and leaves an entry, but the total skips it: 10 + 5 + 3 =
    // 18, not 22.
    seka_board->set_bet(2, 4.0);
    EXPECT_EQ(take_functions("board"), entries{"set_bet"});
    EXPECT_EQ(seka_board->get_bet(2), 4.0);
    EXPECT_EQ(seka_board->get_total_pot(), 18.0);
}

TEST_F(SekaBoard, DecksAreBuiltBottomFirst) {
    struct deck_case {
        unsigned size;
        std::size_t cards;
        char const* top;
        char const* below_top;
    };
    // The top of the deck is the back of the vector. Size 21 puts X there, above Ah; sizes 0 and
    // 36 fall back to the deck of 20.
    deck_case const cases[] = {
        {20, 20, "Ah", "Kh"}, {21, 21, "X", "Ah"}, {0, 20, "Ah", "Kh"}, {36, 20, "Ah", "Kh"}};
    for (deck_case const& c : cases) {
        SCOPED_TRACE(c.size);
        std::vector<card> deck = cards_of("Qs Qs Qs");
        board::initialize_deck(&deck, c.size);
        ASSERT_EQ(deck.size(), c.cards);
        EXPECT_EQ(deck.front(), card_of("Ts"));
        EXPECT_EQ(deck.back(), card_of(c.top));
        EXPECT_EQ(deck[deck.size() - 2], card_of(c.below_top));
        EXPECT_TRUE(deck.back().is_closed);
        // The vector held three Qs before the call, so a count of 1 shows that the old cards were
        // replaced and not added to.
        EXPECT_EQ(std::count(deck.begin(), deck.end(), card_of("Qs")), 1);
    }
}

TEST_F(SekaBoard, SeenCardsLeaveTheDeckInOrder) {
    board* const seka_board = board_of(open_table(four_players));
    std::vector<card> full;
    board::initialize_deck(&full, 21);
    seka_board->set_deck(&full);
    *seka_board->get_outside_of_deck() = cards_of("As X");
    seka_board->remove_outside_of_deck_cards();
    std::vector<card> expected = full;
    // X lies at index 20 and As at 4. The higher index is erased first, because removing 4 would
    // move X down to 19.
    expected.erase(expected.begin() + 20);
    expected.erase(expected.begin() + 4);
    EXPECT_EQ(*seka_board->get_deck(), expected);
    EXPECT_EQ(seka_board->top_card(), card_of("Ah"));
    // Removing the cards from the deck doesn't clear the list of seen cards, which is why a second
    // call looks for them again.
    EXPECT_EQ(seka_board->get_outside_of_deck()->size(), 2u);

    take_records();
    // The same cards again are no longer in the deck; the deck holds 19 cards.
    seka_board->remove_outside_of_deck_cards();
    EXPECT_EQ(*seka_board->get_deck(), expected);
    EXPECT_EQ(take_functions("board"),
              (entries{"remove_outside_of_deck_cards", "remove_outside_of_deck_cards",
                       "remove_outside_of_deck_cards"}));

    seka_board->pop_card();
    EXPECT_EQ(seka_board->top_card(), card_of("Kh"));
}

TEST_F(SekaBoard, AnEmptyDeckHasANullTopCard) {
    board* const seka_board = board_of(open_table(four_players));
    EXPECT_TRUE(seka_board->top_card().is_null());
    // The calls on an empty deck and with null pointers change nothing and leave one entry each.
    seka_board->pop_card();
    seka_board->set_deck(nullptr);
    board::initialize_deck(nullptr, 21);
    EXPECT_TRUE(seka_board->get_deck()->empty());
    EXPECT_EQ(take_functions("board"),
              (entries{"top_card", "pop_card", "set_deck", "initialize_deck"}));
}

TEST_F(SekaBoard, DealsAppendHiddenCardsUpToTheSeatsLimit) {
    board* const seka_board = board_of(open_table(four_players));
    seka_board->reset();
    *seka_board->get_cards(3) = {open_card("Ah"), open_card("Kd")};
    // Dealing adds to the hand: two cards plus three make five, and the two open ones keep their
    // places.
    seka_board->deal(3, 3);
    std::vector<card> const* const cards = seka_board->get_cards(3);
    ASSERT_EQ(cards->size(), 5u);
    EXPECT_EQ((*cards)[1], card_of("Kd"));
    for (std::size_t i = 2; i < 5; ++i) {
        EXPECT_TRUE((*cards)[i].is_null());
        EXPECT_TRUE((*cards)[i].is_closed);
    }
    take_records();
    seka_board->deal(3, 1000000000);
    EXPECT_EQ(seka_board->get_cards(3)->size(), board::max_cards_per_seat);
    seka_board->deal(0, 1);
    seka_board->deal(5, 1);
    // Three calls leave four entries: one for the count that is cut to the limit, two for seat 0
    // and one for seat 5.
    EXPECT_EQ(take_functions("board"), (entries{"deal", "deal", "deal", "deal"}));
}

TEST_F(SekaBoard, NumberOfCardsReplacesTheCardsByHiddenOnes) {
    board* const seka_board = board_of(open_table(four_players));
    seka_board->reset();
    // Index 1 is seat 2. The reference points into the board's list of seats, so it must not
    // outlive a reset.
    board::seat& seat = seka_board->get_seats()->at(1);
    seat.cards = {open_card("Ah"), open_card("Kd"), open_card("Th")};
    globals::byte_array two(R"({"number_of_cards":"2"})");
    // Reading a count discards the faces, even when the hand only gets smaller: three open cards
    // become two null ones.
    ASSERT_TRUE(seat.deserialize(two));
    ASSERT_EQ(seat.cards.size(), 2u);
    EXPECT_TRUE(seat.cards[0].is_null());
    EXPECT_TRUE(seat.cards[1].is_null());

    // 4000000000 still fits into 32 unsigned bits, so it arrives as a valid number and has to be
    // cut to the limit.
    globals::byte_array many(R"({"number_of_cards":"4000000000"})");
    take_records();
    EXPECT_TRUE(seat.deserialize(many));
    EXPECT_EQ(seat.get_number_of_cards(), board::max_cards_per_seat);
    EXPECT_EQ(take_functions("board"), entries{"set_number_of_cards"});
}

TEST_F(SekaBoard, CardStateBitsFollowTheShownCards) {
    board* const seka_board = board_of(open_table(four_players));
    seka_board->reset();
    // The card's index is the number of its bit: index 1 gives 2, and index 31 adds 0x80000000.
    // Clearing one bit must leave the other alone.
    seka_board->calculate_card_state(2, 1, true);
    EXPECT_EQ(seka_board->get_player_card_state(2), 2u);
    EXPECT_EQ(seka_board->get_card_state(2, 1), 1u);
    EXPECT_EQ(seka_board->get_card_state(2, 0), 0u);
    seka_board->calculate_card_state(2, 31, true);
    EXPECT_EQ(seka_board->get_player_card_state(2), 0x80000002u);
    seka_board->calculate_card_state(2, 1, false);
    seka_board->calculate_card_state(2, 31, false);
    EXPECT_EQ(seka_board->get_player_card_state(2), 0u);

    take_records();
    // Index 32 is the first without a bit. Shifting a 32-bit value that far is undefined in C++,
    // so the call has to be refused before the shift.
    seka_board->calculate_card_state(2, 32, true);
    EXPECT_EQ(seka_board->get_card_state(2, 32), 0u);
    EXPECT_EQ(seka_board->get_player_card_state(2), 0u);
    EXPECT_EQ(take_functions("board"), (entries{"calculate_card_state", "get_card_state"}));

    struct by_index_case {
        std::uint32_t card_state;
        unsigned card_index;
        unsigned play_items;
        bool shown;
        entries trace;
    };
    // With 2, 4 or 5 items the bits are read from the other end: the card's bit is items - 1 -
    // index. Card 0 of 4 is bit 3, value 8, and card 2 of 5 is bit 2, value 4. A state with its
    // bit just past the items, such as 4 for 2 items, gives false and an entry. State 8 with 3
    // items gives false without one.
    by_index_case const cases[] = {
        {2, 0, 2, true, {}},
        {1, 0, 2, false, {}},
        {1, 1, 2, true, {}},
        {4, 0, 2, false, {"get_card_state_by_index"}},
        {8, 0, 4, true, {}},
        {1, 0, 4, false, {}},
        {1, 3, 4, true, {}},
        {16, 0, 4, false, {"get_card_state_by_index"}},
        {16, 0, 5, true, {}},
        {4, 2, 5, true, {}},
        {32, 0, 5, false, {"get_card_state_by_index"}},
        {8, 0, 3, false, {}},
        {0xFFFFFFFF, 32, 5, false, {"get_card_state_by_index"}},
    };
    for (by_index_case const& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.card_state << " card " << c.card_index << " of " << c.play_items);
        // The seat argument of get_card_state_by_index counts from 0, unlike the seat numbers of
        // the other calls, so the 0 below is seat 1.
        seka_board->get_seats()->at(0).card_state = c.card_state;
        EXPECT_EQ(seka_board->get_card_state_by_index(c.card_index, 0, c.play_items), c.shown);
        EXPECT_EQ(take_functions("board"), c.trace);
    }
    // Seat index 4 is past the last of the four seats.
    EXPECT_FALSE(seka_board->get_card_state_by_index(0, 4, 2));
    EXPECT_EQ(take_functions("board"), entries{"get_card_state_by_index"});
}

TEST_F(SekaBoard, AllInHandsOpenTheCardsOfThePlayersStillIn) {
    vantorin::database::table* const table = open_table(
        {{0, false, 0, 0.0}, {12, true, 0, 100.0}, {13, true, 0, 100.0}, {14, true, 0, 0.0}});
    match* const seka_match = start_match(table);
    board* const seka_board = board_of(table);
    seka_board->reset();
    for (unsigned seat = 2; seat <= 4; ++seat) {
        seka_board->deal(seat, 3);
    }
    *seka_board->get_cards(3) = cards_of("Ah Kh Th");
    *seka_board->get_cards(4) = cards_of("X As Ks");
    // Seat 2 has cards but has folded, and seat 1 is free, so only seats 3 and 4 are to be opened.
    // Seat 4 counts as still in with a balance of 0.
    seka_match->set_folded(2, true);

    // The list has one place per seat, at seat - 1. Qd and Qc are markers that must survive, since
    // the call fills only the places of players still in.
    std::vector<std::vector<card>> hands = {cards_of("Qd"), cards_of("Qc"), {}, {}};
    seka_board->get_allin_hand_cards(hands);
    EXPECT_EQ(hands[0], cards_of("Qd"));
    EXPECT_EQ(hands[1], cards_of("Qc"));
    EXPECT_EQ(hands[2], cards_of("Ah Kh Th"));
    EXPECT_EQ(hands[3], cards_of("X As Ks"));
    // The cards are opened on the board itself and in the copies handed back.
    for (unsigned seat : {3u, 4u}) {
        for (card const& c : *seka_board->get_cards(seat)) {
            EXPECT_FALSE(c.is_closed);
        }
        EXPECT_FALSE(hands[seat - 1].front().is_closed);
    }
    EXPECT_TRUE(seka_board->get_cards(2)->front().is_closed);

    // A short list is filled as far as it goes.
    std::vector<std::vector<card>> short_hands(3);
    // Three places leave none for seat 4: seat 3 is still filled, and the missing place costs one
    // entry.
    take_records();
    EXPECT_NO_THROW(seka_board->get_allin_hand_cards(short_hands));
    EXPECT_EQ(short_hands[2], cards_of("Ah Kh Th"));
    EXPECT_EQ(take_functions("board"), entries{"get_allin_hand_cards"});
}

TEST_F(SekaBoard, CombinationsTakeTheGameTypesDeck) {
    vantorin::database::table* const table =
        open_table(four_players, 1, session::container_kind::cash_game, {5, 0, 3, true});
    board* const seka_board = board_of(table);
    seka_board->reset();
    *seka_board->get_cards(3) = cards_of("Ks Qd Jc");
    std::shared_ptr<combination> const first = seka_board->create_combination(3);
    std::shared_ptr<combination> const second = seka_board->create_combination(3);
    // Both pointers are still held, so different addresses prove that each call made a new object;
    // a freed one could have had its address reused.
    EXPECT_NE(first, second);
    EXPECT_EQ(first->get_type(), combination::ten_points);
    EXPECT_EQ(first->get_cards(), cards_of("Ks Qd Jc"));
    // Without a seat there are no cards to judge, which gives no_combination and no entry.
    EXPECT_EQ(seka_board->create_combination()->get_type(), combination::no_combination);
    EXPECT_TRUE(take_records("board").empty());
}
