#include <trinka_ledger/table_history.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <game_kit_tests/save_lock_holder.h>
#include <test_support/captured_log.h>

#include "seka_archive.h"
#include "seka_history.h"

using seka::trinka_ledger::testing::games_by_table;
using seka::trinka_ledger::testing::ids_from;
using seka::trinka_ledger::testing::SekaHandHistoryArchive;

namespace {

// Clients of two partners or packages sharing the data folder, each saving the hands of
// the same own player at the same table.
using SekaHandHistoryLock = SekaHandHistoryArchive;

}  // namespace

// Another client's save holds the lock while this one begins: this save waits, then
// reads the file that save left and adds its hand to it.
TEST_F(SekaHandHistoryLock, ASaveWaitsForAnotherClientsSave) {
    hand(m_table, 1);
    QByteArray const first = read_file(history_file());
    hand(m_table, 2);
    QByteArray const theirs = read_file(history_file());
    write_file(history_file(), first);

    games::kit::testing::save_lock_holder other(history_folder(),
                                                [&] { write_file(history_file(), theirs); });
    hand(m_table, 3);
    EXPECT_TRUE(other.saw_a_wait());
    EXPECT_EQ(every_game(), (games_by_table{{"1", ids_from(1, 3)}}));
}

// Two clients save 60 hands each at once, as fast as they can, into a file at its cap:
// each moves the oldest hands into an archive in turn, and every hand is in the file or
// an archive once, nothing left pending.
TEST_F(SekaHandHistoryLock, TwoClientsSavingAtOnceLoseNoHand) {
    fill_to_the_cap();
    pid_t const child = ::fork();
    ASSERT_GE(child, 0);
    std::uint32_t const first_id = child == 0 ? 1001 : 130;
    for (std::uint32_t id = first_id; id < first_id + 60; ++id) {
        hand(m_table, static_cast<int>(id));
    }
    if (child == 0) {
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::vector<std::uint32_t> expected = ids_from(1, 189);
    std::vector<std::uint32_t> const theirs = ids_from(1001, 1060);
    expected.insert(expected.end(), theirs.begin(), theirs.end());
    EXPECT_EQ(every_game(), (games_by_table{{"1", expected}}));
    EXPECT_FALSE(archives().isEmpty());
    EXPECT_TRUE(pending_archives().isEmpty());
}

// The lock's file cannot be opened (here a link, which is never followed): the save
// fails, logged, and the file keeps its hands.
TEST_F(SekaHandHistoryLock, ASaveWithoutTheLockLeavesTheFile) {
    hand(m_table, 1);
    QByteArray const before = read_file(history_file());
    QString const lock = history_folder() + "/.save-lock";
    ASSERT_TRUE(QFile::remove(lock));
    ASSERT_TRUE(QFile::link(history_folder() + "/elsewhere", lock));
    test_support::captured_log log;
    hand(m_table, 2);
    EXPECT_EQ(log.critical_lines(),
              std::vector<std::string>{"Hand-history lock " + lock.toStdString() +
                                       " not taken: Too many levels of symbolic links"});
    EXPECT_TRUE(read_file(history_file()) == before);
    EXPECT_EQ(history_files(), QStringList{"hand_history_17.xml"});
}
