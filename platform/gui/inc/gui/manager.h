#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QDir>
#include <QString>

namespace frontend::utilities {
class runner;
}

namespace frontend::gui {

// One recorded call of manager::start_detached.
struct detached_start {
    QString folder;
    QString arguments;
};

// How manager::start_detached went: the program it runs, or meant to run, and 0
// once that program runs (or the start is only recorded), else the errno of the
// step that failed.
struct start_result {
    std::string program;
    int error = 0;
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
    // Runs until the user quits; gives the exit code.
    static int run();

    // Starts the client again as an independent process in `folder` with
    // `arguments` and returns once it runs or has failed to (see prepared_start,
    // which a signal handler uses instead).
    static start_result start_detached(QDir const& folder, QString const& arguments);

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
};

}  // namespace frontend::gui
