/*
 * Checks how a board builds its deck, cuts it, draws from it, takes known cards out of it and
 * refills it. The deck is a vector whose last element is the top card, so drawing shortens it from
 * the back and a cut moves cards from the back to the front. Most tests start from a board at a
 * six-player table with a new full deck, and clear the recorded entries before the calls they
 * count. A call that goes well records one entry for its own scope, so a count of two usually
 * means that something was also reported.
 */
#include <holdem_ledger/board.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "playing_cards.h"
#include "poker_table_test.h"

namespace {

namespace db = vantorin::database;
using poker::holdem_ledger::board;
using poker::holdem_ledger::card;
using poker::holdem_ledger::testing::card_of;
using poker::holdem_ledger::testing::cards_of;
using poker::holdem_ledger::testing::poker_session;
using poker::holdem_ledger::testing::six_players;

class Deck : public poker::holdem_ledger::testing::poker_table_test {
protected:
    Deck() : poker_table_test("board") {}

    // A reset board of a six-seat table of the game type given, with a new full deck.
    board* board_with_deck(session::game_type_setup const& type = {}) {
        // The tests only borrow this pointer from the session's table and must not delete it.
        board* const played = poker_session::board_of(
            m_session.open(six_players(), session::container_kind::cash_game, type));
        played->reset();
        board::initialize_deck(played->get_deck(), 52);
        // Drops what opening the table and building the deck recorded, so that the counts in a
        // test cover its own calls.
        take_entries();
        return played;
    }
};

// Returns a reference into the board, so it shows the deck as it is at the moment of reading, not
// a copy from before a call.
std::vector<card> const& deck_of(board const& played) {
    return *played.get_deck();
}

// The deck written front first, as "2s 3s ... Ah".
std::vector<card> new_deck(unsigned size) {
    std::vector<card> made;
    board::initialize_deck(&made, size);
    return made;
}

}  // namespace

TEST_F(Deck, BuildsAFullOrAShortDeckInOrder) {
    struct deck_case {
        unsigned size;
        std::size_t expected_size;
        char const* front;
    };
    // A size of 40 does not give a deck of 40 cards: it builds the same 36 cards, from six up, as
    // a size of 36.
    deck_case const cases[] = {{52, 52, "2s"}, {36, 36, "6s"}, {40, 36, "6s"}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.size);
        // The two kings are there to be replaced. If the new cards were appended, the full deck
        // would count 54.
        std::vector<card> made = cards_of("Kd Kd");
        board::initialize_deck(&made, c.size);
        ASSERT_EQ(made.size(), c.expected_size);
        EXPECT_EQ(made.front(), card_of(c.front));
        EXPECT_EQ(made.back(), card_of("Ah"));
        EXPECT_TRUE(made.back().is_closed);
        // The suits stand in runs of equal length, so a quarter of the way in is the first card of
        // the second suit: index 13 in the full deck, index 9 in the short one.
        EXPECT_EQ(made[made.size() / 4], card_of(c.size == 52 ? "2c" : "6c"));
    }
    take_entries();
    // A null deck is recorded and nothing is built. The same holds for filling a single suit
    // below.
    board::initialize_deck(nullptr, 52);
    EXPECT_EQ(entries_of("initialize_deck"), 2);
    board::initialize_deck_suit(nullptr, card::heart, 52);
    EXPECT_EQ(entries_of("initialize_deck_suit"), 2);
}

TEST_F(Deck, CutsTheTopCardsUnderTheRest) {
    board* const played = board_with_deck();
    EXPECT_EQ(played->top_card(), card_of("Ah"));
    played->cut_deck(4);
    EXPECT_EQ(entries_of("cut_deck"), 1);
    // The four top cards go to the front in the order they had, so the ten of hearts becomes the
    // new top card.
    std::vector<card> expected = cards_of("Jh Qh Kh Ah");
    std::vector<card> const rest = new_deck(52);
    expected.insert(expected.end(), rest.begin(), rest.end() - 4);
    EXPECT_EQ(deck_of(*played), expected);
    EXPECT_EQ(played->top_card(), card_of("Th"));

    // The count is reduced by the size of the deck, so 52 moves nothing. Counts of 4 and 48 leave
    // one entry, while 3 and 49 leave two and are carried out all the same.
    struct cut_case {
        std::uint32_t count;
        std::size_t moved;
        long entries;
    };
    // 4294967295 = 52 * 82595524 + 47.
    cut_case const cases[] = {{0, 0, 2},   {3, 3, 2},  {48, 48, 1},
                              {49, 49, 2}, {52, 0, 2}, {4294967295u, 47, 2}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.count);
        // Restores the uncut deck, since the cuts would otherwise add up from row to row.
        played->set_deck(&rest);
        take_entries();
        played->cut_deck(c.count);
        EXPECT_EQ(entries_of("cut_deck"), c.entries);
        // Builds the expected deck by hand. With 47 cards moved it starts at index 52 - 47 = 5,
        // the seven of spades, and ends with the first five cards.
        std::vector<card> cut(rest.end() - static_cast<std::ptrdiff_t>(c.moved), rest.end());
        cut.insert(cut.end(), rest.begin(), rest.end() - static_cast<std::ptrdiff_t>(c.moved));
        EXPECT_EQ(deck_of(*played), cut);
    }
}

TEST_F(Deck, DiscardsDrawFromTheTop) {
    board* const played = board_with_deck();
    // As many cards are drawn as are discarded, and they come back in the order drawn, the ace
    // before the king. The discards go to the bita cards, not back into the deck.
    std::vector<card> const drawn = played->discard_cards(cards_of("2d 9c"));
    EXPECT_EQ(drawn, cards_of("Ah Kh"));
    EXPECT_EQ(deck_of(*played).size(), 50u);
    EXPECT_EQ(played->top_card(), card_of("Qh"));
    EXPECT_EQ(*played->get_bita_cards(), cards_of("2d 9c"));

    std::vector<card> const three = cards_of("2s 3s 4s");
    played->set_deck(&three);
    take_entries();
    // Four discards against three cards: the result still has four places, the last one a null
    // card, and the deck ends up empty.
    std::vector<card> const short_draw = played->discard_cards(cards_of("Td Jd Qd Kd"));
    EXPECT_EQ(short_draw.size(), 4u);
    EXPECT_EQ(short_draw.front(), card_of("4s"));
    EXPECT_TRUE(short_draw.back().is_null());
    EXPECT_TRUE(deck_of(*played).empty());
    EXPECT_EQ(entries_of("discard_cards"), 2);
    // Looking at the top of an empty deck gives a null card. Removing it only records an entry
    // beyond the scope.
    EXPECT_TRUE(played->top_card().is_null());
    played->pop_card();
    EXPECT_EQ(entries_of("pop_card"), 2);
}

TEST_F(Deck, DealsHiddenCardsToTheCurrentHand) {
    board* const played = board_with_deck();
    // Seats are numbered from one here, while the list of seats starts at zero. Both calls add to
    // the same hand, which then holds four cards. Their faces are not known, so the deck keeps its
    // 52.
    played->deal(1, 2);
    played->deal(1, 2);
    auto const& hands = (*played->get_seats())[0].cards.get_list();
    ASSERT_EQ(hands.size(), 1u);
    ASSERT_EQ(hands.front().size(), 4u);
    for (card const& dealt : hands.front()) {
        EXPECT_TRUE(dealt.is_null());
        EXPECT_TRUE(dealt.is_closed);
    }
    EXPECT_EQ(deck_of(*played).size(), 52u);
    take_entries();
    // Seats 0 and 7 lie outside the six, and each call records two entries.
    played->deal(0, 2);
    played->deal(7, 2);
    EXPECT_EQ(entries_of("deal"), 4);
}

TEST_F(Deck, TakesTheCardsSeenOnTheTableOutOfTheDeck) {
    board* const played = board_with_deck();
    *played->get_outside_of_deck() = cards_of("As Ks");
    played->remove_outside_of_deck_cards();
    std::vector<card> expected = new_deck(52);
    // The higher index is erased first, so that index 11 still points at the king.
    expected.erase(expected.begin() + 12);  // the ace of spades
    expected.erase(expected.begin() + 11);  // the king of spades
    EXPECT_EQ(deck_of(*played), expected);
    EXPECT_EQ(entries_of("remove_cards_from_deck"), 1);
}

// At badugi tables the seats' hands and the bita cards leave the deck; the others'
// hidden cards are null cards, which the deck does not hold.
TEST_F(Deck, AtBadugiTablesTakesTheHandsAndTheBitaCardsOut) {
    board* const played = board_with_deck({5, 5, 52, false});
    (*played->get_seats())[0].cards.get_list().push_back(cards_of("2c 3d"));
    (*played->get_seats())[0].cards.get_list().push_back(cards_of("4h 5s"));
    played->deal(2, 2);
    played->get_bita_cards()->push_back(card_of("9c"));
    *played->get_outside_of_deck() = cards_of("As");
    take_entries();
    played->remove_outside_of_deck_cards();
    // Three cards leave: 4h and 5s from the last hand of seat 1, and 9c from the bita cards. The
    // seat's earlier hand stays in the deck, and so does the ace of spades, because the list of
    // cards outside the deck is not used at this table.
    EXPECT_EQ(deck_of(*played).size(), 49u);
    for (char const* taken : {"4h", "5s", "9c"}) {
        EXPECT_EQ(std::count(deck_of(*played).begin(), deck_of(*played).end(), card_of(taken)), 0);
    }
    EXPECT_EQ(std::count(deck_of(*played).begin(), deck_of(*played).end(), card_of("As")), 1);
    EXPECT_EQ(std::count(deck_of(*played).begin(), deck_of(*played).end(), card_of("2c")), 1);
    // The two hidden cards of seat 2 are not in the deck.
    EXPECT_EQ(entries_of("remove_cards_from_deck"), 3);
}

TEST_F(Deck, RebuildsADeckFromTheBitaCards) {
    board* const played = board_with_deck();
    std::vector<card> const three = cards_of("2s 3s 4s");
    played->set_deck(&three);
    *played->get_bita_cards() = cards_of("Kd Qd");
    std::vector<card> other = cards_of("Ah");
    // The target's old contents are replaced by the board's deck followed by the bita cards, and
    // the bita list is emptied so that its cards are not used twice.
    played->initialize_deck_by_bita_cards(&other);
    EXPECT_EQ(other, cards_of("2s 3s 4s Kd Qd"));
    EXPECT_TRUE(played->get_bita_cards()->empty());

    *played->get_bita_cards() = cards_of("Kd Qd");
    // When the target is the board's own deck, its three cards are not kept and only the bita
    // cards remain.
    played->initialize_deck_by_bita_cards(played->get_deck());
    EXPECT_EQ(deck_of(*played), cards_of("Kd Qd"));
    EXPECT_TRUE(played->get_bita_cards()->empty());

    // A null target and a null source both leave the deck as it was.
    played->initialize_deck_by_bita_cards(nullptr);
    played->set_deck(nullptr);
    EXPECT_EQ(deck_of(*played), cards_of("Kd Qd"));
    played->add_burn_card(card_of("7c"));
    EXPECT_EQ(*played->get_burn_cards(), cards_of("7c"));
}

TEST_F(Deck, WithoutATableTakesTheCardsSeenOutOfTheDeck) {
    board lonely(nullptr, 1, "lonely");
    board::initialize_deck(lonely.get_deck(), 36);
    *lonely.get_outside_of_deck() = cards_of("Ah 2c");
    take_entries();
    lonely.remove_outside_of_deck_cards();
    // The short deck has no two of clubs, so only the ace of hearts leaves and 35 of the 36 cards
    // remain.
    EXPECT_EQ(lonely.get_deck()->size(), 35u);
    EXPECT_EQ(lonely.top_card(), card_of("Kh"));
    // The scope, the missing table, the missing game type.
    EXPECT_EQ(entries_of("remove_outside_of_deck_cards"), 3);
}
