/*
 * Feeds table events to a table_history and checks which hands it keeps, what they contain and
 * when the hand-history file appears. A test opens a table in the fixture's session, builds the
 * history on it, starts a match, raises steps and ends the match. The history gathers the steps in
 * its current match and moves that to matches() when the hand ends. The own player's id decides
 * whether a finished hand also reaches the file, and a step raised before the history exists is
 * not recorded.
 */
#include <trinka_ledger/table_history.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QDomDocument>
#include <QFile>

#include <gtest/gtest.h>

#include <database/player_result.h>
#include <database/seat.h>
#include <events/registration.h>

#include "seka_cards.h"
#include "seka_history.h"

using seka::trinka_ledger::card;
using seka::trinka_ledger::match_history;
using seka::trinka_ledger::step;
using seka::trinka_ledger::table_history;
using seka::trinka_ledger::testing::card_of;
using seka::trinka_ledger::testing::cards_of;
using seka::trinka_ledger::testing::raise_step;
using seka::trinka_ledger::testing::step_of;
using seka::trinka_ledger::testing::text_of;
using seka::trinka_ledger::testing::two_players;

namespace {

using SekaTableHistory = seka::trinka_ledger::testing::SekaHistory;
using entries = std::vector<std::string>;

std::vector<unsigned> finished_ids(table_history const& history) {
    std::vector<unsigned> ids;
    for (auto const& finished : history.matches()) {
        ids.push_back(finished->get_id());
    }
    return ids;
}

// An index past the end or a hand of another type throws and so fails the test. The reference
// points at the history's own hand and must not outlive it.
match_history const& finished(table_history const& history, std::size_t index) {
    return dynamic_cast<match_history const&>(*history.matches().at(index));
}

}  // namespace

TEST_F(SekaTableHistory, OneHandFromMatchCreateToMatchDelete) {
    vantorin::database::table* const table = open_table(two_players());
    auto history = std::make_unique<table_history>(table);
    history->set_self_player_id(17);
    EXPECT_FALSE(history->does_current_match_exist());

    start_match(table, 41);
    EXPECT_TRUE(history->does_current_match_exist());
    std::map<std::string, std::string> const begun = history->get_current_match_data();
    EXPECT_EQ(begun.at("TABLE ID"), "1");
    EXPECT_EQ(begun.at("GAME ID"), "41");
    EXPECT_EQ(begun.at("PLAYER 17 BALANCE"), "1500.000000");
    EXPECT_EQ(begun.at("PLAYER 18 BALANCE"), "800.000000");

    step dealt = step_of(step::deal);
    dealt.add_cards_recipient(1, 3);
    dealt.set_dealer(1);
    step const wager = step_of(step::wager, {1, 25.5}, 1);
    step const empty_collection = step_of(step::collect_pot);
    board_of(table)->reset();
    raise_step(table, dealt);
    raise_step(table, wager);
    raise_step(table, empty_collection);
    EXPECT_EQ(history->get_current_match_data().at("STEPS"),
              text_of(dealt) + ", " + text_of(wager) + ", " + text_of(empty_collection) + ", ");

    *board_of(table)->get_cards(1) = cards_of("Ah Ts Jc");
    *board_of(table)->get_cards(3) = {card(), card_of("Kd")};
    // The cards are on the board before this call because ending the match is what writes them to
    // the file; the deal step named a recipient but no cards.
    m_session->end_match(table);

    EXPECT_FALSE(history->does_current_match_exist());
    EXPECT_TRUE(history->get_current_match_data().empty());
    ASSERT_EQ(finished_ids(*history), std::vector<unsigned>{41});
    match_history const& hand = finished(*history, 0);
    // Three steps were raised and showed in the running text, yet the finished hand counts two.
    EXPECT_EQ(hand.get_count_of_steps(), 2u);
    EXPECT_EQ(hand.get_table_name(), "table_1");
    ASSERT_EQ(hand.get_seats().size(), 3u);
    EXPECT_EQ(hand.get_seats()[0].balance, 1500.0);

    QDomDocument saved;
    ASSERT_TRUE(saved.setContent(read_file(history_file())));
    QDomElement const player = saved.documentElement()
                                   .firstChildElement("TABLE")
                                   .firstChildElement("GAME")
                                   .firstChildElement("PLAYER");
    // A card is written as suit, space, rank: Ah is 3 12, Ts is 0 8 and Jc is 1 9. The
    // default-made card becomes 4 14, above the suit and rank numbers of the real cards here, and
    // Kd becomes 2 11.
    EXPECT_EQ(player.attribute("cards"), "3 12,0 8,1 9");
    EXPECT_EQ(player.nextSiblingElement("PLAYER").attribute("cards"), "4 14,2 11");
}

TEST_F(SekaTableHistory, NoFileWithoutTheOwnPlayerInTheHand) {
    // None of these ids sits at the table, where the players are 17 and 18; -17 shows that the
    // sign counts. Adding 200 gives the tables the distinct positive ids 200, 299 and 183.
    for (int own_id : {0, 99, -17}) {
        SCOPED_TRACE(own_id);
        vantorin::database::table* const table =
            open_table(two_players(), static_cast<unsigned>(own_id + 200));
        table_history history(table);
        history.set_self_player_id(own_id);
        play_hand(table, 1, {step_of(step::fold, {}, 3)}, {cards_of("Ah Ts Jc")});
        // The hand is still kept in memory; what is missing is the file. The folder is checked
        // after the loop, when the three histories are gone, so destroying them did not create it
        // either.
        EXPECT_EQ(finished_ids(history), std::vector<unsigned>{1});
    }
    EXPECT_FALSE(QFile::exists(history_folder()));
}

TEST_F(SekaTableHistory, StepsBetweenHandsAndASecondMatchCreateChangeNothing) {
    vantorin::database::table* const table = open_table(two_players());
    table_history history(table);
    start_match(table, 1);
    raise_step(table, step_of(step::fold, {}, 1));
    m_session->end_match(table);
    raise_step(table, step_of(step::check, {}, 3));

    start_match(table, 2);
    raise_step(table, step_of(step::check, {}, 1));
    // A create for hand 3 by direct call and one for hand 4 by event arrive while hand 2 runs, and
    // both are ignored: the id stays 2, and the steps before and after them count together.
    history.handle_match_create(3, "new");
    events::utilities::raise<vantorin::database::table*, int, std::string>("e_match_create", table,
                                                                           4, "new");
    EXPECT_EQ(history.get_current_match_data().at("GAME ID"), "2");
    raise_step(table, step_of(step::fold, {}, 3));
    m_session->end_match(table);

    ASSERT_EQ(finished_ids(history), (std::vector<unsigned>{1, 2}));
    EXPECT_EQ(finished(history, 0).get_count_of_steps(), 1u);
    EXPECT_EQ(finished(history, 1).get_count_of_steps(), 2u);
}

TEST_F(SekaTableHistory, AHistoryMadeMidHandEndsWithThatHand) {
    vantorin::database::table* const table = open_table(two_players());
    start_match(table, 1);
    raise_step(table, step_of(step::fold, {}, 1));
    // Joins a hand already in progress: the current match exists at once, but the fold raised
    // earlier is not recovered, so hand 1 ends with one step, the check.
    table_history history(table);
    EXPECT_TRUE(history.does_current_match_exist());
    raise_step(table, step_of(step::check, {}, 3));
    // Hand 1 gets no end_match call. Starting the next match closes it, so both hands are finished
    // at the end.
    start_match(table, 2);
    raise_step(table, step_of(step::check, {}, 1));
    raise_step(table, step_of(step::fold, {}, 3));
    m_session->end_match(table);

    ASSERT_EQ(finished_ids(history), (std::vector<unsigned>{1, 2}));
    EXPECT_EQ(finished(history, 0).get_count_of_steps(), 1u);
    EXPECT_EQ(finished(history, 1).get_count_of_steps(), 2u);
}

TEST_F(SekaTableHistory, AfterItsEndNoEventReachesIt) {
    vantorin::database::table* const table = open_table(two_players());
    start_match(table, 1);
    {
        table_history history(table);
        // With the own player set, a hand that ended in this history would be written; without it,
        // the missing file would prove nothing.
        history.set_self_player_id(17);
        raise_step(table, step_of(step::fold, {}, 1));
    }
    raise_step(table, step_of(step::fold, {}, 3));
    start_match(table, 2);
    m_session->end_match(table);
    EXPECT_FALSE(QFile::exists(history_file()));
}

TEST_F(SekaTableHistory, ATournamentHandKeepsTheResults) {
    vantorin::database::table* const table =
        open_table(two_players(), 1, session::container_kind::tournament);
    auto* const results = table->get_tournament()->get_result()->get_player_results();
    results->emplace_back();
    results->back().place = 3;
    table_history history(table);
    start_match(table, 1);
    m_session->end_match(table);
    ASSERT_EQ(history.matches().size(), 1u);
    match_history const& hand = finished(history, 0);
    ASSERT_EQ(hand.get_tournament_results().size(), 1u);
    EXPECT_EQ(hand.get_tournament_results()[0].place, 3u);

    vantorin::database::table* const cash_table = open_table(two_players(), 2);
    table_history cash_history(cash_table);
    start_match(cash_table, 1);
    m_session->end_match(cash_table);
    EXPECT_TRUE(finished(cash_history, 0).get_tournament_results().empty());
}

TEST_F(SekaTableHistory, WithoutATableNothingBegins) {
    table_history history(nullptr);
    history.set_self_player_id(17);
    history.handle_match_create(1, "new");
    EXPECT_FALSE(history.does_current_match_exist());
    EXPECT_TRUE(history.restore_matches().empty());
    // The test does not call join_to_events or create_match itself, so their records come from
    // inside the history. Searching for names leaves their order and further records open.
    entries const recorded = take_functions("table_history");
    for (char const* function :
         {"join_to_events", "create_match", "handle_match_create", "restore_matches"}) {
        EXPECT_NE(std::find(recorded.begin(), recorded.end(), function), recorded.end())
            << function;
    }
}
