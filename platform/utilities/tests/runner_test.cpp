#include <utilities/runner.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using frontend::utilities::runner;

namespace {

// Every test claims its keys below a private runtime folder, never the one a
// developer's running client uses.
class InstanceLock : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        set_runtime_folder(m_folder.path());
    }
    void TearDown() override { qunsetenv("XDG_RUNTIME_DIR"); }

    static void set_runtime_folder(QString const& folder) {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
    }

    QTemporaryDir m_folder;
};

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

TEST_F(InstanceLock, WithoutARuntimeFolderTheLockLivesInTmp) {
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(runner::lock_file_path("abc"),
              "/tmp/ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad.lock");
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
