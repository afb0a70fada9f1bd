#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <QString>
#include <QTemporaryDir>

#include <gui/manager.h>

namespace client_test {

QString read_text(QString const& path);
void write_text(QString const& path, QByteArray const& text);
// A path as the file system's bytes.
std::string path_bytes(QString const& path);
// A file's bytes by the path's bytes, for names that are no UTF-8; empty when it
// cannot be read.
std::string read_bytes(std::string const& path);
void write_bytes(std::string const& path, std::string const& text);

// Points the shared logger at a string for the life of the object, with logging
// switched on or off; then leaves a logger without sinks and logging off.
class log_capture {
public:
    log_capture(std::string const& pattern, bool is_logging);
    ~log_capture();
    log_capture(log_capture const&) = delete;
    log_capture& operator=(log_capture const&) = delete;

    std::string text() const { return m_text.str(); }

private:
    std::ostringstream m_text;
};

// Points std::cerr at a string for the life of the object.
class error_capture {
public:
    error_capture();
    ~error_capture();
    error_capture(error_capture const&) = delete;
    error_capture& operator=(error_capture const&) = delete;

    std::string text() const { return m_text.str(); }

private:
    std::ostringstream m_text;
    std::streambuf* m_previous;
};

// How a child process ended: its exit code, or -signal when a signal ended it.
struct child_end {
    int code = 0;
    std::string output;  // standard output
    std::string errors;  // standard error
};

// A folder of its own for one test, which is also the private runtime folder of
// every client the test starts, so no two share a single-instance lock.
class test_folder {
public:
    test_folder();
    QString path() const { return m_folder.path(); }
    QString file(QString const& name) const { return m_folder.filePath(name); }
    std::map<std::string, std::string> client_environment(std::string const& package_id) const;

private:
    QTemporaryDir m_folder;
};

// In a forked child: every start of the client, the crash handler's restart
// included, only appends its line "<folder>\t<arguments>" to the file at `path`.
void record_starts_in(QString const& path);

// Whether a forked child's starts of the client are recorded or run for real.
enum class start_mode { recorded, real };

// A start of the client that a process of it ends, or blocks, before the client
// runs, and the line that tells it.
struct start_fault_case {
    char const* name;
    frontend::gui::start_fault fault;
    std::chrono::milliseconds answer_bound;
    char const* before_program;  // the line up to the program's path
    char const* after_program;

    std::string told(std::string const& program) const;
    // In a forked child: every start from now on meets the fault, within the bound.
    void arrange() const;
};

// A process of the start killed (the out-of-memory killer, a kill) or stuck (a
// folder on a file system that no longer answers), each way.
std::vector<start_fault_case> const& start_fault_cases();

// In a forked child that ends through exit_client: the shared log goes to
// standard error as "<level> <message>", logging on.
void log_to_standard_error();

// The file name this test program runs under; a start that is not recorded runs
// the file of that name in its folder when there is one.
QString program_name();

// Runs `body` in a forked child inside `folder` with standard input empty, the
// given environment set and its output captured; the child ends with _exit(0)
// when `body` returns.
child_end run_in_child(QString const& folder, std::map<std::string, std::string> const& environment,
                       std::function<void()> const& body);

// The real table_client started in `folder`; its standard input stays open until
// close_input(), as a user's session would.
class client_process {
public:
    client_process(QString const& folder, std::vector<std::string> const& arguments,
                   std::map<std::string, std::string> const& environment);
    ~client_process();
    client_process(client_process const&) = delete;
    client_process& operator=(client_process const&) = delete;

    pid_t pid() const { return m_pid; }
    // Waits until the client holds its single-instance lock.
    bool wait_until_holding_lock() const;
    void close_input();
    child_end wait();

private:
    QString m_folder;
    pid_t m_pid = -1;
    int m_input = -1;
};

}  // namespace client_test
