#include <game_kit/history_store.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <game_kit_tests/failing_reads.h>
#include <test_support/captured_log.h>
#include <test_support/failing_libc_calls.h>

#include "history_folder.h"

namespace {

class HistoryStoreFailure : public games::kit::testing::HistoryFolder {
protected:
    test_support::failing_libc_calls m_calls;
    games::kit::testing::failing_reads m_reads;
};

}  // namespace

// A file that cannot be opened or read (an access right, a full descriptor table, a disk
// error) is unread: nothing is known of its content, so it is neither damaged nor empty.
// The log says why; the file stays as it was.
TEST_F(HistoryStoreFailure, AFileThatCannotBeOpenedOrReadIsUnread) {
    write(path("history.xml"), "<ROOT>earlier hands</ROOT>");
    for (games::kit::testing::reading_error const& c : games::kit::testing::reading_errors) {
        SCOPED_TRACE(c.name);
        test_support::captured_log log;
        m_reads.fail(c, "/history.xml");
        QByteArray bytes = "stale";
        EXPECT_EQ(games::kit::read_history_file(path("history.xml"), {1024}, bytes),
                  games::kit::history_reading::unread);
        m_reads.let_every_call_run();
        EXPECT_TRUE(bytes.isEmpty());
        EXPECT_EQ(log.critical_lines(), std::vector<std::string>{"Hand-history file " +
                                                                 path("history.xml").toStdString() +
                                                                 " not read: " + c.reason});
        EXPECT_EQ(names(), QStringList{"history.xml"});
        EXPECT_EQ(read(path("history.xml")), QByteArray("<ROOT>earlier hands</ROOT>"));
    }
}

// Each folder made is synced in the folder that holds it, from the topmost missing one
// down: the first sync, which fails here, names the folder above the first one made.
TEST_F(HistoryStoreFailure, SyncsTheParentOfEveryFolderMade) {
    struct depth_case {
        char const* there;
        char const* synced_first;
    };
    depth_case const cases[] = {
        {"", ""},
        {"a", "a"},
        {"a/b", "a/b"},
    };
    for (depth_case const& c : cases) {
        SCOPED_TRACE(c.there);
        QDir(path("a")).removeRecursively();
        if (*c.there != '\0') {
            ASSERT_TRUE(QDir().mkpath(path(c.there)));
        }
        test_support::captured_log log;
        m_calls.fail_folder_syncs(EIO);
        EXPECT_FALSE(games::kit::make_history_folder(path("a/b/c")));
        m_calls.fail_folder_syncs(0);
        QString const synced = QDir::cleanPath(path(c.synced_first));
        EXPECT_EQ(log.critical_lines(),
                  std::vector<std::string>{"Hand-history folder " + synced.toStdString() +
                                           " not synced: Input/output error"});

        QDir(path("a")).removeRecursively();
        EXPECT_TRUE(games::kit::make_history_folder(path("a/b/c")));
        EXPECT_TRUE(QFileInfo(path("a/b/c")).isDir());
    }
}

// A folder that is there costs no sync; one that cannot be made is logged.
TEST_F(HistoryStoreFailure, MakesOnlyTheMissingFolders) {
    ASSERT_TRUE(QDir().mkpath(path("a/b")));
    test_support::captured_log log;
    m_calls.fail_folder_syncs(EIO);
    EXPECT_TRUE(games::kit::make_history_folder(path("a/b")));
    m_calls.fail_folder_syncs(0);
    EXPECT_TRUE(log.critical_lines().empty());

    write(path("file"), "a file, no folder");
    EXPECT_FALSE(games::kit::make_history_folder(path("file/b/c")));
    EXPECT_EQ(log.critical_lines(),
              std::vector<std::string>{"Hand-history folder " + path("file/b").toStdString() +
                                       " not made: Not a directory"});
}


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

// A name changed, the folder's sync fails: the change is made but a power cut may still
// undo it, so the call fails and logs the folder once, with the reason.
TEST_F(HistoryStoreFailure, AFailedFolderSyncFailsTheChange) {
    struct change_case {
        char const* name;
        std::function<bool()> change;
        // The names in the folder after, joined by blanks, and their contents joined.
        char const* names_after;
        QByteArray content_after;
    };
    change_case const cases[] = {
        {"a replacement",
         [this] { return games::kit::replace_history_file(path("history.xml"), {"new"}); },
         R"(^history\.xml$)", "new"},
        {"a rename",
         [this] { return games::kit::rename_history_file(path("history.xml"), path("archive")); },
         "^archive$", "old"},
        {"a removal", [this] { return games::kit::remove_history_file(path("history.xml")); }, "^$",
         ""},
        {"a damaged file set aside",
         [this] { return games::kit::set_history_file_aside(path("history.xml")); },
         R"(^history\.xml\.damaged-\d{8}T\d{6}\.\d{3}Z$)", "old"},
    };
    for (change_case const& c : cases) {
        for (test_support::sync_error const& e : test_support::sync_errors) {
            SCOPED_TRACE(std::string(c.name) + ", " + e.name);
            QDir(m_folder.path()).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(m_folder.path()));
            write(path("history.xml"), "old");
            test_support::captured_log log;
            m_calls.fail_folder_syncs(e.error);
            EXPECT_FALSE(c.change());
            m_calls.fail_folder_syncs(0);
            EXPECT_TRUE(names().join(' ').contains(QRegularExpression(c.names_after)))
                << names().join(' ').toStdString();
            QByteArray content;
            for (QString const& name : names()) {
                content += read(path(name));
            }
            EXPECT_EQ(content, c.content_after);
            EXPECT_EQ(log.critical_lines(), std::vector<std::string>{"Hand-history folder " +
                                                                     m_folder.path().toStdString() +
                                                                     " not synced: " + e.reason});
        }
    }
}

// Whether the old content is gone tells a caller what its next step may do: only a write
// or file sync that failed keeps it.
TEST_F(HistoryStoreFailure, AReplacementTellsHowFarItGot) {
    using games::kit::history_replacement;
    write(path("history.xml"), "old");
    m_calls.fail_syncs(ENOSPC);
    EXPECT_EQ(games::kit::try_replace_history_file(path("history.xml"), {"first"}),
              history_replacement::old_kept);
    m_calls.fail_syncs(0);
    EXPECT_EQ(read(path("history.xml")), QByteArray("old"));

    m_calls.fail_folder_syncs(EIO);
    EXPECT_EQ(games::kit::try_replace_history_file(path("history.xml"), {"second"}),
              history_replacement::new_unsynced);
    m_calls.fail_folder_syncs(0);
    EXPECT_EQ(read(path("history.xml")), QByteArray("second"));

    test_support::captured_log log;
    EXPECT_EQ(games::kit::try_replace_history_file(path("history.xml"), {"third"}),
              history_replacement::new_synced);
    EXPECT_EQ(read(path("history.xml")), QByteArray("third"));
    EXPECT_EQ(names(), QStringList{"history.xml"});
    EXPECT_TRUE(log.critical_lines().empty());
}

// A folder name from outside shows in the log escaped, as a file's does.
TEST_F(HistoryStoreFailure, LogsTheFolderEscaped) {
    ASSERT_TRUE(QDir().mkpath(path("a\nb\x1b[2J")));
    test_support::captured_log log;
    m_calls.fail_folder_syncs(EIO);
    EXPECT_FALSE(games::kit::replace_history_file(path("a\nb\x1b[2J/history.xml"), {"<ROOT/>"}));
    EXPECT_EQ(log.critical_lines(),
              std::vector<std::string>{"Hand-history folder " + path("a").toStdString() +
                                       "\\nb\\x1b[2J not synced: Input/output error"});
}
