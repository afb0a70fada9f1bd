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

    // Runs until the user quits; gives the exit code: failed_script_result after a
    // script that failed, else 0 (or what set_run_result set).
    static int run();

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
