#include <trinka_ledger/table_history.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <QDomDocument>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <test_support/captured_log.h>
#include <test_support/file_size_limit.h>

#include "seka_cards.h"
#include "seka_history.h"

using seka::trinka_ledger::step;
using seka::trinka_ledger::table_history;
using seka::trinka_ledger::testing::cards_of;
using seka::trinka_ledger::testing::restored_hands;
using seka::trinka_ledger::testing::step_of;
using seka::trinka_ledger::testing::two_players;

namespace {

// The GAME ids of a file per TABLE id, in the file's order.
using games_by_table = std::map<QString, std::vector<std::uint32_t>>;

void add_games(QByteArray const& bytes, games_by_table& games) {
    QDomDocument document;
    ASSERT_TRUE(document.setContent(bytes));
    for (QDomElement table = document.documentElement().firstChildElement("TABLE"); !table.isNull();
         table = table.nextSiblingElement("TABLE")) {
        std::vector<std::uint32_t>& ids = games[table.attribute("id")];
        for (QDomElement game = table.firstChildElement("GAME"); !game.isNull();
             game = game.nextSiblingElement("GAME")) {
            ids.push_back(game.attribute("id").toUInt());
        }
    }
}

std::vector<std::uint32_t> ids_from(std::uint32_t first, std::uint32_t last) {
    std::vector<std::uint32_t> ids;
    for (std::uint32_t id = first; id <= last; ++id) {
        ids.push_back(id);
    }
    return ids;
}

// Hands of the own player 17 at table 1 (and table 2), saved into a file whose cap the
// test makes small.
class SekaHandHistoryArchive : public seka::trinka_ledger::testing::SekaOwnHistory {
protected:
    void hand(vantorin::database::table* table, int match_id) {
        play_hand(table, match_id, {step_of(step::fold, {}, 3)},
                  {cards_of("Ah Ts Jc"), {}, cards_of("Kd Qd Jd")});
    }

    qint64 file_size() const { return QFileInfo(history_file()).size(); }

    QStringList archives() const {
        return history_files().filter(QRegularExpression(R"(^hand_history_17\.xml\.archived-)"));
    }

    // Every GAME id of the file and its archives per TABLE id, sorted.
    games_by_table every_game() const {
        games_by_table games;
        add_games(read_file(history_file()), games);
        for (QString const& archive : archives()) {
            add_games(read_file(history_folder() + "/" + archive), games);
        }
        for (auto& [table_id, ids] : games) {
            std::sort(ids.begin(), ids.end());
        }
        return games;
    }
};

}  // namespace

// A file a save would grow past its cap keeps the restore's last 50 hands and moves the
// older ones into an archive; the next move, half a cap of hands later, writes a second
// archive and leaves the first as it was. No hand is lost, none is set aside as damaged,
// and the file never passes its cap.
TEST_F(SekaHandHistoryArchive, KeepsTheHandsTheRestoreReadsAndMovesTheOthers) {
    hand(m_table, 1);
    qint64 const one_hand = file_size();
    hand(m_table, 2);
    // Half the cap holds some 60 hands, more than the restore reads.
    qint64 const cap = 120 * (file_size() - one_hand);
    m_history->set_max_file_size(cap);
    std::uint32_t id = 2;
    while (archives().isEmpty() && id < 1000) {
        hand(m_table, static_cast<int>(++id));
        ASSERT_LE(file_size(), cap);
    }
    ASSERT_EQ(archives().size(), 1) << id;
    std::vector<std::uint32_t> const newest = ids_from(id - 49, id);
    EXPECT_EQ(restored_hands(m_history->restore_matches()).game_ids(), newest);
    games_by_table kept;
    add_games(read_file(history_file()), kept);
    EXPECT_EQ(kept, (games_by_table{{"1", newest}}));
    EXPECT_EQ(every_game(), (games_by_table{{"1", ids_from(1, id)}}));

    QString const first_archive = history_folder() + "/" + archives()[0];
    QByteArray const archived = read_file(first_archive);
    std::uint32_t const first_move = id;
    while (archives().size() < 2 && id < first_move + 1000) {
        hand(m_table, static_cast<int>(++id));
        ASSERT_LE(file_size(), cap);
    }
    ASSERT_EQ(archives().size(), 2) << id;
    EXPECT_GT(id - first_move, 50u);
    EXPECT_TRUE(read_file(first_archive) == archived);
    EXPECT_EQ(restored_hands(m_history->restore_matches()).game_ids(), ids_from(id - 49, id));
    EXPECT_EQ(every_game(), (games_by_table{{"1", ids_from(1, id)}}));
    EXPECT_EQ(history_files().filter(".damaged-"), QStringList());
}

// An earlier version read a file within the cap, added a hand and wrote it: the file is
// read all the same, and the next save moves its oldest hands out.
TEST_F(SekaHandHistoryArchive, AFileAnEarlierVersionGrewPastTheCapLosesNothing) {
    for (int id = 1; id <= 129; ++id) {
        hand(m_table, id);
    }
    qint64 const cap = file_size();
    hand(m_table, 130);
    m_history->set_max_file_size(cap);
    EXPECT_EQ(restored_hands(m_history->restore_matches()).game_ids(), ids_from(81, 130));

    hand(m_table, 131);
    EXPECT_EQ(archives().size(), 1);
    EXPECT_EQ(history_files().filter(".damaged-"), QStringList());
    EXPECT_LE(file_size(), cap);
    EXPECT_EQ(restored_hands(m_history->restore_matches()).game_ids(), ids_from(82, 131));
    EXPECT_EQ(every_game(), (games_by_table{{"1", ids_from(1, 131)}}));
}

// Where the newest hands of the tables saved last fill half the cap, the tables saved
// longest ago move whole: their hands wait in the archive, none is lost.
TEST_F(SekaHandHistoryArchive, TablesSavedLongestAgoMoveWhole) {
    vantorin::database::table* const second = open_table(two_players(), 2);
    table_history second_history(second);
    second_history.set_self_player_id(17);
    hand(second, 1);
    hand(second, 2);
    hand(m_table, 3);
    qint64 const hand_size = file_size() / 3;
    m_history->set_max_file_size(8 * hand_size);
    second_history.set_max_file_size(8 * hand_size);
    std::uint32_t id = 3;
    while (archives().isEmpty() && id < 100) {
        hand(m_table, static_cast<int>(++id));
    }
    ASSERT_EQ(archives().size(), 1);
    games_by_table kept;
    add_games(read_file(history_file()), kept);
    ASSERT_EQ(kept.size(), 1u);
    std::vector<std::uint32_t> const& newest = kept["1"];
    ASSERT_FALSE(newest.empty());
    EXPECT_EQ(newest, ids_from(id + 1 - static_cast<std::uint32_t>(newest.size()), id));
    EXPECT_EQ(restored_hands(m_history->restore_matches()).game_ids(), newest);
    EXPECT_TRUE(restored_hands(second_history.restore_matches()).hands.empty());
    EXPECT_EQ(every_game(), (games_by_table{{"1", ids_from(3, id)}, {"2", ids_from(1, 2)}}));
}

// The disk fills up while the oldest hands move: the archive is not written, and the file
// keeps every byte; the next save moves them.
TEST_F(SekaHandHistoryArchive, AFullDiskWhileHandsMoveKeepsTheFile) {
    for (int id = 1; id <= 129; ++id) {
        hand(m_table, id);
    }
    m_history->set_max_file_size(file_size());
    QByteArray const before = read_file(history_file());
    test_support::captured_log log;
    {
        test_support::file_size_limit const full_disk(4096);
        hand(m_table, 130);
    }
    EXPECT_TRUE(read_file(history_file()) == before);
    EXPECT_EQ(history_files(), QStringList{"hand_history_17.xml"});
    EXPECT_EQ(log.critical_lines().size(), 1u);

    hand(m_table, 131);
    EXPECT_EQ(archives().size(), 1);
    std::vector<std::uint32_t> saved = ids_from(1, 129);
    saved.push_back(131);
    EXPECT_EQ(every_game(), (games_by_table{{"1", saved}}));
}
