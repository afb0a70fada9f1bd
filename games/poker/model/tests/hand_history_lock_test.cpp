#include <holdem_ledger/table_history.h>

#include <algorithm>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

#include <game_kit_tests/save_lock_holder.h>
#include <test_support/captured_log.h>

#include "hand_history_files.h"
#include "hand_history_table.h"

namespace {

using poker::holdem_ledger::testing::game_ids_in;
using poker::holdem_ledger::testing::hand_history_folder;
using poker::holdem_ledger::testing::read_bytes;
using poker::holdem_ledger::testing::write_bytes;

// Clients of two partners or packages sharing the data folder, each saving the hands of
// the same own player at the same table.
class HandHistoryLock : public poker::holdem_ledger::testing::HandHistoryTable {
protected:
    QString folder() const { return QFileInfo(file()).path(); }

    // The GAME ids of the file, sorted.
    std::vector<int> saved_ids() const {
        std::vector<int> ids = game_ids_in(file(), "TABLE");
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

}  // namespace

// Another client's save holds the lock while this one begins: this save waits, then
// reads the file that save left and adds its hand to it.
TEST_F(HandHistoryLock, ASaveWaitsForAnotherClientsSave) {
    play_hand(1);
    QByteArray const first = read_bytes(file());
    play_hand(2);
    QByteArray const theirs = read_bytes(file());
    write_bytes(file(), first);

    games::kit::testing::save_lock_holder other(folder(), [&] { write_bytes(file(), theirs); });
    play_hand(3);
    EXPECT_TRUE(other.saw_a_wait());
    EXPECT_EQ(saved_ids(), (std::vector<int>{1, 2, 3}));
}

// Two clients save ten hands each at once, as fast as they can: every hand is in the
// file once. The file holds them all, for no more than 21 fit.
TEST_F(HandHistoryLock, TwoClientsSavingAtOnceLoseNoHand) {
    pid_t const child = ::fork();
    ASSERT_GE(child, 0);
    int const first_id = child == 0 ? 101 : 1;
    for (int id = first_id; id < first_id + 10; ++id) {
        play_hand(id);
    }
    if (child == 0) {
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::vector<int> expected;
    for (int id = 1; id <= 10; ++id) {
        expected.push_back(id);
    }
    for (int id = 101; id <= 110; ++id) {
        expected.push_back(id);
    }
    EXPECT_EQ(saved_ids(), expected);
}

// The lock's file cannot be opened (here a link, which is never followed): the save
// fails, logged, and the file keeps its hands.
TEST_F(HandHistoryLock, ASaveWithoutTheLockLeavesTheFile) {
    play_hand(1);
    QByteArray const before = read_bytes(file());
    QString const lock = folder() + "/.save-lock";
    ASSERT_TRUE(QFile::remove(lock));
    ASSERT_TRUE(QFile::link(folder() + "/elsewhere", lock));
    test_support::captured_log log;
    play_hand(2);
    EXPECT_EQ(log.critical_lines(),
              std::vector<std::string>{"Hand-history lock " + lock.toStdString() +
                                       " not taken: Too many levels of symbolic links"});
    EXPECT_TRUE(read_bytes(file()) == before);
    EXPECT_EQ(hand_history_folder::files_beside(file()), QStringList{"1.xml"});
}
