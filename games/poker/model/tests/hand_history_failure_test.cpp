#include <holdem_ledger/table_history.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

#include <test_support/captured_log.h>
#include <test_support/failing_libc_calls.h>

#include "hand_history_files.h"
#include "hand_history_table.h"

namespace {

using poker::holdem_ledger::testing::hand_history_folder;
using poker::holdem_ledger::testing::read_bytes;
using poker::holdem_ledger::testing::restored_hands;

class HandHistoryFailure : public poker::holdem_ledger::testing::HandHistoryTable {
protected:
    test_support::failing_libc_calls m_calls;
};

}  // namespace

// Every byte of the encrypted file written, its sync fails (a disk error, or a full disk
// or quota that NFS reports only there): the file keeps every byte of its ten hands, the
// failure is logged with its reason, and the next hand is added to them.
TEST_F(HandHistoryFailure, AFailedSyncKeepsTheOldFile) {
    for (int id = 1; id <= 10; ++id) {
        play_hand(id);
    }
    QString const file = HandHistoryFailure::file();
    QByteArray const before = read_bytes(file);
    for (test_support::sync_error const& c : test_support::sync_errors) {
        SCOPED_TRACE(c.name);
        test_support::captured_log log;
        m_calls.fail_syncs(c.error);
        play_hand(11);
        m_calls.fail_syncs(0);
        EXPECT_TRUE(read_bytes(file) == before);
        EXPECT_EQ(hand_history_folder::files_beside(file), QStringList{"1.xml"});
        EXPECT_EQ(log.critical_lines(),
                  std::vector<std::string>{"Hand-history file " + file.toStdString() +
                                           " not written: " + c.reason});
    }
    play_hand(12);
    EXPECT_EQ(restored_hands(m_history->restore_matches()).match_ids(),
              (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12}));
}

// The encrypted file replaced, the folder's sync fails: a power cut could still bring the
// old file back, so the failure is logged once with the folder and its reason; the hand
// is in the file all the same, and the next save loses none.
TEST_F(HandHistoryFailure, AFailedFolderSyncIsLogged) {
    for (int id = 1; id <= 10; ++id) {
        play_hand(id);
    }
    QString const file = HandHistoryFailure::file();
    int id = 11;
    for (test_support::sync_error const& c : test_support::sync_errors) {
        SCOPED_TRACE(c.name);
        test_support::captured_log log;
        m_calls.fail_folder_syncs(c.error);
        play_hand(id++);
        m_calls.fail_folder_syncs(0);
        EXPECT_EQ(hand_history_folder::files_beside(file), QStringList{"1.xml"});
        EXPECT_EQ(
            log.critical_lines(),
            std::vector<std::string>{"Hand-history folder " + QFileInfo(file).path().toStdString() +
                                     " not synced: " + c.reason});
    }
    play_hand(id);
    EXPECT_EQ(restored_hands(m_history->restore_matches()).match_ids(),
              (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
}

// The file cannot be opened or read (an access right, a full descriptor table, a disk
// error): nothing is known of its hands, so the save leaves it as it is, sets nothing
// aside and logs why; the restore shows nothing and changes nothing. Once the file reads
// again the next hand is added to its ten.
TEST_F(HandHistoryFailure, AFileThatCannotBeReadKeepsItsHands) {
    for (int id = 1; id <= 10; ++id) {
        play_hand(id);
    }
    QByteArray const before = read_bytes(file());
    std::string const logged = "Hand-history file " + file().toStdString() + " not read: ";
    for (test_support::reading_error const& c : test_support::reading_errors) {
        SCOPED_TRACE(c.name);
        test_support::captured_log log;
        m_calls.fail_reading(c, "/" + QFileInfo(file()).fileName().toStdString());
        play_hand(11);
        EXPECT_TRUE(m_history->restore_matches().empty());
        m_calls.let_reading_run();
        EXPECT_TRUE(read_bytes(file()) == before);
        EXPECT_EQ(hand_history_folder::files_beside(file()), QStringList{"1.xml"});
        EXPECT_EQ(log.critical_lines(),
                  (std::vector<std::string>{logged + c.reason, logged + c.reason}));
    }
    play_hand(12);
    EXPECT_EQ(restored_hands(m_history->restore_matches()).match_ids(),
              (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12}));
}

// The first save makes the folders of the file; where the folder above the first one made
// cannot be synced, a power cut could lose them with the file, so the save fails there
// and logs it. The next save goes on from the folders there.
TEST_F(HandHistoryFailure, AFailedSyncOfANewFolderFailsTheSave) {
    test_support::captured_log log;
    m_calls.fail_folder_syncs(EIO);
    play_hand(1);
    m_calls.fail_folder_syncs(0);
    EXPECT_EQ(log.critical_lines(),
              std::vector<std::string>{"Hand-history folder " + m_folder.path().toStdString() +
                                       " not synced: Input/output error"});
    EXPECT_FALSE(QFileInfo::exists(file()));

    play_hand(2);
    EXPECT_EQ(restored_hands(m_history->restore_matches()).match_ids(), std::vector<int>{2});
}
