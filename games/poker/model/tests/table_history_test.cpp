/*
 * Plays poker hands on a session's table and checks what table_history keeps in memory, writes to
 * the own player's XML file and restores from it. A typical test calls follow to open a table with
 * a history on it, start_hand to begin a match on a reset board, and play to raise step events;
 * ending the match closes the hand, and the file is read after that. The helpers share m_table,
 * set by follow, and m_self, which picks the file, so a test for another player has to change
 * m_self as well as follow's argument.
 */
#include <holdem_ledger/table_history.h>

#include <memory>
#include <string>
#include <vector>

#include <QDomDocument>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <database/player_result.h>
#include <events/registration.h>
#include <holdem_ledger/board.h>
#include <holdem_ledger/match.h>

#include "hand_history_files.h"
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
using poker::holdem_ledger::table_history;
using poker::holdem_ledger::testing::cards_of;
using poker::holdem_ledger::testing::document_of;
using poker::holdem_ledger::testing::hand_history_folder;
using poker::holdem_ledger::testing::make_step;
using poker::holdem_ledger::testing::poker_session;
using poker::holdem_ledger::testing::raise_individual_step;
using poker::holdem_ledger::testing::raise_step;
using poker::holdem_ledger::testing::six_players;
using poker::holdem_ledger::testing::six_seat_hand;

// Clears is_closed on a copy of what cards_of gives, for steps that show their cards openly.
std::vector<card> open(std::string const& text) {
    std::vector<card> cards = cards_of(text);
    for (card& each : cards) {
        each.is_closed = false;
    }
    return cards;
}

// A six-seat table whose history captures the hands for the own player given.
class TableHistoryCapture : public poker::holdem_ledger::testing::poker_table_test {
protected:
    TableHistoryCapture() : poker_table_test("table_history") {}

    // The unique_ptr goes to the session's tables, so the pointer returned does not own the
    // history. A call replaces m_table but leaves m_self alone: file() names this history's file
    // only while m_self equals self_player_id.
    table_history* follow(int self_player_id,
                          session::container_kind container = session::container_kind::cash_game) {
        m_table = m_session.open(six_players(), container);
        return m_session.tables.hold_history(
            std::make_unique<table_history>(m_table, self_player_id));
    }

    // Starts a match of that id with its board reset, as the framework does.
    match* start_hand(int match_id) {
        match* const played = m_session.start(m_table, match_id);
        // The reset comes after the match has started, so whatever a test puts on the board by
        // hand, such as pot values, has to follow this call.
        poker_session::board_of(m_table)->reset();
        return played;
    }

    // Raises the steps one at a time in the vector's order, each as an event on m_table rather
    // than as a call on the history.
    void play(std::vector<step> const& steps) {
        for (step const& each : steps) {
            raise_step(m_table, each);
        }
    }

    // Covers cash tables only; the tournament test builds its own path from the kind folder.
    QString file() const { return m_folder.cash_file(m_self, m_table->get_id()); }

    // The only GAME of the file, checked.
    QDomElement only_game() {
        // Each call parses the file again and replaces m_document, so elements from an earlier
        // call should not be used afterwards.
        m_document = document_of(file());
        QDomElement const root = m_document.documentElement();
        // These are EXPECT checks because a fatal ASSERT cannot be used in a function that returns
        // a value. After a failure the code simply goes on, as a null QDom element answers with
        // null children.
        EXPECT_EQ(root.tagName(), "ROOT");
        QDomElement const game = root.firstChildElement("TABLE").firstChildElement("GAME");
        EXPECT_FALSE(game.isNull());
        EXPECT_TRUE(game.nextSiblingElement("GAME").isNull());
        return game;
    }

    // Compares ids as decimal text. Without a match the result is a null element, whose attributes
    // all read as empty strings.
    static QDomElement player_element(QDomElement const& game, unsigned player_id) {
        for (QDomElement player = game.firstChildElement("PLAYER"); !player.isNull();
             player = player.nextSiblingElement("PLAYER")) {
            if (player.attribute("id") == QString::number(player_id)) {
                return player;
            }
        }
        return QDomElement();
    }

    hand_history_folder m_folder;
    // The file's document while the test reads its elements.
    QDomDocument m_document;
    db::table* m_table = nullptr;
    // Player 3 is the winner of the six-seat hand, so the default follows a hand with known cards
    // and a known balance.
    int m_self = 3;
};

}  // namespace

TEST_F(TableHistoryCapture, WritesTheOwnPlayersHandWithEveryText) {
    table_history* const history = follow(m_self);
    start_hand(41);
    EXPECT_TRUE(history->does_current_match_exist());
    std::vector<step> const hand = six_seat_hand();
    play(hand);
    m_session.tables.end_match(m_table);
    // Ending the match leaves no current match, but the finished hand stays in matches().
    EXPECT_FALSE(history->does_current_match_exist());
    ASSERT_EQ(history->matches().size(), 1u);
    EXPECT_EQ(history->matches()[0]->get_id(), 41u);
    EXPECT_EQ(history->matches()[0]->get_table_name(), m_table->get_name());

    QDomElement const game = only_game();
    EXPECT_EQ(game.attribute("id"), "41");
    EXPECT_EQ(game.attribute("TOTALPOT"), "24.000000");
    EXPECT_FALSE(game.hasAttribute("table_id"));
    // The table's id and its owner are attributes of the enclosing TABLE, which is why GAME must
    // carry no table_id of its own.
    QDomElement const table = game.parentNode().toElement();
    EXPECT_EQ(table.attribute("id"), QString::number(m_table->get_id()));
    EXPECT_EQ(table.attribute("parentId"), QString::number(m_table->get_owner()->get_id()));
    EXPECT_EQ(table.attribute("parentType"), "CashGamesType");
    QString const steps = game.firstChildElement("STEP").attribute("steps");
    EXPECT_TRUE(steps.endsWith(", "));
    // Every step is followed by the separator, the last one too, so the split yields one empty
    // piece at the end: two steps written as "a, b, " give three pieces.
    EXPECT_EQ(steps.split(", ").size(), static_cast<int>(hand.size()) + 1);
    // Ks 7d 2c 9h Ac: suit and rank numbers.
    EXPECT_EQ(game.firstChildElement("FLOP").attribute("cards"), "0 11,2 5,1 0,3 7,1 12");

    QDomElement const winner = player_element(game, 3);
    // Ranks count up from the deuce as 0, so a king is 11; the two kings differ only in the suit
    // number in front.
    EXPECT_EQ(winner.attribute("cards"), "3 11,2 11");
    EXPECT_EQ(winner.attribute("balance"), "300.000000");
    EXPECT_EQ(winner.attribute("bounty"), "");
    EXPECT_EQ(winner.attribute("pos"), "3");
    EXPECT_FALSE(winner.attribute("seat").isEmpty());
    // A folded player's hidden cards are null cards.
    EXPECT_EQ(player_element(game, 5).attribute("cards"), "4 13,4 13");
    // Every seated player gets a PLAYER element, those who folded included, so the count must be
    // six.
    int players = 0;
    for (QDomElement each = game.firstChildElement("PLAYER"); !each.isNull();
         each = each.nextSiblingElement("PLAYER")) {
        ++players;
    }
    EXPECT_EQ(players, 6);
}

TEST_F(TableHistoryCapture, KeepsAWatchersHandInMemoryOnly) {
    // Neither 9 nor 0 is seated at the six-player table, so both stand for someone who watches the
    // hand without playing it.
    for (int self : {9, 0}) {
        SCOPED_TRACE(self);
        // Keeps file() in step with the history, so the check below looks at the path this
        // watcher's hand would have had.
        m_self = self;
        table_history* const history = follow(self);
        start_hand(1);
        play(six_seat_hand());
        m_session.tables.end_match(m_table);
        EXPECT_EQ(history->matches().size(), 1u);
        EXPECT_FALSE(QFileInfo::exists(file()));
        // Closes this round's table before follow opens another one for the next id.
        m_session.tables.close_table(m_table);
    }
}

// The pot is read before the board pays a win: the last win step's reading stays.
TEST_F(TableHistoryCapture, ReadsTheTotalPotBeforeTheLastWin) {
    follow(m_self);
    start_hand(1);
    board* const played = poker_session::board_of(m_table);
    (*played->get_pots())[0].value = 30.0;
    (*played->get_pots())[1].value = 5.0;
    // The pots hold 35 at the first win and 25 at the second, once 10 has been paid out, so 25 is
    // the reading that stays. The second-flop win arrives when 20 is left and must not replace it.
    play({make_step(step::win, {1, 10, 2}), make_step(step::win, {2, 5, 3}),
          make_step(step::win_second_flop, {1, 20, 3})});
    m_session.tables.end_match(m_table);
    EXPECT_EQ(only_game().attribute("TOTALPOT"), "25.000000");
}

TEST_F(TableHistoryCapture, RecordsAnIndividualStepAsATableStep) {
    table_history* const history = follow(m_self);
    start_hand(1);
    play({make_step(step::fold, {}, {}, 2)});
    // This fold travels through the separate individual-step event addressed to player 4, yet must
    // land in the same list as the fold of player 2.
    raise_individual_step(m_table, m_session.player(4), make_step(step::fold, {}, {}, 4));
    m_session.tables.end_match(m_table);
    QString const steps = only_game().firstChildElement("STEP").attribute("steps");
    // SkipEmptyParts drops the empty piece behind the last separator, so here the size is the
    // number of steps itself.
    EXPECT_EQ(steps.split(", ", Qt::SkipEmptyParts).size(), 2);
    EXPECT_EQ(history->matches()[0]->get_id(), 1u);
    // The count of steps is read through match_history, so the cast must succeed before it is
    // used.
    auto* const recorded =
        dynamic_cast<poker::holdem_ledger::match_history*>(history->matches()[0].get());
    ASSERT_NE(recorded, nullptr);
    EXPECT_EQ(recorded->get_count_of_steps(), 2u);
}

TEST_F(TableHistoryCapture, PersistsAHandOnce) {
    table_history* const history = follow(m_self);
    start_hand(7);
    play({make_step(step::fold, {}, {}, 2)});
    // Hand 7 is ended three times: twice by raising the delete event directly and once through
    // end_match. Just one of these may store the hand.
    events::utilities::raise<db::table*, int>("e_match_delete", m_table, 7);
    events::utilities::raise<db::table*, int>("e_match_delete", m_table, 7);
    m_session.tables.end_match(m_table);
    EXPECT_EQ(history->matches().size(), 1u);
    // The call is the check: only_game fails if the file has a second GAME.
    only_game();
}

TEST_F(TableHistoryCapture, KeepsTheBountiesOfSeatedPlayersAtTournaments) {
    table_history* const history = follow(m_self, session::container_kind::tournament);
    std::vector<db::tournament_structures::player_result>& rows =
        *m_table->get_tournament()->get_result()->get_player_results();
    // Player 99 has no seat at this table and player 3 has two rows, so the data covers both a row
    // to leave out and a duplicate.
    for (auto const& [id, bounty] :
         std::vector<std::pair<unsigned, double>>{{3, 12.5}, {99, 7.0}, {1, 3.0}, {3, 1.0}}) {
        db::tournament_structures::player_result row;
        row.competitor.set_id(id);
        row.bounty = bounty;
        rows.push_back(row);
    }
    start_hand(5);
    // For the duplicate player 3 the map keeps the first row, 12.5, and it has no entry for 99.
    EXPECT_EQ(history->get_tournament_bounty_by_match_id(5),
              (table_history::bounty_map{{1, 3.0}, {3, 12.5}}));
    EXPECT_TRUE(history->get_tournament_bounty_by_match_id(6).empty());
    m_session.tables.end_match(m_table);
    // Tournament hands go to a folder of their own kind, so file() and only_game(), which look at
    // the cash path, do not serve here.
    QDomDocument const document = document_of(m_folder.kind_folder(m_self, "TournamentType") + "/" +
                                              QString::number(m_table->get_id()) + ".xml");
    QDomElement const game =
        document.documentElement().firstChildElement("TABLE").firstChildElement("GAME");
    // Unlike the map, the file shows the last row of a duplicate player: 1.0 for player 3, not
    // 12.5.
    EXPECT_EQ(player_element(game, 3).attribute("bounty"), "1.000000");
    EXPECT_EQ(player_element(game, 1).attribute("bounty"), "3.000000");
    EXPECT_EQ(player_element(game, 2).attribute("bounty"), "");
}

// At badugi tables the file keeps the hand after the discards.
TEST_F(TableHistoryCapture, WritesTheCurrentHandAfterADiscard) {
    m_self = 1;
    follow(m_self);
    start_hand(1);
    // One count for each seat: the first seat shows all four cards and the other five show none.
    std::vector<double> counts(6, 0.0);
    counts[0] = 4;
    play({make_step(step::show_cards, counts, open("As 2h 3d 4c")),
          make_step(step::discard_cards, {}, cards_of("2h 5s"), 1)});
    m_session.tables.end_match(m_table);
    // The discard names 2h as the card given up and 5s as its replacement, which takes the same
    // place: As 2h 3d 4c becomes As 5s 3d 4c, written as suit and rank.
    EXPECT_EQ(player_element(only_game(), 1).attribute("cards"), "0 12,0 3,2 1,1 2");
}

// After a hand's end, or the history's destruction mid-hand, no event reaches it.
TEST_F(TableHistoryCapture, HearsNothingAfterTheHandOrItsDestruction) {
    table_history* const history = follow(m_self);
    start_hand(1);
    m_session.tables.end_match(m_table);
    // Empties the trace record, so that entries found later can only come from the events raised
    // below.
    take_entries();
    play({make_step(step::win, {1, 0, 3})});
    raise_individual_step(m_table, m_session.player(2), make_step(step::fold, {}, {}, 2));
    events::utilities::raise<db::table*, int>("e_match_delete", m_table, 1);
    EXPECT_TRUE(take_entries("table_history").empty());
    EXPECT_EQ(history->matches().size(), 1u);

    db::table* const other = m_session.open(six_players());
    // The test owns this history itself instead of giving it to the session, so it can destroy it
    // in the middle of a hand.
    auto mid_hand = std::make_unique<table_history>(other, m_self);
    m_session.start(other, 2);
    mid_hand->handle_match_create(2, "new");
    raise_step(other, make_step(step::fold, {}, {}, 2));
    // Proves that the history was listening before its destruction; without this the silence
    // checked below would mean nothing.
    EXPECT_EQ(entries_of("match_step"), 1);
    mid_hand.reset();
    take_entries();
    raise_step(other, make_step(step::win, {1, 0, 3}));
    raise_individual_step(other, m_session.player(2), make_step(step::fold, {}, {}, 2));
    events::utilities::raise<db::table*, int>("e_match_delete", other, 2);
    EXPECT_TRUE(take_entries("table_history").empty());
}

// A hand played through board, match and table history into the file, read back and
// replayed moment by moment on the reset board, gives the board the hand left.
TEST_F(TableHistoryCapture, AHandReadBackReplaysToTheSameBoard) {
    table_history* const history = follow(m_self);
    start_hand(41);
    play(six_seat_hand());
    board* const played = poker_session::board_of(m_table);
    // The snapshot is taken while the board still shows the played hand, before the match ends and
    // the board is reset.
    globals::byte_array const after_hand = played->serialize(protocol::utilities::json);
    m_session.tables.end_match(m_table);

    poker::holdem_ledger::testing::restored_hands const restored(history->restore_matches());
    ASSERT_EQ(restored.hands.size(), 1u);
    poker::holdem_ledger::hand_info const& hand = restored.hands[0];
    EXPECT_EQ(hand.match_id, 41);
    EXPECT_EQ(hand.total_pot, 24.0);
    // Kd Kh: rank first, then suit.
    EXPECT_EQ(hand.player_cards, (QList<QVariant>{11, 3, 11, 2}));
    // Five community cards at two numbers each, rank and suit, make ten entries.
    EXPECT_EQ(hand.flop_cards.size(), 10);
    EXPECT_EQ(hand.history->get_seats()->size(), 6u);
    EXPECT_EQ((*hand.history->get_seats())[2].player, m_session.player(3));

    // The replay has to begin from the same reset state in which start_hand left the board;
    // otherwise leftovers of the first play could hide a step that was lost.
    played->reset();
    unsigned const moments = hand.history->get_count_of_steps();
    // Asking for the full count returns every step of the hand in one call and leaves the restored
    // history at its last step.
    for (auto* const moment : hand.history->get_steps(moments)) {
        played->history_step(moment);
    }
    EXPECT_TRUE(hand.history->is_last_step());
    EXPECT_EQ(played->serialize(protocol::utilities::json).to_string(), after_hand.to_string());
}
