#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <QDir>
#include <QString>

#include <gui/prepared_start.h>

namespace frontend::utilities {
class runner;
}

namespace frontend::gui {

// One recorded call of manager::start_detached.
struct detached_start {
    std::string folder;  // the file system's bytes
    QString arguments;
};

// How manager::start_detached went, as launch_result tells it; a start that is
// only recorded runs.
struct start_result {
    std::string program;
    launch_outcome outcome = launch_outcome::running;
    int error = 0;
    int signal = 0;
};

// Test hooks: a process of the start that ends itself with SIGKILL, or blocks
// as on a file system that no longer answers, before it goes on. A blocked
// process ends once the process that waits for it is gone.
enum class start_fault {
    none,
    intermediate_killed,  // the intermediate child, before it forks the client's process
    intermediate_hangs,
    grandchild_killed,  // the client's process, before it enters the folder
    grandchild_hangs,
};

// The user interface, headless: a core application whose event loop plays the
// table scripts of standard input (<gui/table_script.h>) until the input ends or
// sends the line "quit". All operations run on the main thread.
class manager {
public:
    // Longest line standard input may send, a table script line's; a longer one is
    // dropped whole with a line on standard error.
    static constexpr int max_input_line = 4 * 1024 * 1024;

    // Makes the application object; argc must outlive it.
    static void create_application(int& argc, char** argv);
    // Builds the user interface over the runner's settings.
    static void create(utilities::runner* runner);
    // Takes the user interface and the application object down.
    static void destroy();
    // run()'s result after a table script that did not play as written
    // (table_script_player::has_failed): a line refused, a director library not
    // bound, a table never ended.
    static constexpr int failed_script_result = 2;
    // run()'s result when standard input could not be read (closed, a folder, an I/O
    // error) or an end line could not be written on standard output (closed, a full
    // device, a reader that has gone), each told once on standard error as "Cannot
    // read the table script: <reason>" or "Cannot write the end lines: <reason>". It
    // takes precedence over failed_script_result: the script's output is not whole.
    static constexpr int stream_failure_result = 3;

    // Runs until the user quits; gives the exit code: stream_failure_result after a
    // standard stream failed the script, else failed_script_result after a script
    // that failed, else 0 (or what set_run_result set). A read error ends the script
    // as the end of the input does, without playing a line it cut short; after an end
    // line that cannot be written the script plays on, and no end line is tried again.
    static int run();
    // Standard input or output was closed when the client started, and /dev/null
    // holds its place since: run() takes the one for an input that cannot be read,
    // the other for an output that cannot be written ("Bad file descriptor").
    static void set_closed_streams(bool input, bool output);

    // For the crash handler before it starts the client again; async-signal-safe.
    // Where standard input is a file that can seek, sets its offset back to the start
    // of the first script line whose play has not begun, however far the reader read
    // ahead, so that the new client neither plays a line again nor starts inside one.
    // The line being played counts as played, as it may be what crashed; a "quit"
    // read but not acted on is read again. Does nothing where standard input cannot
    // seek (a pipe, a terminal) and before run() first reads it.
    static void rewind_script_input() noexcept;

    // Starts `program` again as an independent process in `folder` (the file
    // system's bytes) with `arguments` and returns once it runs, has failed to or
    // has given no answer within the bound (see prepared_start, which a signal
    // handler uses instead).
    static start_result start_detached(std::string const& folder, QString const& arguments,
                                       start_program program);

    // Flushes and shuts spdlog down; globals::logger stays usable.
    static void shutdown_logger();

    // Test hooks.
    static utilities::runner* current_runner();
    static void set_run_result(int result);
    static void set_before_run(std::function<void()> hook);
    // The calls of start_detached; a prepared start launched by a signal handler
    // is not listed.
    static std::vector<detached_start> detached_starts();
    // From now on every start, prepared ones included, only writes the line
    // "<folder>\t<arguments>" to `descriptor` with write(2); -1 starts for real. A
    // forked test calls it to see its restarts.
    static void set_start_recorder(int descriptor);
    // Every start from now on, prepared ones included, meets `fault`.
    static void set_start_fault(start_fault fault);
    // Every start from now on waits at most `answer_bound` for its answer.
    static void set_start_answer_bound(std::chrono::milliseconds answer_bound);
};

}  // namespace frontend::gui
