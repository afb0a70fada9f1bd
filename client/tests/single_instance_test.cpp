#include <string>

#include <gtest/gtest.h>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <utilities/runner.h>

#include "command_line.h"
#include "test_support.h"

using client_test::client_process;
using client_test::read_text;

namespace {

// Every client this program starts, and every claim it makes itself, keeps its cache
// lock in a cache of this test process's own: tests that run at once with the same
// key, here or in another checkout, never refuse each other, and no lock reaches the
// user's own cache.
class private_cache : public testing::Environment {
public:
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_folder.path()));
    }

private:
    QTemporaryDir m_folder;
};

[[maybe_unused]] testing::Environment* const cache_environment =
    testing::AddGlobalTestEnvironment(new private_cache);

QString last_log_line(QString const& folder) {
    QDir const log(folder + "/log");
    QStringList const files = log.entryList(QDir::Files);
    if (files.size() != 1) {
        return QString();
    }
    QStringList const lines = read_text(log.filePath(files[0])).split('\n', Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last();
}

}  // namespace

// Real processes of the built program: one holds the key, later ones with the
// same partner and package are refused, one with another package runs beside it.
TEST(SingleInstance, ASecondClientWithTheSameIdsIsRefused) {
    client_test::test_folder folder;
    auto const environment = folder.client_environment("package-1");
    QDir(folder.path()).mkpath("first");
    client_process first(folder.file("first"), {"--log"}, environment);
    ASSERT_TRUE(first.wait_until_holding_lock());

    // A refused client with "--update" installs nothing.
    client_test::write_text(folder.file("second/extracted_updates/marker"), "update");
    for (auto const& arguments :
         {std::vector<std::string>{}, std::vector<std::string>{"--update"}}) {
        SCOPED_TRACE(arguments.empty() ? "plain" : "update");
        client_process second(folder.file("second"), arguments, environment);
        second.close_input();
        client_test::child_end const end = second.wait();
        EXPECT_EQ(end.code, 1);
        EXPECT_EQ(end.output, "Your program is already running!!!\n");
    }
    EXPECT_EQ(read_text(folder.file("second/extracted_updates/marker")), "update");
    EXPECT_FALSE(QFile::exists(folder.file("marker")));

    client_process other(folder.path(), {}, folder.client_environment("package-2"));
    other.close_input();
    EXPECT_EQ(other.wait().code, 0);

    first.close_input();
    EXPECT_EQ(first.wait().code, 0);
    EXPECT_TRUE(last_log_line(folder.file("first")).endsWith("[info] Exit 0"));
}

TEST(SingleInstance, ThePasswordLeavesTheCommandLineAndTheLog) {
    client_test::test_folder folder;
    client_process client(folder.path(),
                          {"--development", "--username", "ann", "--password", "s3cret-pw"},
                          folder.client_environment("password"));
    ASSERT_TRUE(client.wait_until_holding_lock());
    QFile file("/proc/" + QString::number(client.pid()) + "/cmdline");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray const command_line = file.readAll().replace('\0', ' ');
    EXPECT_TRUE(command_line.contains("--password *********")) << command_line.toStdString();
    EXPECT_FALSE(command_line.contains("s3cret"));

    client.close_input();
    EXPECT_EQ(client.wait().code, 0);
    QString const log_folder = folder.file("log");
    for (QString const& name : QDir(log_folder).entryList(QDir::Files)) {
        EXPECT_FALSE(read_text(log_folder + "/" + name).contains("s3cret"));
    }
}

TEST(SingleInstance, QtsParserEndsTheClientOnAnUnknownOption) {
    client_test::test_folder folder;
    client_process client(folder.path(), {"--bogus"}, folder.client_environment("bogus"));
    client_test::child_end const end = client.wait();
    EXPECT_EQ(end.code, 1);
    EXPECT_NE(end.errors.find("Unknown option 'bogus'"), std::string::npos) << end.errors;
}

// A lock file that cannot be used (a folder stands in its place) keeps no client
// out, and the client says so on standard error even with its log off.
TEST(SingleInstance, AnUnusableLockIsToldOnStandardErrorAndTheClientRuns) {
    client_test::test_folder folder;
    auto const environment = folder.client_environment("unusable");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder.path()));
    std::string const lock = frontend::utilities::runner::lock_file_paths(
                                 client::instance_key("test-partner", "unusable"))
                                 .front();
    qunsetenv("XDG_RUNTIME_DIR");
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(lock.c_str())));

    client_process client(folder.path(), {}, environment);
    client.close_input();
    client_test::child_end const end = client.wait();

    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(end.errors, "Cannot open the single-instance lock '" + lock +
                              "': Is a directory; running without it\n");
}

// A client started without a runtime folder (a cron job, an ssh shell) holds the key
// also for one started in a desktop session of the same user.
TEST(SingleInstance, ClientsWithAndWithoutARuntimeFolderAreOneInstance) {
    client_test::test_folder folder;
    auto environment = folder.client_environment("sessions");
    environment["XDG_CACHE_HOME"] = folder.file("cache").toStdString();
    environment["XDG_RUNTIME_DIR"] = "";  // not absolute: as if unset
    client_process from_cron(folder.path(), {}, environment);
    ASSERT_TRUE(from_cron.wait_until_holding_lock());

    environment["XDG_RUNTIME_DIR"] = folder.path().toStdString();
    client_process in_session(folder.path(), {}, environment);
    in_session.close_input();
    client_test::child_end const end = in_session.wait();
    EXPECT_EQ(end.code, 1);
    EXPECT_EQ(end.output, "Your program is already running!!!\n");

    from_cron.close_input();
    EXPECT_EQ(from_cron.wait().code, 0);
}
