#include <game_kit/history_store.h>

#include <cerrno>
#include <string>
#include <vector>

#include <QByteArray>
#include <QStringList>

#include <gtest/gtest.h>

#include <test_support/captured_log.h>
#include <test_support/failing_libc_calls.h>

#include "history_folder.h"

namespace {

class HistoryStoreFailure : public games::kit::testing::HistoryFolder {
protected:
    test_support::failing_libc_calls m_calls;
};

}  // namespace

// Every byte written, the sync fails: the old file stays byte for byte, nothing is left
// beside it, the failure is logged with its reason, and the next save writes it all.
TEST_F(HistoryStoreFailure, AFailedSyncKeepsTheOldFile) {
    std::vector<QByteArray> const parts = {"<ROOT>", QByteArray(20000, 'a'), "</ROOT>\n"};
    QByteArray const old_content = "<ROOT>old content</ROOT>\n";
    for (test_support::sync_error const& c : test_support::sync_errors) {
        SCOPED_TRACE(c.name);
        write(path("history.xml"), old_content);
        test_support::captured_log log;
        m_calls.fail_syncs(c.error);
        EXPECT_FALSE(games::kit::replace_history_file(path("history.xml"), parts));
        m_calls.fail_syncs(0);
        EXPECT_TRUE(read(path("history.xml")) == old_content);
        EXPECT_EQ(names(), QStringList{"history.xml"});
        EXPECT_EQ(log.critical_lines(), std::vector<std::string>{"Hand-history file " +
                                                                 path("history.xml").toStdString() +
                                                                 " not written: " + c.reason});

        EXPECT_TRUE(games::kit::replace_history_file(path("history.xml"), parts));
        EXPECT_TRUE(read(path("history.xml")) == parts[0] + parts[1] + parts[2]);
    }
}

// A name from outside shows in the log escaped: one line, nothing a terminal obeys.
TEST_F(HistoryStoreFailure, LogsThePathEscaped) {
    test_support::captured_log log;
    m_calls.fail_syncs(EIO);
    EXPECT_FALSE(games::kit::replace_history_file(path("a\nb\x1b[2J.xml"), {"<ROOT/>"}));
    EXPECT_EQ(log.critical_lines(),
              std::vector<std::string>{"Hand-history file " + path("a").toStdString() +
                                       "\\nb\\x1b[2J.xml not written: Input/output error"});
}

TEST_F(HistoryStoreFailure, AFailedRenameKeepsBothNames) {
    write(path("pending"), "archive");
    test_support::captured_log log;
    m_calls.fail_renames(EROFS, "pending");
    EXPECT_FALSE(games::kit::rename_history_file(path("pending"), path("archive")));
    EXPECT_EQ(names(), QStringList{"pending"});
    EXPECT_EQ(log.critical_lines(),
              std::vector<std::string>{"Hand-history file " + path("pending").toStdString() +
                                       " not renamed as " + path("archive").toStdString() +
                                       ": Read-only file system"});
}

// Where the file system cannot refuse to replace (EINVAL), the rename looks first: it
// still never replaces another file.
TEST_F(HistoryStoreFailure, AFileSystemThatCannotRefuseToReplace) {
    m_calls.fail_renames(EINVAL, "pending");
    write(path("pending"), "archive");
    EXPECT_TRUE(games::kit::rename_history_file(path("pending"), path("archive")));
    EXPECT_EQ(names(), QStringList{"archive"});

    write(path("pending"), "another");
    test_support::captured_log log;
    EXPECT_FALSE(games::kit::rename_history_file(path("pending"), path("archive")));
    EXPECT_EQ(read(path("archive")), QByteArray("archive"));
    EXPECT_EQ(read(path("pending")), QByteArray("another"));
    EXPECT_EQ(log.critical_lines().size(), 1u);
}

TEST_F(HistoryStoreFailure, AFailedRemovalIsLogged) {
    write(path("pending"), "archive");
    test_support::captured_log log;
    m_calls.fail_removals(EROFS, "pending");
    EXPECT_FALSE(games::kit::remove_history_file(path("pending")));
    EXPECT_EQ(names(), QStringList{"pending"});
    EXPECT_EQ(log.critical_lines(),
              std::vector<std::string>{"Hand-history file " + path("pending").toStdString() +
                                       " not removed: Read-only file system"});
}
