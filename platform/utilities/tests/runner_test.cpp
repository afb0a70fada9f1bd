#include <utilities/runner.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using frontend::utilities::runner;

namespace {

// Every test claims its keys below a private runtime folder, never the one a
// developer's running client uses; the folders it sets in the environment are put
// back afterwards.
class InstanceLock : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        set_runtime_folder(m_folder.path());
    }
    void TearDown() override {
        qunsetenv("XDG_RUNTIME_DIR");
        set_variable("XDG_CACHE_HOME", m_cache_folder);
        set_variable("HOME", m_home);
    }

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
    static std::optional<QByteArray> variable(char const* name) {
        return qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name))
                                               : std::nullopt;
    }

    static void set_runtime_folder(QString const& folder) {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
    }

    QTemporaryDir m_folder;
    std::optional<QByteArray> const m_cache_folder = variable("XDG_CACHE_HOME");
    std::optional<QByteArray> const m_home = variable("HOME");
};

// The effective user's home folder in the user database.
std::string users_home() {
    passwd const* const entry = ::getpwuid(::geteuid());
    return entry != nullptr ? entry->pw_dir : std::string();
}

unsigned mode_of(QString const& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 0777 : 0;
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

TEST_F(InstanceLock, TheLockFileIsNamedAfterTheKeysDigestInsideTheRuntimeFolder) {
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
        std::string const path = runner::lock_file_path(c.key);
        EXPECT_EQ(path, m_folder.path().toStdString() + "/" + c.digest + ".lock");
        runner claimant;
        ASSERT_TRUE(claimant.run(c.key));
        struct stat status {};
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u);
    }
}

// Without an absolute runtime folder the lock lies in the user's own cache: in a
// folder every user can write, such as /tmp, another user could take the lock's
// name first and so switch the guard off.
TEST_F(InstanceLock, WithoutAnAbsoluteRuntimeFolderTheLockIsInTheUsersCache) {
    struct folder_case {
        char const* name;
        char const* runtime_folder;  // nullptr: unset
        char const* cache_folder;    // nullptr: unset
        char const* home;            // nullptr: unset
        std::string expected_folder;
    };
    folder_case const cases[] = {
        {"an absolute runtime folder", "/run/user/7", "/cache", "/home/u", "/run/user/7"},
        {"runtime unset", nullptr, "/cache", "/home/u", "/cache/table_client"},
        {"runtime empty", "", "/cache", "/home/u", "/cache/table_client"},
        {"runtime relative", "run/user", "/cache", "/home/u", "/cache/table_client"},
        {"cache unset", nullptr, nullptr, "/home/u", "/home/u/.cache/table_client"},
        {"cache relative", "./run", "cache", "/home/u", "/home/u/.cache/table_client"},
        {"home relative", nullptr, nullptr, "home/u", users_home() + "/.cache/table_client"},
        {"home unset", nullptr, nullptr, nullptr, users_home() + "/.cache/table_client"},
    };
    std::string const digest = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        set_variable("XDG_RUNTIME_DIR", c.runtime_folder);
        set_variable("XDG_CACHE_HOME", c.cache_folder);
        set_variable("HOME", c.home);
        EXPECT_EQ(runner::lock_file_path("abc"), c.expected_folder + "/" + digest + ".lock");
    }
}

// The cache's folders that are missing are made open to the user alone; one that is
// there keeps its mode.
TEST_F(InstanceLock, TheMissingCacheFoldersAreMadePrivate) {
    qunsetenv("XDG_RUNTIME_DIR");
    QString const cache = m_folder.filePath("home/.cache");
    set_variable("HOME", QFile::encodeName(m_folder.filePath("home")).constData());
    ASSERT_EQ(::mkdir(QFile::encodeName(m_folder.filePath("home")).constData(), 0755), 0);
    qunsetenv("XDG_CACHE_HOME");

    runner first;
    ASSERT_TRUE(first.run("cached"));
    runner second;
    EXPECT_FALSE(second.run("cached"));
    EXPECT_EQ(runner::lock_file_path("cached").rfind(cache.toStdString() + "/table_client/", 0),
              0u);
    for (QString const& folder : {cache, cache + "/table_client"}) {
        SCOPED_TRACE(folder.toStdString());
        EXPECT_EQ(mode_of(folder), 0700u);
    }
    EXPECT_EQ(mode_of(m_folder.filePath("home")), 0755u);
}

TEST_F(InstanceLock, AnUnusableLockFileLetsTheClientRunAndFollowsNoLink) {
    std::string const path = runner::lock_file_path("linked");
    QString const elsewhere = m_folder.filePath("elsewhere");
    ASSERT_EQ(::symlink(elsewhere.toStdString().c_str(), path.c_str()), 0);
    runner claimant;
    EXPECT_TRUE(claimant.run("linked"));
    EXPECT_FALSE(QFile::exists(elsewhere));

    set_runtime_folder(m_folder.filePath("missing"));
    EXPECT_TRUE(claimant.run("anything"));
}

namespace {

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

// The runtime folder stands in for the shared temporary folder: sticky and open to
// everyone, as /tmp is.
class SharedLockFolder : public InstanceLock {
protected:
    void SetUp() override {
        InstanceLock::SetUp();
        ASSERT_EQ(::chmod(QFile::encodeName(m_folder.path()).constData(), 01777), 0);
    }

    std::string lock_path() const { return runner::lock_file_path(m_key); }
    std::string m_key = "hostile";
};

}  // namespace

// A lock file that is not the user's own is neither used nor followed: the client
// runs without the guard and says so on standard error, whether the log is on or not.
TEST_F(SharedLockFolder, ALockFileNotTheUsersOwnIsToldAndTheClientRuns) {
    struct hostile_case {
        char const* name;
        void (*arrange)(std::string const& path, QString const& folder);
        char const* told;  // the line's start, before the path
        char const* reason;
    };
    hostile_case const cases[] = {
        {"a symbolic link",
         [](std::string const& path, QString const& folder) {
             QByteArray const target = QFile::encodeName(folder + "/elsewhere");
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
             QByteArray const other = QFile::encodeName(folder + "/other");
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
        c.arrange(lock_path(), m_folder.path());
        runner claimant;
        told_run const told = run_telling(claimant, m_key);
        EXPECT_TRUE(told.is_running);
        EXPECT_EQ(told.errors, std::string(c.told) + " the single-instance lock '" + lock_path() +
                                   "': " + c.reason + "; running without it\n");
        EXPECT_FALSE(QFile::exists(m_folder.filePath("elsewhere")));
    }
    struct stat other {};
    ASSERT_EQ(::stat(QFile::encodeName(m_folder.filePath("other")).constData(), &other), 0);
    EXPECT_EQ(other.st_mode & 0777, 0644u) << "the other file keeps its mode";
}

// Another user's file in the lock's place, held locked: the client is not kept out.
// Only root can give a file to another user.
TEST_F(SharedLockFolder, AnotherUsersLockFileHeldLockedKeepsNoClientOut) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to make a file of another user";
    }
    constexpr uid_t nobody = 65534;
    int const held = ::open(lock_path().c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0666);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::fchmod(held, 0666), 0);
    ASSERT_EQ(::fchown(held, nobody, nobody), 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    runner claimant;
    told_run const told = run_telling(claimant, m_key);
    ::close(held);

    EXPECT_TRUE(told.is_running);
    EXPECT_EQ(told.errors, "Cannot use the single-instance lock '" + lock_path() +
                               "': owned by user 65534; running without it\n");
}

// The user's own lock file, open to group and others: made private, then used.
TEST_F(SharedLockFolder, TheUsersOwnOpenLockFileIsMadePrivateAndUsed) {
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
    set_runtime_folder(m_folder.filePath("line\nbreak"));
    runner claimant;
    told_run const told = run_telling(claimant, "anything");
    EXPECT_TRUE(told.is_running);
    EXPECT_EQ(
        told.errors,
        "Cannot open the single-instance lock '" + m_folder.path().toStdString() +
            "/line\\nbreak/ee0874170b7f6f32b8c2ac9573c428d35b575270a66b757c2c0185d2bd09718d.lock'"
            ": No such file or directory; running without it\n");
}

// A restarted client must not inherit the lock: its own claim would then fail.
TEST_F(InstanceLock, TheLockIsClosedOnExecAndReleasedWhenFinished) {
    runner claimant;
    ASSERT_TRUE(claimant.run("inherited"));
    std::string const path = runner::lock_file_path("inherited");
    auto const descriptors = descriptors_on(path);
    ASSERT_EQ(descriptors.size(), 1u);
    EXPECT_TRUE(::fcntl(descriptors[0], F_GETFD) & FD_CLOEXEC);
    claimant.set_instance_finished();
    EXPECT_TRUE(descriptors_on(path).empty());
}
