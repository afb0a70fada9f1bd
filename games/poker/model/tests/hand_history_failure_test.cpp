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
#include "poker_table.h"

namespace {

namespace db = vantorin::database;
using poker::holdem_ledger::table_history;
using poker::holdem_ledger::testing::hand_history_folder;
using poker::holdem_ledger::testing::read_bytes;
using poker::holdem_ledger::testing::restored_hands;
using poker::holdem_ledger::testing::six_players;

constexpr int self_id = 3;

class HandHistoryFailure : public ::testing::Test {
protected:
    HandHistoryFailure() : m_table(m_session.open(six_players())) {
        m_history =
            m_session.tables.hold_history(std::make_unique<table_history>(m_table, self_id));
    }

    void play_hand(int match_id) {
        poker::holdem_ledger::testing::play_short_hand(m_session, m_table, match_id);
    }

    hand_history_folder m_folder;
    poker::holdem_ledger::testing::poker_session m_session;
    db::table* m_table;
    table_history* m_history = nullptr;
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
    QString const file = m_folder.cash_file(self_id, m_table->get_id());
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
    QString const file = m_folder.cash_file(self_id, m_table->get_id());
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
