#include <game_kit/history_store.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <game_kit_tests/save_lock_holder.h>
#include <test_support/captured_log.h>
#include <test_support/failing_libc_calls.h>

#include "history_folder.h"

namespace {

class HistoryStoreFailure : public games::kit::testing::HistoryFolder {
protected:
    test_support::failing_libc_calls m_calls;
};

// The descriptor this process holds on a file of that name, -1 where none.
int descriptor_of(QString const& name) {
    for (QString const& entry : QDir("/proc/self/fd").entryList(QDir::System | QDir::Files)) {
        if (QFileInfo("/proc/self/fd/" + entry).symLinkTarget().endsWith("/" + name)) {
            return entry.toInt();
        }
    }
    return -1;
}

int signals_caught = 0;
int caught_signal_pipe = -1;

void catch_signal(int) {
    ++signals_caught;
    char const word = 'S';
    [[maybe_unused]] ssize_t const written = ::write(caught_signal_pipe, &word, 1);
}

}  // namespace

// A file that cannot be opened or read (an access right, a full descriptor table, a disk
// error) is unread: nothing is known of its content, so it is neither damaged nor empty.
// The log says why; the file stays as it was.
TEST_F(HistoryStoreFailure, AFileThatCannotBeOpenedOrReadIsUnread) {
    write(path("history.xml"), "<ROOT>earlier hands</ROOT>");
    for (test_support::reading_error const& c : test_support::reading_errors) {
        SCOPED_TRACE(c.name);
        test_support::captured_log log;
        m_calls.fail_reading(c, "/history.xml");
        QByteArray bytes = "stale";
        EXPECT_EQ(games::kit::read_history_file(path("history.xml"), {1024}, bytes),
                  games::kit::history_reading::unread);
        m_calls.let_reading_run();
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

// Another client's save holds the folder's lock: taking it waits until that save is done,
// and then finds its change. The lock's file is hidden from a listing, open to the user
// alone, and not passed on to a program the client starts.
TEST_F(HistoryStoreFailure, ASaveLockWaitsForAnotherClientsSave) {
    games::kit::testing::save_lock_holder other(m_folder.path(),
                                                [this] { write(path("history.xml"), "theirs"); });
    {
        games::kit::history_save_lock const lock(m_folder.path());
        EXPECT_TRUE(lock.is_held());
        EXPECT_EQ(read(path("history.xml")), QByteArray("theirs"));
        int const descriptor = descriptor_of(".save-lock");
        ASSERT_GE(descriptor, 0);
        EXPECT_EQ(::fcntl(descriptor, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    }
    EXPECT_TRUE(other.saw_a_wait());
    EXPECT_EQ(descriptor_of(".save-lock"), -1);
    EXPECT_EQ(names(), QStringList{"history.xml"});
    struct stat status {};
    ASSERT_EQ(::lstat(QFile::encodeName(path(".save-lock")).constData(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_mode & 077, 0u);
}

// A signal that ends the wait for the lock (a handler without SA_RESTART) does not end
// the save's claim: it waits on. Another client's save holds the lock, sends the signal
// once this process waits, and lets the lock go once it waits again, or once this process
// is done without.
TEST_F(HistoryStoreFailure, ASaveLockWaitsOnAfterASignal) {
    int held[2] = {-1, -1};
    int caught[2] = {-1, -1};
    int done[2] = {-1, -1};
    ASSERT_EQ(::pipe(held), 0);
    ASSERT_EQ(::pipe(caught), 0);
    ASSERT_EQ(::pipe(done), 0);
    caught_signal_pipe = caught[1];
    signals_caught = 0;
    struct sigaction action {};
    action.sa_handler = catch_signal;
    struct sigaction saved {};
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &saved), 0);
    pid_t const waiter = ::getpid();
    pid_t const child = ::fork();
    if (child == 0) {
        ::close(done[1]);
        int const descriptor = ::open(QFile::encodeName(path(".save-lock")).constData(),
                                      O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
        char word = 'L';
        if (descriptor < 0 || ::flock(descriptor, LOCK_EX) != 0 ||
            ::write(held[1], &word, 1) != 1) {
            ::_exit(2);
        }
        using games::kit::testing::wait_for_a_flock_wait;
        // The wait the signal ends is gone from the list once the handler ran.
        bool const waited_on = wait_for_a_flock_wait(waiter, done[0]) &&
                               ::kill(waiter, SIGUSR1) == 0 && ::read(caught[0], &word, 1) == 1 &&
                               wait_for_a_flock_wait(waiter, done[0]);
        write(path("history.xml"), "theirs");
        ::_exit(waited_on ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    ::close(done[0]);
    char word = 0;
    ASSERT_EQ(::read(held[0], &word, 1), 1);
    {
        test_support::captured_log log;
        games::kit::history_save_lock const lock(m_folder.path());
        EXPECT_TRUE(lock.is_held());
        EXPECT_EQ(read(path("history.xml")), QByteArray("theirs"));
        EXPECT_TRUE(log.critical_lines().empty());
    }
    ::close(done[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(signals_caught, 1);
    ::sigaction(SIGUSR1, &saved, nullptr);
    for (int descriptor : {held[0], held[1], caught[0], caught[1]}) {
        ::close(descriptor);
    }
}

// A lock's file that is a link, or a folder that is not there: the lock is not held, and
// the log says why; a link is never followed.
TEST_F(HistoryStoreFailure, ASaveLockThatCannotBeTakenIsLogged) {
    struct lock_case {
        char const* name;
        QString folder;
        char const* reason;
    };
    ASSERT_TRUE(QDir().mkpath(path("linked")));
    ASSERT_EQ(::symlink(QFile::encodeName(path("target")).constData(),
                        QFile::encodeName(path("linked/.save-lock")).constData()),
              0);
    lock_case const cases[] = {
        {"a link", path("linked"), "Too many levels of symbolic links"},
        {"no folder", path("none"), "No such file or directory"},
    };
    for (lock_case const& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::captured_log log;
        EXPECT_FALSE(games::kit::history_save_lock(c.folder).is_held());
        EXPECT_EQ(log.critical_lines(),
                  std::vector<std::string>{"Hand-history lock " +
                                           (c.folder + "/.save-lock").toStdString() +
                                           " not taken: " + c.reason});
    }
    EXPECT_FALSE(QFileInfo::exists(path("target")));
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
