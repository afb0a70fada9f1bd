#include <trinka_ledger/table_history.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include <QStringList>

#include <gtest/gtest.h>

#include <test_support/captured_log.h>
#include <test_support/failing_libc_calls.h>

#include "seka_cards.h"
#include "seka_history.h"

using seka::trinka_ledger::step;
using seka::trinka_ledger::testing::cards_of;
using seka::trinka_ledger::testing::restored_hands;
using seka::trinka_ledger::testing::step_of;

namespace {

class SekaHandHistoryFailure : public seka::trinka_ledger::testing::SekaOwnHistory {
protected:
    void hand(int match_id) {
        play_hand(m_table, match_id, {step_of(step::fold, {}, 3)},
                  {cards_of("Ah Ts Jc"), {}, cards_of("Kd Qd Jd")});
    }

    test_support::failing_libc_calls m_calls;
};

}  // namespace

// Every byte of the file written, its sync fails (a disk error, or a full disk or quota
// that NFS reports only there): the file keeps every byte of its ten hands, the failure
// is logged with its reason, and the next save adds its hand to them.
TEST_F(SekaHandHistoryFailure, AFailedSyncKeepsTheOldFile) {
    for (int id = 1; id <= 10; ++id) {
        hand(id);
    }
    QByteArray const before = read_file(history_file());
    for (test_support::sync_error const& c : test_support::sync_errors) {
        SCOPED_TRACE(c.name);
        test_support::captured_log log;
        m_calls.fail_syncs(c.error);
        hand(11);
        m_calls.fail_syncs(0);
        EXPECT_TRUE(read_file(history_file()) == before);
        EXPECT_EQ(history_files(), QStringList{"hand_history_17.xml"});
        std::vector<std::string> const logged = log.critical_lines();
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_EQ(logged[0], "Hand-history file " + history_file().toStdString() +
                                 " not written: " + c.reason);
    }
    hand(12);
    std::vector<std::uint32_t> const expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12};
    EXPECT_EQ(restored_hands(m_history->restore_matches()).game_ids(), expected);
}
