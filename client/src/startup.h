#pragma once

#include <functional>
#include <iosfwd>

namespace client {

// The settings that must not fall back in silence, checked before anything is written:
// a settings file that cannot be read, or a hand-history key setting that holds no key,
// gives its line on `errors` and false, and the client ends with 1; a log level setting
// that names no level gives a warning line there and true, and the log goes on at info.
bool check_settings(std::ostream& errors);

// Sets up the shared daily log "log/daily_file_logger_<date>" (rotation at 23:59),
// whose file opens with the first message, and registers globals::logger with
// spdlog, flushed every 5 seconds on a thread of spdlog's. A failed registration is
// reported on standard output, an unusable log folder on standard error when the
// first message comes, a flush thread that cannot start (a process or memory limit)
// on standard error at once ("Cannot start the log's flush thread: <reason>; ...");
// start-up goes on.
void set_up_logging();
// Test hook: what starts the flush thread, spdlog::flush_every.
void set_flush_thread_start(std::function<void()> start);

// The C locale, refusing group separators, as Qt's default.
void set_number_locale();

// The whole life of the client: the standard streams held, the settings' check,
// start-up, the user interface until the user quits, shut-down. Gives the exit code:
// 1 when the settings' check stops the client, else the user interface's result (3
// after standard input could not be read or an end line not written, 2 after a
// table script that did not play as written). While the user interface runs, the
// start-up steps stand on the call-trace ring.
int run_client(int& argc, char** argv);

}  // namespace client
