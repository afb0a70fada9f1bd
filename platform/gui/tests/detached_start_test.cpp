#include <gui/manager.h>
#include <gui/prepared_start.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

using frontend::gui::manager;
using frontend::gui::prepared_start;

namespace {

QString read_text(QString const& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void write_text(QString const& path, QByteArray const& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// The detached process is no child of ours: wait for what it leaves in a file.
QString wait_for_text(QString const& path, QString const& expected) {
    QString text = read_text(path);
    for (int attempt = 0; attempt < 500 && !text.contains(expected); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        text = read_text(path);
    }
    return text;
}

class DetachedStart : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }
    void TearDown() override {
        manager::set_start_recorder(-1);
        qunsetenv("TABLE_CLIENT_DETACHED_LOG");
    }

    // A stand-in for the client in the folder, under this program's name: it
    // writes its folder, arguments, whether it leads its session and its blocked
    // signals to "report.txt".
    void put_program() {
        QString const program =
            m_folder.filePath(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        QByteArray const report = QFile::encodeName(m_folder.filePath("report.txt"));
        write_text(program,
                   "#!/bin/sh\n"
                   "{ pwd; for a in \"$@\"; do echo \"arg:$a\"; done;\n"
                   "  test \"$(cut -d' ' -f6 /proc/$$/stat)\" = $$ && echo leader;\n"
                   "  grep SigBlk /proc/$$/status; } > \"" +
                       report + ".part\"\nmv \"" + report + ".part\" \"" + report + "\"\n");
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString report() { return wait_for_text(m_folder.filePath("report.txt"), "SigBlk"); }

    QTemporaryDir m_folder;
};

}  // namespace

TEST_F(DetachedStart, WithARecorderOnlyALineIsWritten) {
    QString const log = m_folder.filePath("detached.log");
    int const descriptor =
        ::open(QFile::encodeName(log).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    ASSERT_GE(descriptor, 0);
    manager::set_start_recorder(descriptor);
    put_program();
    manager::start_detached(QDir(m_folder.path()), "--reopen_number=4");
    prepared_start(QDir(m_folder.path()), "").launch();
    ::close(descriptor);
    EXPECT_EQ(read_text(log), m_folder.path() + "\t--reopen_number=4\n" + m_folder.path() + "\t\n");
    EXPECT_FALSE(QFile::exists(m_folder.filePath("report.txt")));
}

// The folder's own copy of the program runs (after an update it is the new one),
// in that folder, in a session of its own, with the argument text split. What a
// user's environment holds changes nothing.
TEST_F(DetachedStart, RunsTheFoldersCopyOfTheProgramInItsOwnSession) {
    put_program();
    qputenv("TABLE_CLIENT_DETACHED_LOG", QFile::encodeName(m_folder.filePath("detached.log")));

    manager::start_detached(QDir(m_folder.path()), "--reopen_number=3 \"two words\"");

    EXPECT_EQ(report(), m_folder.path() +
                            "\narg:--reopen_number=3\narg:two words\nleader\n"
                            "SigBlk:\t0000000000000000\n");
    EXPECT_FALSE(QFile::exists(m_folder.filePath("detached.log")));
    auto const starts = manager::detached_starts();
    ASSERT_FALSE(starts.empty());
    EXPECT_EQ(starts.back().folder, m_folder.path());
    EXPECT_EQ(starts.back().arguments, "--reopen_number=3 \"two words\"");
}

namespace {

prepared_start const* start_from_handler = nullptr;

void launch_prepared_start(int) {
    start_from_handler->launch();
}

}  // namespace

// A signal handler has its own signal blocked; the client it starts must not
// inherit that. Its start is not listed.
TEST_F(DetachedStart, AStartFromASignalHandlerBlocksNoSignal) {
    put_program();
    prepared_start const start(QDir(m_folder.path()), "--reopen_number=1");
    start_from_handler = &start;
    std::size_t const listed = manager::detached_starts().size();
    struct sigaction action {};
    struct sigaction saved {};
    action.sa_handler = launch_prepared_start;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &saved), 0);

    ::raise(SIGUSR1);
    ::sigaction(SIGUSR1, &saved, nullptr);

    EXPECT_EQ(report(),
              m_folder.path() + "\narg:--reopen_number=1\nleader\nSigBlk:\t0000000000000000\n");
    EXPECT_EQ(manager::detached_starts().size(), listed);
}

// Without a copy in the folder the program that is running starts again; here
// that is this test program, asked to list nothing into a report file.
TEST_F(DetachedStart, WithoutACopyInTheFolderThisProgramStartsAgain) {
    QString const report = m_folder.filePath("again.json");
    manager::start_detached(QDir(m_folder.path()),
                            "--gtest_filter=None.None --gtest_output=json:" + report);
    EXPECT_TRUE(wait_for_text(report, "\"tests\"").contains("\"tests\""));
}
