#pragma once

#include <string>
#include <vector>

#include <QDir>
#include <QString>

namespace frontend::gui {

// How a launch went: the program it runs, or meant to run, which the prepared start
// owns; `error` is 0 once that program runs, else the errno of the step that
// failed (the fork, entering the folder, the exec).
struct launch_result {
    char const* program;
    int error;
};

// A detached start of the client, made ready in advance so that a signal handler
// can launch it: launch() allocates and locks nothing. Neither copyable nor
// movable: it points into its own texts.
class prepared_start {
public:
    // As manager::start_detached takes them: the folder to start in and the
    // argument text, split like a shell command line.
    prepared_start(QDir const& folder, QString const& arguments);
    prepared_start(prepared_start const&) = delete;
    prepared_start& operator=(prepared_start const&) = delete;

    // Starts the client in its own session and returns once it runs, or has
    // failed to (a double fork, so the client never waits for it; a pipe closed
    // by the exec tells which). It runs the folder's own copy of the client when
    // there is one, so that a restart after an update runs the new program, else
    // the program this process started from. The new client starts with no signal
    // blocked. Async-signal-safe.
    launch_result launch() const noexcept;

    QString const& folder() const { return m_folder; }
    QString const& arguments() const { return m_arguments; }

private:
    QString m_folder;
    QString m_arguments;
    std::string m_folder_text;
    std::string m_folder_program;
    std::vector<std::string> m_argument_texts;
    std::vector<char*> m_folder_program_argv;
    std::vector<char*> m_started_program_argv;
    std::string m_record_line;  // "<folder>\t<arguments>\n", for a test's start recorder
};

}  // namespace frontend::gui
