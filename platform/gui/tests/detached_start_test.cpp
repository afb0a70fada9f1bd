#include <gui/manager.h>
#include <gui/prepared_start.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>
#include <tuple>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

using frontend::gui::launch_outcome;
using frontend::gui::manager;
using frontend::gui::prepared_start;
using frontend::gui::start_fault;
using frontend::gui::start_program;

namespace frontend::gui {

void PrintTo(launch_outcome outcome, std::ostream* out) {
    char const* const names[] = {"running", "failed", "unknown"};
    *out << names[static_cast<int>(outcome)];
}

}  // namespace frontend::gui

namespace {

QString read_text(QString const& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

std::string bytes(QString const& path) {
    return QFile::encodeName(path).toStdString();
}

// The pipe "report" in a folder, open for reading before anything starts: the started
// program is no child of ours, so the end of what it writes there is the sign that it
// ran. A start that never comes is caught by the test's time-out.
class report_pipe {
public:
    explicit report_pipe(std::string const& folder) {
        std::string const path = folder + "/report";
        if (::mkfifo(path.c_str(), 0600) == 0) {
            m_descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        }
    }
    report_pipe(report_pipe const&) = delete;
    report_pipe& operator=(report_pipe const&) = delete;
    ~report_pipe() {
        if (m_descriptor >= 0) {
            ::close(m_descriptor);
        }
    }

    bool is_open() const { return m_descriptor >= 0; }

    // Whether a writer has opened the pipe by now, without waiting.
    bool has_writer_come() const {
        pollfd entry{m_descriptor, POLLIN, 0};
        return ::poll(&entry, 1, 0) > 0;
    }

    // Waits for a writer, then reads until the last writer has closed the pipe. Until
    // a first writer opens it, the pipe reports neither data nor its end.
    std::string read_to_end() const {
        std::string text;
        pollfd entry{m_descriptor, POLLIN, 0};
        while (m_descriptor >= 0) {
            if (::poll(&entry, 1, -1) < 0 && errno != EINTR) {
                break;
            }
            char buffer[4096];
            ssize_t const length = ::read(m_descriptor, buffer, sizeof buffer);
            if (length > 0) {
                text.append(buffer, static_cast<std::size_t>(length));
            } else if (length == 0 || (errno != EAGAIN && errno != EINTR)) {
                break;
            }
        }
        return text;
    }

private:
    int m_descriptor = -1;
};

class DetachedStart : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }
    void TearDown() override {
        // Qt cannot name every file a test makes (a name that is no UTF-8).
        std::error_code ignored;
        std::filesystem::remove_all(folder(), ignored);
        manager::set_start_recorder(-1);
        manager::set_start_fault(start_fault::none);
        manager::set_start_answer_bound(frontend::gui::start_answer_bound);
        qunsetenv("TABLE_CLIENT_DETACHED_LOG");
    }

    // The test's folder as the file system's bytes.
    std::string folder() const { return bytes(m_folder.path()); }

    // A stand-in for the client in `folder`, under this program's name: it writes
    // its folder, arguments, whether it leads its session and its blocked signals to
    // the folder's report pipe.
    void put_program(std::string const& folder) {
        std::string const program = folder + "/" + program_name();
        ASSERT_TRUE(std::filesystem::copy_file(DETACHED_START_PROBE, program));
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    }
    void put_program() { put_program(folder()); }

    static std::string program_name() {
        return bytes(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    }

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
    report_pipe const report(folder());
    ASSERT_TRUE(report.is_open());
    manager::start_detached(folder(), "--reopen_number=4", start_program::folder_copy);
    prepared_start(folder(), "", start_program::started).launch();
    ::close(descriptor);
    EXPECT_EQ(read_text(log), m_folder.path() + "\t--reopen_number=4\n" + m_folder.path() + "\t\n");
    EXPECT_FALSE(report.has_writer_come());
}

// The folder's own copy of the program runs when asked for (after an update it is
// the new one), in that folder, in a session of its own, with the argument text
// split. What a user's environment holds changes nothing.
TEST_F(DetachedStart, RunsTheFoldersCopyOfTheProgramInItsOwnSession) {
    put_program();
    report_pipe const report(folder());
    ASSERT_TRUE(report.is_open());
    qputenv("TABLE_CLIENT_DETACHED_LOG", QFile::encodeName(m_folder.filePath("detached.log")));

    frontend::gui::start_result const started = manager::start_detached(
        folder(), "--reopen_number=3 \"two words\"", start_program::folder_copy);

    EXPECT_EQ(started.error, 0);
    EXPECT_EQ(started.program, folder() + "/" + program_name());
    EXPECT_EQ(report.read_to_end(),
              folder() + "\narg:--reopen_number=3\narg:two words\nleader\nblocked:\n");
    EXPECT_FALSE(QFile::exists(m_folder.filePath("detached.log")));
    auto const starts = manager::detached_starts();
    ASSERT_FALSE(starts.empty());
    EXPECT_EQ(starts.back().folder, folder());
    EXPECT_EQ(starts.back().arguments, "--reopen_number=3 \"two words\"");
}

// A folder whose name is no UTF-8 (as older systems and archives make them) is
// entered by its bytes.
TEST_F(DetachedStart, AFolderWhoseNameIsNoUtf8IsEntered) {
    std::string const latin = folder() + "/lat\xe9n";
    ASSERT_EQ(::mkdir(latin.c_str(), 0755), 0);
    put_program(latin);
    report_pipe const report(latin);
    ASSERT_TRUE(report.is_open());

    frontend::gui::start_result const started =
        manager::start_detached(latin, "--reopen_number=1", start_program::folder_copy);

    ASSERT_EQ(started.error, 0);
    EXPECT_EQ(report.read_to_end(), latin + "\narg:--reopen_number=1\nleader\nblocked:\n");
    EXPECT_EQ(manager::detached_starts().back().folder, latin);
}

namespace {

prepared_start const* start_from_handler = nullptr;
int error_in_handler = -1;

void launch_prepared_start(int) {
    error_in_handler = start_from_handler->launch().error;
}

}  // namespace

// A signal handler has its own signal blocked; the client it starts must not
// inherit that. Its start is not listed.
TEST_F(DetachedStart, AStartFromASignalHandlerBlocksNoSignal) {
    put_program();
    report_pipe const report(folder());
    ASSERT_TRUE(report.is_open());
    prepared_start const start(folder(), "--reopen_number=1", start_program::folder_copy);
    start_from_handler = &start;
    std::size_t const listed = manager::detached_starts().size();
    struct sigaction action {};
    struct sigaction saved {};
    action.sa_handler = launch_prepared_start;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &saved), 0);

    ::raise(SIGUSR1);
    ::sigaction(SIGUSR1, &saved, nullptr);

    EXPECT_EQ(error_in_handler, 0);
    EXPECT_EQ(report.read_to_end(), folder() + "\narg:--reopen_number=1\nleader\nblocked:\n");
    EXPECT_EQ(manager::detached_starts().size(), listed);
}

// The program that is running starts again: when asked for, whatever the folder
// holds under its name (a crash restart, in a folder others may write to), and when
// the folder has no copy of its own. Here that is this test program, asked to list
// nothing into the report pipe.
TEST_F(DetachedStart, TheStartedProgramStartsAgainWhenAskedForOrWithoutACopy) {
    struct program_case {
        char const* name;
        bool has_copy;
        start_program program;
    };
    program_case const cases[] = {
        {"asked for, beside a copy", true, start_program::started},
        {"no copy in the folder", false, start_program::folder_copy},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir const place;
        std::string const here = bytes(place.path());
        if (c.has_copy) {
            put_program(here);
        }
        report_pipe const report(here);
        ASSERT_TRUE(report.is_open());

        frontend::gui::start_result const started = manager::start_detached(
            here, "--gtest_filter=None.None --gtest_output=json:" + place.filePath("report"),
            c.program);

        EXPECT_EQ(started.error, 0);
        EXPECT_EQ(QString::fromStdString(started.program),
                  QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
        EXPECT_NE(report.read_to_end().find("\"tests\""), std::string::npos);
    }
}

// A start that fails tells why, at once: the folder cannot be entered, or the
// program there cannot run. Nothing starts.
TEST_F(DetachedStart, AFolderThatIsGoneIsTold) {
    std::string const gone = folder() + "/gone";
    EXPECT_EQ(prepared_start(gone, "", start_program::started).launch().error, ENOENT);
    EXPECT_EQ(manager::start_detached(gone, "", start_program::folder_copy).error, ENOENT);
}

// The client after an update runs from the install folder: when the program there
// has lost its execute bits (root too may not run a file without any) or is a
// folder, the restart tells EACCES and names it.
TEST_F(DetachedStart, AProgramThatCannotRunIsTold) {
    for (char const* how : {"not-executable", "folder"}) {
        SCOPED_TRACE(how);
        QDir(m_folder.path()).mkdir(how);
        QString const program =
            QDir(m_folder.filePath(how)).canonicalPath() + "/gui_restart_probe";
        ASSERT_TRUE(QFile::copy(RESTART_PROBE, program));
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcess probe;
        probe.start(program, {how});
        ASSERT_TRUE(probe.waitForFinished(-1));
        EXPECT_EQ(probe.exitCode(), 0);
        EXPECT_EQ(QString::fromLocal8Bit(probe.readAllStandardOutput()),
                  QString::number(EACCES) + '\t' + program + '\n');
    }
}

// A process of the start that is killed before the exec (the out-of-memory killer,
// a kill) leaves no client running, and neither does one stuck before it (a folder
// on a file system that no longer answers): the start says how it ended, or that
// no answer came within the bound, and never that the client runs. Nothing starts.
TEST_F(DetachedStart, AStartThatDiesOrHangsBeforeItsExecIsNotRunning) {
    struct fault_case {
        char const* name;
        start_fault fault;
        std::chrono::milliseconds answer_bound;
        launch_outcome outcome;
        int signal;
    };
    fault_case const cases[] = {
        {"the intermediate child killed", start_fault::intermediate_killed,
         frontend::gui::start_answer_bound, launch_outcome::failed, SIGKILL},
        {"the client's process killed", start_fault::grandchild_killed,
         frontend::gui::start_answer_bound, launch_outcome::failed, SIGKILL},
        {"the intermediate child hangs", start_fault::intermediate_hangs,
         std::chrono::milliseconds(200), launch_outcome::unknown, 0},
        {"the client's process hangs", start_fault::grandchild_hangs,
         std::chrono::milliseconds(200), launch_outcome::unknown, 0},
    };
    put_program();
    report_pipe const report(folder());
    ASSERT_TRUE(report.is_open());
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        manager::set_start_fault(c.fault);
        manager::set_start_answer_bound(c.answer_bound);

        frontend::gui::start_result const started =
            manager::start_detached(folder(), "", start_program::folder_copy);
        frontend::gui::launch_result const launched =
            prepared_start(folder(), "", start_program::started).launch();

        for (auto const& [outcome, error, signal] :
             {std::tuple(started.outcome, started.error, started.signal),
              std::tuple(launched.outcome, launched.error, launched.signal)}) {
            EXPECT_EQ(outcome, c.outcome);
            EXPECT_EQ(error, 0);
            EXPECT_EQ(signal, c.signal);
        }
        EXPECT_FALSE(report.has_writer_come());
    }
}
