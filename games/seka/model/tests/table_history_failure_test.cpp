#include <trinka_ledger/table_history.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

#include <test_support/captured_log.h>
#include <test_support/failing_libc_calls.h>

#include "seka_archive.h"
#include "seka_history.h"

using seka::trinka_ledger::table_history;
using seka::trinka_ledger::testing::add_games;
using seka::trinka_ledger::testing::games_by_table;
using seka::trinka_ledger::testing::ids_from;
using seka::trinka_ledger::testing::restored_hands;
using seka::trinka_ledger::testing::SekaHandHistoryArchive;

namespace {

using archive_step = table_history::archive_step;

class SekaHandHistoryFailure : public SekaHandHistoryArchive {
protected:
    // Asks for the failures from that step of the move on.
    void fail_after(archive_step step, std::function<void()> const& failures) {
        m_history->set_archive_hooks({{}, [step, failures](archive_step reached) {
                                          if (reached == step) {
                                              failures();
                                          }
                                      }});
    }

    // Every GAME id of table 1 in the file, its archives and its pending archives, each
    // once however often it shows.
    std::set<std::uint32_t> hands_anywhere() const {
        games_by_table games = every_game();
        for (QString const& pending : pending_archives()) {
            add_games(read_file(history_folder() + "/" + pending), games);
        }
        return {games["1"].begin(), games["1"].end()};
    }

    void let_every_call_run() {
        m_calls.fail_syncs(0);
        m_calls.fail_folder_syncs(0);
        m_calls.fail_removals(0, std::string());
        m_calls.fail_renames(0, std::string());
        m_history->set_archive_hooks({});
    }

    // Saves the hand `id` with every call let run: the file then holds every hand so far,
    // the first 130 or 129 as `is_hand_saved` says and this one, with nothing pending.
    void expect_next_save_loses_nothing(std::uint32_t id, bool is_hand_saved, int archive_count) {
        hand(m_table, id);
        std::vector<std::uint32_t> saved = ids_from(1, is_hand_saved ? 130 : 129);
        saved.push_back(id);
        EXPECT_EQ(every_game(), (games_by_table{{"1", saved}}));
        EXPECT_EQ(archives().size(), archive_count);
        EXPECT_TRUE(pending_archives().isEmpty());
    }

    test_support::failing_libc_calls m_calls;
};

std::set<std::uint32_t> set_of(std::vector<std::uint32_t> const& ids) {
    return {ids.begin(), ids.end()};
}

}  // namespace

// Every byte of the file written, its sync fails (a disk error, or a full disk or quota
// that NFS reports only there): the file keeps every byte of its ten hands, the failure
// is logged with its reason, and the next save adds its hand to them.
TEST_F(SekaHandHistoryFailure, AFailedSyncKeepsTheOldFile) {
    for (int id = 1; id <= 10; ++id) {
        hand(m_table, id);
    }
    QByteArray const before = read_file(history_file());
    for (test_support::sync_error const& c : test_support::sync_errors) {
        SCOPED_TRACE(c.name);
        test_support::captured_log log;
        m_calls.fail_syncs(c.error);
        hand(m_table, 11);
        m_calls.fail_syncs(0);
        EXPECT_TRUE(read_file(history_file()) == before);
        EXPECT_EQ(history_files(), QStringList{"hand_history_17.xml"});
        std::vector<std::string> const logged = log.critical_lines();
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_EQ(logged[0], "Hand-history file " + history_file().toStdString() +
                                 " not written: " + c.reason);
    }
    hand(m_table, 12);
    std::vector<std::uint32_t> const expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12};
    EXPECT_EQ(restored_hands(m_history->restore_matches()).game_ids(), expected);
}

// Each part of a move fails in turn: every failure is logged at critical, the file is
// either as it was or holds the kept hands, what a failure leaves pending the next save
// settles, and after that save every hand is in the file or in the one archive, once.
TEST_F(SekaHandHistoryFailure, EveryFailureInAMoveIsLoggedAndLosesNoHand) {
    struct failure_case {
        char const* name;
        std::function<void()> fail;
        std::size_t logged;
        bool is_hand_saved;
        bool is_left_pending;
    };
    failure_case const cases[] = {
        {"the archive's sync fails", [this] { m_calls.fail_syncs(EIO); }, 1, false, false},
        {"the archive's sync meets a full disk", [this] { m_calls.fail_syncs(ENOSPC); }, 1, false,
         false},
        {"the file's sync fails, and the folder's after the archive's removal",
         [this] { fail_after(archive_step::pending_written, [this] { m_calls.fail_syncs(EIO); }); },
         2, false, false},
        {"the file's replacement and the archive's removal fail (a read-only file system)",
         [this] {
             fail_after(archive_step::pending_written, [this] {
                 m_calls.fail_syncs(EIO);
                 m_calls.fail_removals(EROFS, ".archiving-");
             });
         },
         2, false, true},
        {"naming the archive fails", [this] { m_calls.fail_renames(EROFS, ".archiving-"); }, 1,
         true, true},
    };
    fill_to_the_cap();
    QByteArray const filled = read_file(history_file());
    for (failure_case const& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(history_folder()).removeRecursively();
        write_file(history_file(), filled);
        {
            test_support::captured_log log;
            c.fail();
            hand(m_table, 130);
            EXPECT_EQ(log.critical_lines().size(), c.logged) << log.text();
        }
        m_calls.fail_syncs(0);
        m_calls.fail_removals(0, std::string());
        m_calls.fail_renames(0, std::string());
        m_history->set_archive_hooks({});
        EXPECT_EQ(pending_archives().size(), c.is_left_pending ? 1 : 0);
        EXPECT_TRUE(archives().isEmpty());
        if (!c.is_hand_saved) {
            EXPECT_TRUE(read_file(history_file()) == filled);
        }

        expect_next_save_loses_nothing(131, c.is_hand_saved, 1);
    }
}

// A pending archive that cannot be settled keeps the file as it is, for the verdict on
// the archive turns on it; the failure is logged, and once the archive goes the next save
// loses nothing.
TEST_F(SekaHandHistoryFailure, AnUnsettledPendingArchiveKeepsTheFile) {
    fill_to_the_cap();
    fail_after(archive_step::pending_written, [this] {
        m_calls.fail_syncs(EIO);
        m_calls.fail_removals(EROFS, ".archiving-");
    });
    hand(m_table, 130);
    m_calls.fail_syncs(0);
    m_history->set_archive_hooks({});
    QByteArray const before = read_file(history_file());
    ASSERT_EQ(pending_archives().size(), 1);

    test_support::captured_log log;
    hand(m_table, 131);
    EXPECT_TRUE(read_file(history_file()) == before);
    EXPECT_EQ(pending_archives().size(), 1);
    EXPECT_EQ(log.critical_lines().size(), 1u) << log.text();

    m_calls.fail_removals(0, std::string());
    hand(m_table, 132);
    std::vector<std::uint32_t> saved = ids_from(1, 129);
    saved.push_back(132);
    EXPECT_EQ(every_game(), (games_by_table{{"1", saved}}));
    EXPECT_TRUE(pending_archives().isEmpty());
}

// The folder's sync after each renaming step of a move fails (a disk error, a full disk or
// quota): the save fails with one critical line, and a power cut then could undo the
// step. Every hand is in the file or a pending archive, or in both, never in neither; the
// next save settles what is pending and loses nothing.
TEST_F(SekaHandHistoryFailure, AFailedFolderSyncInAMoveLosesNoHand) {
    struct failure_case {
        char const* name;
        std::function<void(int error)> fail;
        // Whether the hand is in the file, for good or until a power cut.
        bool is_hand_saved;
        bool is_left_pending;
    };
    failure_case const cases[] = {
        {"after the archive is written", [this](int error) { m_calls.fail_folder_syncs(error); },
         false, true},
        {"after the file is replaced",
         [this](int error) {
             fail_after(archive_step::pending_written,
                        [this, error] { m_calls.fail_folder_syncs(error); });
         },
         true, true},
        {"after the archive is named",
         [this](int error) {
             fail_after(archive_step::file_replaced,
                        [this, error] { m_calls.fail_folder_syncs(error); });
         },
         true, false},
    };
    fill_to_the_cap();
    QByteArray const filled = read_file(history_file());
    for (failure_case const& c : cases) {
        for (test_support::sync_error const& e : test_support::sync_errors) {
            SCOPED_TRACE(std::string(c.name) + ", " + e.name);
            QDir(history_folder()).removeRecursively();
            write_file(history_file(), filled);
            {
                test_support::captured_log log;
                c.fail(e.error);
                hand(m_table, 130);
                EXPECT_EQ(log.critical_lines(),
                          std::vector<std::string>{"Hand-history folder " +
                                                   history_folder().toStdString() +
                                                   " not synced: " + e.reason});
            }
            let_every_call_run();
            EXPECT_EQ(pending_archives().size(), c.is_left_pending ? 1 : 0);
            EXPECT_EQ(hands_anywhere(), set_of(ids_from(1, c.is_hand_saved ? 130 : 129)));

            expect_next_save_loses_nothing(131, c.is_hand_saved, 1);
        }
    }
}

// The folder's sync after a pending archive is settled fails: a power cut could bring it
// back, so the save leaves the file as it is, with one critical line; the next save loses
// nothing.
TEST_F(SekaHandHistoryFailure, AFailedFolderSyncInSettlingKeepsTheFile) {
    struct pending_case {
        char const* name;
        std::function<void()> leave_pending;
        bool is_hand_saved;
    };
    pending_case const cases[] = {
        {"a pending archive the file still holds, removed",
         [this] {
             fail_after(archive_step::pending_written, [this] {
                 m_calls.fail_syncs(EIO);
                 m_calls.fail_removals(EROFS, ".archiving-");
             });
         },
         false},
        {"a pending archive of hands the file no longer holds, named",
         [this] { m_calls.fail_renames(EROFS, ".archiving-"); }, true},
    };
    fill_to_the_cap();
    QByteArray const filled = read_file(history_file());
    for (pending_case const& c : cases) {
        for (test_support::sync_error const& e : test_support::sync_errors) {
            SCOPED_TRACE(std::string(c.name) + ", " + e.name);
            QDir(history_folder()).removeRecursively();
            write_file(history_file(), filled);
            c.leave_pending();
            hand(m_table, 130);
            let_every_call_run();
            ASSERT_EQ(pending_archives().size(), 1);
            QByteArray const before = read_file(history_file());

            {
                test_support::captured_log log;
                m_calls.fail_folder_syncs(e.error);
                hand(m_table, 131);
                EXPECT_EQ(log.critical_lines(),
                          std::vector<std::string>{"Hand-history folder " +
                                                   history_folder().toStdString() +
                                                   " not synced: " + e.reason});
            }
            let_every_call_run();
            EXPECT_TRUE(read_file(history_file()) == before);
            EXPECT_EQ(hands_anywhere(), set_of(ids_from(1, c.is_hand_saved ? 130 : 129)));

            hand(m_table, 132);
            std::vector<std::uint32_t> saved = ids_from(1, c.is_hand_saved ? 130 : 129);
            saved.push_back(132);
            EXPECT_EQ(every_game(), (games_by_table{{"1", saved}}));
            EXPECT_TRUE(pending_archives().isEmpty());
        }
    }
}

// The file cannot be opened or read (an access right, a full descriptor table, a disk
// error): nothing is known of its hands, so the save leaves it as it is, sets nothing
// aside and logs why; the restore shows nothing and changes nothing. Once the file reads
// again the next hand is added to its ten.
TEST_F(SekaHandHistoryFailure, AFileThatCannotBeReadKeepsItsHands) {
    for (int id = 1; id <= 10; ++id) {
        hand(m_table, id);
    }
    QByteArray const before = read_file(history_file());
    std::string const logged = "Hand-history file " + history_file().toStdString() + " not read: ";
    for (test_support::reading_error const& c : test_support::reading_errors) {
        SCOPED_TRACE(c.name);
        test_support::captured_log log;
        m_calls.fail_reading(c, "/hand_history_17.xml");
        hand(m_table, 11);
        EXPECT_TRUE(m_history->restore_matches().empty());
        m_calls.let_reading_run();
        EXPECT_TRUE(read_file(history_file()) == before);
        EXPECT_EQ(history_files(), QStringList{"hand_history_17.xml"});
        EXPECT_EQ(log.critical_lines(),
                  (std::vector<std::string>{logged + c.reason, logged + c.reason}));
    }
    hand(m_table, 12);
    std::vector<std::uint32_t> const expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12};
    EXPECT_EQ(restored_hands(m_history->restore_matches()).game_ids(), expected);
}

// A pending archive whose hands the file still holds, and the file cannot be read: no
// verdict on the archive is known, so it stays pending and the file as it is. Once the
// file reads again the archive goes, and every hand is in the file or the new archive,
// once.
TEST_F(SekaHandHistoryFailure, APendingArchiveWaitsWhileTheFileCannotBeRead) {
    fill_to_the_cap();
    QByteArray const filled = read_file(history_file());
    fail_after(archive_step::pending_written, [this] {
        m_calls.fail_syncs(EIO);
        m_calls.fail_removals(EROFS, ".archiving-");
    });
    hand(m_table, 130);
    let_every_call_run();
    ASSERT_EQ(pending_archives().size(), 1);
    ASSERT_TRUE(read_file(history_file()) == filled);

    for (test_support::reading_error const& c : test_support::reading_errors) {
        SCOPED_TRACE(c.name);
        test_support::captured_log log;
        m_calls.fail_reading(c, "/hand_history_17.xml");
        hand(m_table, 131);
        m_calls.let_reading_run();
        EXPECT_EQ(log.critical_lines(),
                  std::vector<std::string>{"Hand-history file " + history_file().toStdString() +
                                           " not read: " + c.reason});
        EXPECT_EQ(pending_archives().size(), 1);
        EXPECT_TRUE(archives().isEmpty());
        EXPECT_TRUE(read_file(history_file()) == filled);
    }
    expect_next_save_loses_nothing(132, false, 1);
}

// The first save makes the hand-history folder; where the data folder cannot be synced
// after, a power cut could lose the folder with the file, so the save fails there and
// logs it. The next save goes on from the folder there.
TEST_F(SekaHandHistoryFailure, AFailedSyncOfANewFolderFailsTheSave) {
    QDir(history_folder()).removeRecursively();
    test_support::captured_log log;
    m_calls.fail_folder_syncs(EIO);
    hand(m_table, 1);
    m_calls.fail_folder_syncs(0);
    EXPECT_EQ(log.critical_lines(),
              std::vector<std::string>{"Hand-history folder " + m_folder.path().toStdString() +
                                       " not synced: Input/output error"});
    EXPECT_FALSE(QFileInfo::exists(history_file()));

    hand(m_table, 2);
    EXPECT_EQ(restored_hands(m_history->restore_matches()).game_ids(),
              std::vector<std::uint32_t>{2});
}
