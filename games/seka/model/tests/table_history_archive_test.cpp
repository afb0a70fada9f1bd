#include <trinka_ledger/table_history.h>

#include <cstdint>
#include <vector>

#include <unistd.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

#include <test_support/captured_log.h>
#include <test_support/file_size_limit.h>
#include <test_support/forked_child.h>

#include "seka_archive.h"
#include "seka_history.h"

using seka::trinka_ledger::table_history;
using seka::trinka_ledger::testing::add_games;
using seka::trinka_ledger::testing::games_by_table;
using seka::trinka_ledger::testing::ids_from;
using seka::trinka_ledger::testing::restored_hands;
using seka::trinka_ledger::testing::SekaHandHistoryArchive;
using seka::trinka_ledger::testing::two_players;

namespace {

using archive_step = table_history::archive_step;

QString const stamp = "20260301T101500.123Z";

QDateTime stamp_time() {
    return QDateTime(QDate(2026, 3, 1), QTime(10, 15, 0, 123), Qt::UTC);
}

QString sha256_hex(QByteArray const& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Ends the process after that step of the move.
table_history::archive_hooks crash_after(archive_step step) {
    return {stamp_time, [step](archive_step reached) {
                if (reached == step) {
                    ::_exit(0);
                }
            }};
}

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

// A crash at each step of a move, and in the next save's settling of the archive it left:
// the restore reads the file as it was before or after the move, and once a later save ran
// every hand saved is in the file or in one archive, exactly once, and none is pending.
// Hand 130 is saved where the crash came after the file was replaced.
TEST_F(SekaHandHistoryArchive, ACrashAtAnyStepMovesTheHandsOnce) {
    struct crash_case {
        char const* name;
        archive_step first;
        bool is_settling_crashed;
        bool is_hand_saved;
    };
    crash_case const cases[] = {
        {"the archive pending, the file as it was", archive_step::pending_written, false, false},
        {"the file replaced, the archive pending", archive_step::file_replaced, false, true},
        {"the archive named", archive_step::archive_named, false, true},
        {"then the pending archive dropped", archive_step::pending_written, true, false},
        {"then the pending archive named", archive_step::file_replaced, true, true},
    };
    fill_to_the_cap();
    QByteArray const filled = read_file(history_file());
    for (crash_case const& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(history_folder()).removeRecursively();
        write_file(history_file(), filled);
        EXPECT_EQ(test_support::exit_code_of_child([&] {
                      m_history->set_archive_hooks(crash_after(c.first));
                      hand(m_table, 130);
                  }),
                  0);
        std::vector<std::uint32_t> saved = ids_from(1, c.is_hand_saved ? 130 : 129);
        std::uint32_t next = 131;
        if (c.is_settling_crashed) {
            EXPECT_EQ(pending_archives().size(), 1);
            EXPECT_EQ(test_support::exit_code_of_child([&] {
                          m_history->set_archive_hooks(crash_after(archive_step::pending_settled));
                          hand(m_table, static_cast<int>(next));
                      }),
                      0);
            ++next;
        }
        EXPECT_EQ(restored_hands(m_history->restore_matches()).game_ids(),
                  ids_from(saved.back() - 49, saved.back()));

        hand(m_table, static_cast<int>(next));
        saved.push_back(next);
        EXPECT_EQ(every_game(), (games_by_table{{"1", saved}}));
        EXPECT_EQ(archives().size(), 1);
        EXPECT_TRUE(pending_archives().isEmpty());
        EXPECT_EQ(restored_hands(m_history->restore_matches()).game_ids(),
                  std::vector<std::uint32_t>(saved.end() - 50, saved.end()));
    }
}

// A file the save rewrites in Qt's form before adding its hand (here for its document
// type) names its move by its bytes as they lie on disk: where a crash leaves the archive
// pending, the next save finds the file the move began from and drops the archive.
TEST_F(SekaHandHistoryArchive, AMoveIsNamedByTheFileAsItLiesOnDisk) {
    fill_to_the_cap();
    QByteArray const on_disk = "<!DOCTYPE ROOT>\n" + read_file(history_file());
    write_file(history_file(), on_disk);
    EXPECT_EQ(test_support::exit_code_of_child([&] {
                  m_history->set_archive_hooks(crash_after(archive_step::pending_written));
                  hand(m_table, 130);
              }),
              0);
    EXPECT_EQ(pending_archives(),
              QStringList{"hand_history_17.xml.archiving-" + stamp + "." + sha256_hex(on_disk)});

    hand(m_table, 131);
    std::vector<std::uint32_t> saved = ids_from(1, 129);
    saved.push_back(131);
    EXPECT_EQ(every_game(), (games_by_table{{"1", saved}}));
    EXPECT_TRUE(pending_archives().isEmpty());
}

// A save settles the pending archives by the file's digest in their names and leaves alone
// every name that only looks like one: a file the crash of a write left, a digest cut
// short, another player's file, a folder.
TEST_F(SekaHandHistoryArchive, SettlesOnlyWhatIsNamedAsAPendingArchive) {
    for (int id = 1; id <= 3; ++id) {
        hand(m_table, id);
    }
    QByteArray const file = read_file(history_file());
    QString const pending = history_folder() + "/hand_history_17.xml.archiving-";
    QByteArray const archive =
        "<ROOT>\n <TABLE id=\"2\">\n  <GAME id=\"7\"/>\n </TABLE>\n</ROOT>\n";
    QStringList const look_alikes = {
        "hand_history_17.xml.archiving-" + stamp + "." + sha256_hex("other") + ".Ab12Cd",
        "hand_history_17.xml.archiving-" + stamp + "." + sha256_hex("other").left(63),
        "hand_history_17.xml.archiving-" + stamp + "." + sha256_hex("other").toUpper(),
        "hand_history_171.xml.archiving-" + stamp + "." + sha256_hex("other"),
        "hand_history_17.xml.archived-" + stamp + "." + sha256_hex("other"),
    };
    for (QString const& name : look_alikes) {
        write_file(history_folder() + "/" + name, archive);
    }
    ASSERT_TRUE(QDir(history_folder())
                    .mkdir("hand_history_17.xml.archiving-" + stamp + "." + sha256_hex("other")));
    write_file(pending + stamp + "." + sha256_hex(file), archive);
    write_file(pending + "20260301T101500.124Z." + sha256_hex("an earlier file"), archive);

    hand(m_table, 4);
    QStringList expected = look_alikes;
    expected << "hand_history_17.xml"
             << "hand_history_17.xml.archived-20260301T101500.124Z";
    expected.sort();
    EXPECT_EQ(history_files(), expected);
    for (QString const& name : look_alikes) {
        EXPECT_TRUE(read_file(history_folder() + "/" + name) == archive);
    }
    EXPECT_TRUE(read_file(history_folder() +
                          "/hand_history_17.xml.archived-20260301T101500.124Z") == archive);
    EXPECT_TRUE(QFileInfo(pending + stamp + "." + sha256_hex("other")).isDir());
    EXPECT_EQ(restored_hands(m_history->restore_matches()).game_ids(), ids_from(1, 4));
}

// The clock set back onto an earlier archive's millisecond, its name and 99 numbered ones
// taken: the hands move all the same, into the first free number.
TEST_F(SekaHandHistoryArchive, TakenNamesNeverKeepHandsFromMoving) {
    QString const archived = history_folder() + "/hand_history_17.xml.archived-" + stamp;
    write_file(archived, "<ROOT/>\n");
    for (int taken = 2; taken <= 100; ++taken) {
        write_file(archived + "-" + QString::number(taken), "<ROOT/>\n");
    }
    fill_to_the_cap();
    m_history->set_archive_hooks({stamp_time, {}});
    test_support::captured_log log;
    hand(m_table, 130);
    EXPECT_TRUE(log.critical_lines().empty());
    EXPECT_EQ(archives().size(), 101);
    games_by_table moved;
    add_games(read_file(archived + "-101"), moved);
    EXPECT_EQ(moved, (games_by_table{{"1", ids_from(1, 80)}}));
    EXPECT_EQ(every_game(), (games_by_table{{"1", ids_from(1, 130)}}));
    EXPECT_TRUE(pending_archives().isEmpty());
}
