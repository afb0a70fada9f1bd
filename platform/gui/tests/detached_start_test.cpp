#include <gui/manager.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

using frontend::gui::manager;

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
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        qunsetenv("TABLE_CLIENT_DETACHED_LOG");
    }
    void TearDown() override { qunsetenv("TABLE_CLIENT_DETACHED_LOG"); }

    QTemporaryDir m_folder;
};

}  // namespace

TEST_F(DetachedStart, WithTheLogVariableOnlyALineIsWritten) {
    QString const log = m_folder.filePath("detached.log");
    qputenv("TABLE_CLIENT_DETACHED_LOG", QFile::encodeName(log));
    manager::start_detached(QDir(m_folder.path()), "--reopen_number=4");
    manager::start_detached(QDir(m_folder.path()), "");
    EXPECT_EQ(read_text(log), m_folder.path() + "\t--reopen_number=4\n" + m_folder.path() + "\t\n");
}

// The folder's own copy of the program runs (after an update it is the new one),
// in that folder, in a session of its own, with the argument text split.
TEST_F(DetachedStart, RunsTheFoldersCopyOfTheProgramInItsOwnSession) {
    QString const program =
        m_folder.filePath(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    QString const report = m_folder.filePath("report.txt");
    write_text(program,
               "#!/bin/sh\n"
               "{ pwd; for a in \"$@\"; do echo \"arg:$a\"; done;\n"
               "  test \"$(cut -d' ' -f6 /proc/$$/stat)\" = $$ && echo leader; } > \"" +
                   QFile::encodeName(report) +
                   ".part\"\n"
                   "mv \"" +
                   QFile::encodeName(report) + ".part\" \"" + QFile::encodeName(report) + "\"\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    manager::start_detached(QDir(m_folder.path()), "--reopen_number=3 \"two words\"");

    EXPECT_EQ(wait_for_text(report, "\n"),
              m_folder.path() + "\narg:--reopen_number=3\narg:two words\nleader\n");
    auto const starts = manager::detached_starts();
    ASSERT_FALSE(starts.empty());
    EXPECT_EQ(starts.back().folder, m_folder.path());
    EXPECT_EQ(starts.back().arguments, "--reopen_number=3 \"two words\"");
}

// Without a copy in the folder the program that is running starts again; here
// that is this test program, asked to list nothing into a report file.
TEST_F(DetachedStart, WithoutACopyInTheFolderThisProgramStartsAgain) {
    QString const report = m_folder.filePath("again.json");
    manager::start_detached(QDir(m_folder.path()),
                            "--gtest_filter=None.None --gtest_output=json:" + report);
    EXPECT_TRUE(wait_for_text(report, "\"tests\"").contains("\"tests\""));
}
