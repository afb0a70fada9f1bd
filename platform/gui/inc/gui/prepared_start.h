#pragma once

#include <chrono>
#include <string>
#include <vector>

#include <QString>

namespace frontend::gui {

// How long a launch waits for the start to tell how it went. A folder or a program
// on a file system that no longer answers can hold the start for good. It stays
// below the crash handler's watchdog, so that a restart from there is told.
inline constexpr std::chrono::milliseconds start_answer_bound = std::chrono::seconds(3);

enum class launch_outcome {
    running,  // the program runs
    failed,   // it does not: a step failed, or a process of the start ended first
    unknown,  // the start gave no answer within the bound
};

// How a launch went. The texts are the prepared start's own.
struct launch_result {
    char const* program;        // the program it runs, or meant to run
    char const* shown_program;  // the same, escaped for a message
    launch_outcome outcome;
    int error;   // failed: the errno of the step that failed (the fork, the folder, the exec)
    int signal;  // failed without an errno: the signal that ended the start, else 0
};

// Which program a start runs. The caller names it: a file that only happens to
// stand in the folder is no program of ours.
enum class start_program {
    // The program this process started from, as /proc/self/exe named it at load.
    started,
    // The folder's own copy under the same name, which an update has just installed
    // there; the started program when the folder has none.
    folder_copy,
};

// A detached start of the client, made ready in advance so that a signal handler
// can launch it: launch() allocates and locks nothing. Neither copyable nor
// movable: it points into its own texts.
class prepared_start {
public:
    // As manager::start_detached takes them: the folder to start in, as the file
    // system's bytes (a name that is no UTF-8 must survive), the argument text,
    // split like a shell command line, and the program.
    prepared_start(std::string folder, QString const& arguments, start_program program);
    prepared_start(prepared_start const&) = delete;
    prepared_start& operator=(prepared_start const&) = delete;

    // Starts the client in its own session and returns once it runs, has failed
    // to, or the answer bound has passed (a double fork, so the client never waits
    // for it), running the program it was made for. The new client starts with no
    // signal blocked. Async-signal-safe.
    launch_result launch() const noexcept;

    // The answer bound in force: start_answer_bound unless a test set another.
    static std::chrono::milliseconds answer_bound() noexcept;

    std::string const& folder() const { return m_folder; }
    QString const& arguments() const { return m_arguments; }

private:
    std::string m_folder;
    QString m_arguments;
    start_program m_program;
    std::string m_folder_program;
    std::string m_shown_folder_program;
    std::vector<std::string> m_argument_texts;
    std::vector<char*> m_folder_program_argv;
    std::vector<char*> m_started_program_argv;
    std::string m_shown_started_program;
    std::string m_record_line;  // "<folder>\t<arguments>\n", for a test's start recorder
};

}  // namespace frontend::gui
