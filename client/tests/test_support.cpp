/*
 * Gives the client's tests files to read and write, captures of the log and of std::cerr, and
 * forked children to run code or the client program in. Both ways to start a child go through
 * prepare_child, which sends its output to .stdout and .stderr in its folder, and end in collect,
 * which reaps the child and reads those two files back. A later child in the same folder truncates
 * them, so children that share a folder have to run one after the other. The log helpers replace
 * the logger of the whole process and do not restore an earlier one.
 */
#include "test_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <globals/logger.h>
#include <gui/manager.h>

namespace client_test {
namespace {

// With the 1000 attempts below, a polling loop sleeps for at least 10 seconds in all before it
// gives up.
constexpr auto poll_interval = std::chrono::milliseconds(10);
constexpr int poll_attempts = 1000;

void redirect(char const* path, int descriptor, int flags) {
    // O_CLOEXEC stays with `opened` alone: the copy that dup2 makes is inherited by a program the
    // child executes.
    int const opened = ::open(path, flags | O_CLOEXEC, 0600);
    if (opened >= 0) {
        ::dup2(opened, descriptor);
        ::close(opened);
    }
}

// In the child, between fork and the test body or exec.
void prepare_child(QString const& folder, std::map<std::string, std::string> const& environment,
                   int input) {
    // The 1 lets a given value replace an inherited one; variables not named here keep the
    // parent's value.
    for (auto const& [name, value] : environment) {
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    std::string const place = QFile::encodeName(folder).toStdString();
    // _exit, not exit: the child must not run the parent's exit handlers or flush its copied
    // stream buffers.
    if (::chdir(place.c_str()) != 0) {
        ::_exit(97);
    }
    if (input >= 0) {
        ::dup2(input, STDIN_FILENO);
    } else {
        redirect("/dev/null", STDIN_FILENO, O_RDONLY);
    }
    redirect((place + "/.stdout").c_str(), STDOUT_FILENO, O_WRONLY | O_CREAT | O_TRUNC);
    redirect((place + "/.stderr").c_str(), STDERR_FILENO, O_WRONLY | O_CREAT | O_TRUNC);
}

// Polls with WNOHANG, so a child that hangs cannot block the test run, and reads the output files
// after the child is reaped, when it can write no more.
child_end collect(pid_t child, QString const& folder) {
    child_end end;
    int status = 0;
    for (int attempt = 0; attempt < poll_attempts; ++attempt) {
        pid_t const result = ::waitpid(child, &status, WNOHANG);
        if (result == child) {
            // Exit code 3 gives 3, an end by signal 9 gives -9, so one number tells both kinds
            // apart.
            end.code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
            end.output = read_text(folder + "/.stdout").toStdString();
            end.errors = read_text(folder + "/.stderr").toStdString();
            return end;
        }
        std::this_thread::sleep_for(poll_interval);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    ADD_FAILURE() << "the child process did not end";
    // Looks like any other end by SIGKILL, with output and errors left empty; the failure added
    // above tells the difference.
    end.code = -SIGKILL;
    return end;
}

// Whether `pid` holds a flock, as the kernel lists it: "1: FLOCK ADVISORY WRITE <pid> ...".
bool holds_flock(pid_t pid) {
    QStringList const lines = read_text("/proc/locks").split('\n');
    for (QString const& line : lines) {
        // simplified() folds the padding between columns, so the type stands at index 1 and the
        // process at index 4. The empty last line yields one field and fails the size check.
        QStringList const fields = line.simplified().split(' ');
        if (fields.size() > 4 && fields[1] == "FLOCK" && fields[4] == QString::number(pid)) {
            return true;
        }
    }
    return false;
}

}  // namespace

// An unreadable file and an empty one both give an empty string. Bytes that are no UTF-8 are
// replaced while decoding, so such content needs read_bytes.
QString read_text(QString const& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void write_text(QString const& path, QByteArray const& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed ASSERT leaves this function only: the test is marked as failed, but the caller
    // carries on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(text);
}

std::string path_bytes(QString const& path) {
    return QFile::encodeName(path).toStdString();
}

std::string read_bytes(std::string const& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void write_bytes(std::string const& path, std::string const& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream file(path, std::ios::binary);
    // Flushed before the check, so an error that shows up when the buffer is written out is seen
    // too.
    file << text << std::flush;
    ASSERT_TRUE(file.good()) << path;
}

log_capture::log_capture(std::string const& pattern, bool is_logging) {
    // The sink keeps a reference to m_text and writes straight into it.
    auto const sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(m_text);
    sink->set_pattern(pattern);
    globals::setup_logger({sink});
    globals::logging_enabled = is_logging;
}

log_capture::~log_capture() {
    globals::logging_enabled = false;
    // Takes the sink out of the logger before m_text, which it writes to, is destroyed.
    globals::setup_logger({});
}

// Needs m_text declared before m_previous, so that its buffer exists when std::cerr is pointed at
// it.
error_capture::error_capture() : m_previous(std::cerr.rdbuf(m_text.rdbuf())) {}

error_capture::~error_capture() {
    // Has to happen while m_text still lives, or std::cerr would keep a dangling buffer.
    std::cerr.rdbuf(m_previous);
}

test_folder::test_folder() {
    EXPECT_TRUE(m_folder.isValid());
}

std::map<std::string, std::string> test_folder::client_environment(
    std::string const& package_id) const {
    return {{"XDG_RUNTIME_DIR", path().toStdString()},
            {"TABLE_CLIENT_PARTNER_ID", "test-partner"},
            {"TABLE_CLIENT_PACKAGE_ID", package_id}};
}

void record_starts_in(QString const& path) {
    // The descriptor stays open, as the recorder goes on using it; O_APPEND puts each start's line
    // after those already there.
    int const descriptor = ::open(QFile::encodeName(path).constData(),
                                  O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    ASSERT_GE(descriptor, 0) << path.toStdString();
    frontend::gui::manager::set_start_recorder(descriptor);
}

void log_to_standard_error() {
    auto const sink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
    sink->set_pattern("%l %v");
    globals::setup_logger({sink});
    globals::logging_enabled = true;
}

std::string start_fault_case::told(std::string const& program) const {
    // For "/a/b" the first case gives "Cannot start the client '/a/b': ended by signal 9".
    return before_program + program + after_program;
}

void start_fault_case::arrange() const {
    frontend::gui::manager::set_start_fault(fault);
    frontend::gui::manager::set_start_answer_bound(answer_bound);
}

std::vector<start_fault_case> const& start_fault_cases() {
    using frontend::gui::start_fault;
    constexpr auto killed_bound = frontend::gui::start_answer_bound;
    // Short, as a hanging case has to wait it out; the "100 ms" in the texts below must change
    // with it.
    constexpr auto hung_bound = std::chrono::milliseconds(100);
    static std::vector<start_fault_case> const cases = {
        {"the intermediate child killed", start_fault::intermediate_killed, killed_bound,
         "Cannot start the client '", "': ended by signal 9"},
        {"the client's process killed", start_fault::grandchild_killed, killed_bound,
         "Cannot start the client '", "': ended by signal 9"},
        {"the intermediate child hangs", start_fault::intermediate_hangs, hung_bound,
         "Cannot tell whether the client '", "' started: no answer within 100 ms"},
        {"the client's process hangs", start_fault::grandchild_hangs, hung_bound,
         "Cannot tell whether the client '", "' started: no answer within 100 ms"},
    };
    return cases;
}

QString program_name() {
    return QFileInfo(QFile::symLinkTarget("/proc/self/exe")).fileName();
}

// The child works on a copy of the test's memory: what `body` changes there is lost, and results
// come back through files, output and the exit code.
child_end run_in_child(QString const& folder, std::map<std::string, std::string> const& environment,
                       std::function<void()> const& body) {
    pid_t const child = ::fork();
    if (child == 0) {
        prepare_child(folder, environment, -1);
        // An exception that left this function would let the child run on through the test runner
        // as a second copy of it.
        try {
            body();
        } catch (...) {
            ::_exit(98);
        }
        // _exit flushes no C streams, so this has to. It also skips the destructors of the test's
        // copied objects, which would delete folders the parent still uses.
        std::fflush(nullptr);
        ::_exit(0);
    }
    return collect(child, folder);
}

client_process::client_process(QString const& folder, std::vector<std::string> const& arguments,
                               std::map<std::string, std::string> const& environment)
    : m_folder(folder) {
    std::vector<char*> argv;
    std::string program = TABLE_CLIENT_PROGRAM;
    argv.push_back(program.data());
    // execv takes pointers to writable characters, hence a copy; it is complete before any pointer
    // into it is taken.
    std::vector<std::string> texts(arguments);
    for (auto& text : texts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);

    int ends[2];
    // Without O_CLOEXEC the client would inherit the writing end of its own standard input and
    // never see it close.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipe";
        return;
    }
    m_pid = ::fork();
    if (m_pid == 0) {
        prepare_child(folder, environment, ends[0]);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(ends[0]);
    m_input = ends[1];
}

client_process::~client_process() {
    close_input();
    // After wait() m_pid is -1, so a process already reaped, whose number may be in use again,
    // gets no signal.
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
}

bool client_process::wait_until_holding_lock() const {
    for (int attempt = 0; attempt < poll_attempts; ++attempt) {
        if (holds_flock(m_pid)) {
            return true;
        }
        std::this_thread::sleep_for(poll_interval);
    }
    return false;
}

void client_process::close_input() {
    if (m_input >= 0) {
        ::close(m_input);
        // Makes a second call do nothing, such as the destructor's after a test has closed the
        // input.
        m_input = -1;
    }
}

child_end client_process::wait() {
    child_end const end = collect(m_pid, m_folder);
    m_pid = -1;
    return end;
}

}  // namespace client_test
