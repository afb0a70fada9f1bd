#include <utilities/runner.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <test_support/forked_child.h>

using frontend::utilities::runner;

namespace {

constexpr uid_t nobody = 65534;

QByteArray encoded(QString const& path) {
    return QFile::encodeName(path);
}

// Every test claims its keys in a private runtime folder and a private cache, never
// in those a developer's running client uses; the variables it sets are put back
// afterwards.
class InstanceLock : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        use_folders_in(m_folder.path());
    }
    void TearDown() override {
        set_variable("XDG_RUNTIME_DIR", m_runtime_variable);
        set_variable("XDG_CACHE_HOME", m_cache_variable);
        set_variable("HOME", m_home_variable);
    }

    // The runtime folder (made private) and the cache (missing) in `base`.
    void use_folders_in(QString const& base) {
        m_base = base;
        ASSERT_EQ(::mkdir(encoded(runtime_folder()).constData(), 0700), 0);
        set_folder_variable("XDG_RUNTIME_DIR", runtime_folder());
        set_folder_variable("XDG_CACHE_HOME", cache_folder());
    }
    QString runtime_folder() const { return m_base + "/runtime"; }
    QString cache_folder() const { return m_base + "/cache"; }

    // Sets the variable, or unsets it for nullptr.
    static void set_variable(char const* name, char const* value) {
        if (value == nullptr) {
            qunsetenv(name);
        } else {
            qputenv(name, value);
        }
    }
    static void set_variable(char const* name, std::optional<QByteArray> const& value) {
        set_variable(name, value ? value->constData() : nullptr);
    }
    static void set_folder_variable(char const* name, QString const& folder) {
        qputenv(name, encoded(folder));
    }
    static std::optional<QByteArray> variable(char const* name) {
        return qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name))
                                               : std::nullopt;
    }

    QTemporaryDir m_folder;
    QString m_base;
    std::optional<QByteArray> const m_runtime_variable = variable("XDG_RUNTIME_DIR");
    std::optional<QByteArray> const m_cache_variable = variable("XDG_CACHE_HOME");
    std::optional<QByteArray> const m_home_variable = variable("HOME");
};

// The effective user's home folder in the user database.
std::string users_home() {
    passwd const* const entry = ::getpwuid(::geteuid());
    return entry != nullptr ? entry->pw_dir : std::string();
}

unsigned mode_of(QString const& path) {
    struct stat status {};
    return ::stat(encoded(path).constData(), &status) == 0 ? status.st_mode & 0777 : 0;
}

// The descriptors of this process that are open on `path`.
std::vector<int> descriptors_on(std::string const& path) {
    std::vector<int> found;
    for (QString const& name :
         QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (QFile::symLinkTarget("/proc/self/fd/" + name) == QString::fromStdString(path)) {
            found.push_back(name.toInt());
        }
    }
    return found;
}

// Whether no process holds a lock on the existing file at `path`.
bool is_free(std::string const& path) {
    int const descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    bool const is_taken = descriptor >= 0 && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0;
    if (descriptor >= 0) {
        ::close(descriptor);
    }
    return is_taken;
}

// What run() gives and what it writes on standard error.
struct told_run {
    bool is_running;
    std::string errors;
};

told_run run_telling(runner& claimant, std::string const& key) {
    testing::internal::CaptureStderr();
    bool const is_running = claimant.run(key);
    return {is_running, testing::internal::GetCapturedStderr()};
}

std::string unused_lock_line(char const* what, std::string const& path, std::string const& reason) {
    return std::string(what) + " the single-instance lock '" + path + "': " + reason +
           "; running without it\n";
}

}  // namespace

TEST_F(InstanceLock, ASecondClaimOfTheSameKeyIsRefusedUntilTheFirstEnds) {
    runner first;
    runner second;
    runner other;
    EXPECT_TRUE(first.run("key 1:2"));
    EXPECT_FALSE(second.run("key 1:2"));
    EXPECT_TRUE(other.run("key 1:3"));
    first.set_instance_finished();
    EXPECT_TRUE(second.run("key 1:2"));
    {
        runner ending;
        EXPECT_TRUE(ending.run("key 5:5"));
    }
    EXPECT_TRUE(first.run("key 5:5"));
}

TEST_F(InstanceLock, TheLockFilesAreNamedAfterTheKeysDigest) {
    struct naming_case {
        char const* key;
        char const* digest;  // published SHA-256 test vectors and sha256sum output
    };
    naming_case const cases[] = {
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"../../x", "9cdf6a50100a862e14286c7a334296daf7da8b45d48e20302424ca729b62a31a"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.key);
        std::string const file = std::string("/") + c.digest + ".lock";
        std::vector<std::string> const paths = runner::lock_file_paths(c.key);
        EXPECT_EQ(paths, (std::vector<std::string>{
                             runtime_folder().toStdString() + file,
                             cache_folder().toStdString() + "/table_client" + file}));
        runner claimant;
        ASSERT_TRUE(claimant.run(c.key));
        for (std::string const& path : paths) {
            struct stat status {};
            ASSERT_EQ(::stat(path.c_str(), &status), 0) << path;
            EXPECT_EQ(status.st_mode & 0777, 0600u) << path;
        }
    }
}

// One lock lies in the runtime folder, when there is one, and one in the user's own
// cache, so that clients with and without a runtime folder find each other. Never in
// a folder every user can write, such as /tmp: another user could take the lock's
// name first and so switch the guard off.
TEST_F(InstanceLock, TheLocksLieInTheRuntimeFolderAndTheUsersCache) {
    struct folder_case {
        char const* name;
        char const* runtime_folder;  // nullptr: unset
        char const* cache_folder;    // nullptr: unset
        char const* home;            // nullptr: unset
        std::vector<std::string> expected_folders;
    };
    folder_case const cases[] = {
        {"an absolute runtime folder",
         "/run/user/7",
         "/cache",
         "/home/u",
         {"/run/user/7", "/cache/table_client"}},
        {"trailing slashes",
         "/run/user/7//",
         "/cache/",
         nullptr,
         {"/run/user/7", "/cache/table_client"}},
        {"runtime unset", nullptr, "/cache", "/home/u", {"/cache/table_client"}},
        {"runtime empty", "", "/cache", "/home/u", {"/cache/table_client"}},
        {"runtime relative", "run/user", "/cache", "/home/u", {"/cache/table_client"}},
        {"cache unset", nullptr, nullptr, "/home/u/", {"/home/u/.cache/table_client"}},
        {"cache relative", "./run", "cache", "/home/u", {"/home/u/.cache/table_client"}},
        {"home relative", nullptr, nullptr, "home/u", {users_home() + "/.cache/table_client"}},
        {"home unset",
         "/run/user/7",
         nullptr,
         nullptr,
         {"/run/user/7", users_home() + "/.cache/table_client"}},
    };
    std::string const file =
        "/ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad.lock";
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        set_variable("XDG_RUNTIME_DIR", c.runtime_folder);
        set_variable("XDG_CACHE_HOME", c.cache_folder);
        set_variable("HOME", c.home);
        std::vector<std::string> expected;
        for (std::string const& folder : c.expected_folders) {
            expected.push_back(folder + file);
        }
        EXPECT_EQ(runner::lock_file_paths("abc"), expected);
    }
}

// A client started in a desktop session and one started from a cron job or an ssh
// shell, of the same user and key, must not both run.
TEST_F(InstanceLock, ClaimsWithAndWithoutARuntimeFolderFindEachOther) {
    std::string const runtime_lock = runner::lock_file_paths("key").front();
    runner in_session;
    ASSERT_TRUE(in_session.run("key"));
    qunsetenv("XDG_RUNTIME_DIR");
    runner from_cron;
    EXPECT_FALSE(from_cron.run("key"));

    in_session.set_instance_finished();
    ASSERT_TRUE(from_cron.run("key"));
    set_folder_variable("XDG_RUNTIME_DIR", runtime_folder());
    runner in_session_again;
    EXPECT_FALSE(in_session_again.run("key"));
    EXPECT_TRUE(is_free(runtime_lock)) << "a refused claim holds no lock";

    QString const other_session = m_folder.filePath("other_session");
    ASSERT_EQ(::mkdir(encoded(other_session).constData(), 0700), 0);
    set_folder_variable("XDG_RUNTIME_DIR", other_session);
    runner in_other_session;
    EXPECT_FALSE(in_other_session.run("key"));
}

// A runtime folder set to the cache's own folder holds a single lock, which the
// claim must not take twice and so refuse itself.
TEST_F(InstanceLock, ARuntimeFolderThatIsTheCachesHoldsOneLock) {
    QString const shared = cache_folder() + "/table_client";
    for (QString const& folder : {cache_folder(), shared}) {
        ASSERT_EQ(::mkdir(encoded(folder).constData(), 0700), 0);
    }
    set_folder_variable("XDG_RUNTIME_DIR", shared);
    runner first;
    told_run const told = run_telling(first, "key");
    EXPECT_TRUE(told.is_running);
    EXPECT_EQ(told.errors, "");
    runner second;
    EXPECT_FALSE(second.run("key"));
}

// The cache's folders that are missing are made open to the user alone; one that is
// there keeps its mode.
TEST_F(InstanceLock, TheMissingCacheFoldersAreMadePrivate) {
    qunsetenv("XDG_RUNTIME_DIR");
    QString const cache = m_folder.filePath("home/.cache");
    set_folder_variable("HOME", m_folder.filePath("home"));
    ASSERT_EQ(::mkdir(encoded(m_folder.filePath("home")).constData(), 0755), 0);
    qunsetenv("XDG_CACHE_HOME");

    runner first;
    ASSERT_TRUE(first.run("cached"));
    runner second;
    EXPECT_FALSE(second.run("cached"));
    std::vector<std::string> const paths = runner::lock_file_paths("cached");
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0].rfind(cache.toStdString() + "/table_client/", 0), 0u);
    for (QString const& folder : {cache, cache + "/table_client"}) {
        SCOPED_TRACE(folder.toStdString());
        EXPECT_EQ(mode_of(folder), 0700u);
    }
    EXPECT_EQ(mode_of(m_folder.filePath("home")), 0755u);
}

// The folders above the cache's own may be links: a cache on another disk.
TEST_F(InstanceLock, TheCacheMayBeALink) {
    QString const disk = m_folder.filePath("disk");
    ASSERT_EQ(::mkdir(encoded(disk).constData(), 0700), 0);
    ASSERT_EQ(::symlink(encoded(disk).constData(), encoded(cache_folder()).constData()), 0);
    runner first;
    told_run const told = run_telling(first, "linked cache");
    EXPECT_TRUE(told.is_running);
    EXPECT_EQ(told.errors, "");
    EXPECT_EQ(QDir(disk + "/table_client").entryList(QDir::Files).size(), 1);
    qunsetenv("XDG_RUNTIME_DIR");
    runner second;
    EXPECT_FALSE(second.run("linked cache"));
}

// A folder that holds a lock must be the user's own, no link, and closed to other
// users' writes: else another user could delete the lock, or choose where it goes.
// It is told, and the other folder's lock still keeps a second client out. A folder
// is made only inside a folder of the user's own, so a client run as root with
// another user's home leaves that user nothing they cannot write. Only root can
// give a folder to another user.
TEST_F(InstanceLock, AFolderNotTheUsersOwnAloneHoldsNoLock) {
    enum lock { in_runtime = 0, in_cache = 1 };
    struct folder_case {
        char const* name;
        bool needs_root;
        void (*arrange)(QString const& base);
        lock refused;
        char const* told;
        char const* reason;      // "<base>" stands for the case's own folder
        char const* never_made;  // below the base; nullptr: none
    };
    folder_case const cases[] = {
        {"a runtime folder open to all", false,
         [](QString const& base) { ::chmod(encoded(base + "/runtime").constData(), 0777); },
         in_runtime, "Cannot use", "its folder is writable by other users", nullptr},
        {"a sticky runtime folder, as /tmp is", false,
         [](QString const& base) { ::chmod(encoded(base + "/runtime").constData(), 01777); },
         in_runtime, "Cannot use", "its folder is writable by other users", nullptr},
        {"a runtime folder its group can write", false,
         [](QString const& base) { ::chmod(encoded(base + "/runtime").constData(), 0770); },
         in_runtime, "Cannot use", "its folder is writable by other users", nullptr},
        {"a runtime folder that is a link", false,
         [](QString const& base) {
             ::rename(encoded(base + "/runtime").constData(),
                      encoded(base + "/target").constData());
             ::symlink("target", encoded(base + "/runtime").constData());
         },
         in_runtime, "Cannot use", "its folder is a symbolic link", nullptr},
        {"the cache's folder made open to all first", false,
         [](QString const& base) {
             QDir().mkpath(base + "/cache/table_client");
             ::chmod(encoded(base + "/cache/table_client").constData(), 0777);
         },
         in_cache, "Cannot use", "its folder is writable by other users", nullptr},
        {"a link in the place of the cache's folder", false,
         [](QString const& base) {
             QDir().mkpath(base + "/cache");
             QDir().mkpath(base + "/target");
             ::symlink("../target", encoded(base + "/cache/table_client").constData());
         },
         in_cache, "Cannot use", "its folder is a symbolic link", nullptr},
        {"a runtime folder of another user", true,
         [](QString const& base) {
             ::chown(encoded(base + "/runtime").constData(), nobody, nobody);
         },
         in_runtime, "Cannot use", "its folder is owned by user 65534", nullptr},
        {"the cache's folder of another user", true,
         [](QString const& base) {
             QDir().mkpath(base + "/cache/table_client");
             ::chown(encoded(base + "/cache").constData(), nobody, nobody);
             ::chown(encoded(base + "/cache/table_client").constData(), nobody, nobody);
         },
         in_cache, "Cannot use", "its folder is owned by user 65534", nullptr},
        {"another user's cache without the client's folder", true,
         [](QString const& base) {
             QDir().mkpath(base + "/cache");
             ::chown(encoded(base + "/cache").constData(), nobody, nobody);
         },
         in_cache, "Cannot make",
         "'<base>/cache/table_client' is missing and '<base>/cache' is owned by user 65534",
         "cache/table_client"},
        {"another user's home without a cache, as sudo -E leaves it", true,
         [](QString const& base) {
             QDir().mkpath(base + "/home");
             ::chmod(encoded(base + "/home").constData(), 0755);
             ::chown(encoded(base + "/home").constData(), nobody, nobody);
             qunsetenv("XDG_CACHE_HOME");
             qputenv("HOME", encoded(base + "/home"));
         },
         in_cache, "Cannot make",
         "'<base>/home/.cache' is missing and '<base>/home' is owned by user 65534", "home/.cache"},
    };
    int number = 0;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needs_root && ::geteuid() != 0) {
            continue;  // needs root to make a folder of another user
        }
        QString const base = m_folder.filePath(QString::number(++number));
        ASSERT_TRUE(QDir().mkpath(base));
        use_folders_in(base);
        c.arrange(base);
        std::vector<std::string> const paths = runner::lock_file_paths("key");
        ASSERT_EQ(paths.size(), 2u);

        runner first;
        told_run const told = run_telling(first, "key");
        EXPECT_TRUE(told.is_running);
        std::string const reason = QString(c.reason).replace("<base>", base).toStdString();
        EXPECT_EQ(told.errors, unused_lock_line(c.told, paths[c.refused], reason));
        EXPECT_FALSE(QFile::exists(QString::fromStdString(paths[c.refused])));
        EXPECT_FALSE(QFile::exists(base + "/target/" +
                                   QFileInfo(QString::fromStdString(paths[0])).fileName()));
        if (c.never_made != nullptr) {
            EXPECT_FALSE(QFile::exists(base + "/" + c.never_made));
        }
        runner second;
        EXPECT_FALSE(second.run("key")) << "the other folder's lock keeps a second client out";
    }
}

// Neither folder usable: each is told, and the client runs without the guard.
TEST_F(InstanceLock, WithNeitherFolderUsableTheClientRunsUnguarded) {
    ASSERT_TRUE(QDir().mkpath(cache_folder() + "/table_client"));
    for (QString const& folder : {runtime_folder(), cache_folder() + "/table_client"}) {
        ASSERT_EQ(::chmod(encoded(folder).constData(), 0777), 0);
    }
    std::vector<std::string> const paths = runner::lock_file_paths("key");
    ASSERT_EQ(paths.size(), 2u);
    runner first;
    told_run const told = run_telling(first, "key");
    EXPECT_TRUE(told.is_running);
    std::string const reason = "its folder is writable by other users";
    EXPECT_EQ(told.errors, unused_lock_line("Cannot use", paths[0], reason) +
                               unused_lock_line("Cannot use", paths[1], reason));
    runner second;
    EXPECT_TRUE(run_telling(second, "key").is_running);
}

// A user without a home folder in the user database, and neither XDG_CACHE_HOME nor
// HOME absolute: the runtime folder's lock alone guards, and that is told. Only root
// can become a user the database does not know.
TEST_F(InstanceLock, ARuntimeFolderAloneIsToldWhenNoCacheCanBeNamed) {
    constexpr uid_t unknown = 2000000000;
    if (::geteuid() != 0 || ::getpwuid(unknown) != nullptr) {
        GTEST_SKIP() << "needs root and a user id the user database does not know";
    }
    ASSERT_EQ(::chmod(encoded(m_folder.path()).constData(), 0711), 0);
    ASSERT_EQ(::chown(encoded(runtime_folder()).constData(), unknown, unknown), 0);
    qunsetenv("XDG_CACHE_HOME");
    qunsetenv("HOME");
    int const code = test_support::exit_code_of_child([] {
        if (::setresgid(unknown, unknown, unknown) != 0 ||
            ::setresuid(unknown, unknown, unknown) != 0) {
            ::_exit(2);
        }
        runner first;
        told_run const told = run_telling(first, "key");
        runner second;
        bool const is_guarded = !second.run("key");
        ::_exit(told.is_running && is_guarded &&
                        told.errors ==
                            "No cache folder for the single-instance lock: neither XDG_CACHE_HOME "
                            "nor HOME is an absolute path; running without it\n"
                    ? 0
                    : 1);
    });
    EXPECT_EQ(code, 0);
}

TEST_F(InstanceLock, AnUnusableLockFileLetsTheClientRunAndFollowsNoLink) {
    std::string const path = runner::lock_file_paths("linked").front();
    QString const elsewhere = m_folder.filePath("elsewhere");
    ASSERT_EQ(::symlink(elsewhere.toStdString().c_str(), path.c_str()), 0);
    runner claimant;
    EXPECT_TRUE(claimant.run("linked"));
    EXPECT_FALSE(QFile::exists(elsewhere));

    set_folder_variable("XDG_RUNTIME_DIR", m_folder.filePath("missing"));
    EXPECT_TRUE(claimant.run("anything"));
}

namespace {

// Files planted in the lock's place in the runtime folder.
class PlantedLockFile : public InstanceLock {
protected:
    std::string lock_path() const { return runner::lock_file_paths(m_key).front(); }
    std::string m_key = "hostile";
};

}  // namespace

// A lock file that is not the user's own is neither used nor followed: the client
// runs without that lock and says so on standard error, whether the log is on or not.
TEST_F(PlantedLockFile, ALockFileNotTheUsersOwnIsToldAndTheClientRuns) {
    struct hostile_case {
        char const* name;
        void (*arrange)(std::string const& path, QString const& folder);
        char const* told;  // the line's start, before the path
        char const* reason;
    };
    hostile_case const cases[] = {
        {"a symbolic link",
         [](std::string const& path, QString const& folder) {
             QByteArray const target = encoded(folder + "/elsewhere");
             ASSERT_EQ(::symlink(target.constData(), path.c_str()), 0);
         },
         "Cannot open", "Too many levels of symbolic links"},
        {"a folder",
         [](std::string const& path, QString const&) { ASSERT_EQ(::mkdir(path.c_str(), 0700), 0); },
         "Cannot open", "Is a directory"},
        {"a pipe",
         [](std::string const& path, QString const&) {
             ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
         },
         "Cannot use", "not a regular file"},
        {"a second name of another file",
         [](std::string const& path, QString const& folder) {
             QByteArray const other = encoded(folder + "/other");
             int const descriptor = ::open(other.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
             ASSERT_GE(descriptor, 0);
             ASSERT_EQ(::fchmod(descriptor, 0644), 0);
             ::close(descriptor);
             ASSERT_EQ(::link(other.constData(), path.c_str()), 0);
         },
         "Cannot use", "a file with 2 names"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        m_key = c.name;
        c.arrange(lock_path(), runtime_folder());
        runner claimant;
        told_run const told = run_telling(claimant, m_key);
        EXPECT_TRUE(told.is_running);
        EXPECT_EQ(told.errors, unused_lock_line(c.told, lock_path(), c.reason));
        EXPECT_FALSE(QFile::exists(runtime_folder() + "/elsewhere"));
    }
    struct stat other {};
    ASSERT_EQ(::stat(encoded(runtime_folder() + "/other").constData(), &other), 0);
    EXPECT_EQ(other.st_mode & 0777, 0644u) << "the other file keeps its mode";
}

// Another user's file in the lock's place, held locked: the client is not kept out.
// Only root can give a file to another user.
TEST_F(PlantedLockFile, AnotherUsersLockFileHeldLockedKeepsNoClientOut) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to make a file of another user";
    }
    int const held = ::open(lock_path().c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0666);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::fchmod(held, 0666), 0);
    ASSERT_EQ(::fchown(held, nobody, nobody), 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    runner claimant;
    told_run const told = run_telling(claimant, m_key);
    ::close(held);

    EXPECT_TRUE(told.is_running);
    EXPECT_EQ(told.errors, unused_lock_line("Cannot use", lock_path(), "owned by user 65534"));
}

// The user's own lock file, open to group and others: made private, then used.
TEST_F(PlantedLockFile, TheUsersOwnOpenLockFileIsMadePrivateAndUsed) {
    int const descriptor = ::open(lock_path().c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(::fchmod(descriptor, 0666), 0);
    ::close(descriptor);

    runner first;
    told_run const told = run_telling(first, m_key);
    EXPECT_TRUE(told.is_running);
    EXPECT_EQ(told.errors, "");
    struct stat status {};
    ASSERT_EQ(::stat(lock_path().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    runner second;
    EXPECT_FALSE(second.run(m_key));
}

// The path comes from the environment: it is shown escaped, on one line.
TEST_F(InstanceLock, AnUnopenableLockIsToldOnOneLineWithItsPathEscaped) {
    set_folder_variable("XDG_RUNTIME_DIR", m_folder.filePath("line\nbreak"));
    runner claimant;
    told_run const told = run_telling(claimant, "anything");
    EXPECT_TRUE(told.is_running);
    EXPECT_EQ(
        told.errors,
        "Cannot open the single-instance lock '" + m_folder.path().toStdString() +
            "/line\\nbreak/ee0874170b7f6f32b8c2ac9573c428d35b575270a66b757c2c0185d2bd09718d.lock'"
            ": No such file or directory; running without it\n");
}

// A restarted client must not inherit a lock: its own claim would then fail.
TEST_F(InstanceLock, TheLocksAreClosedOnExecAndReleasedWhenFinished) {
    runner claimant;
    ASSERT_TRUE(claimant.run("inherited"));
    std::vector<std::string> const paths = runner::lock_file_paths("inherited");
    ASSERT_EQ(paths.size(), 2u);
    for (std::string const& path : paths) {
        SCOPED_TRACE(path);
        auto const descriptors = descriptors_on(path);
        ASSERT_EQ(descriptors.size(), 1u);
        EXPECT_TRUE(::fcntl(descriptors[0], F_GETFD) & FD_CLOEXEC);
    }
    claimant.set_instance_finished();
    for (std::string const& path : paths) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(descriptors_on(path).empty());
    }
}
