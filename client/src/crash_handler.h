#pragma once

#include <chrono>
#include <string>

namespace client {

// Installs `terminate` for every signal of signal_names and prepares everything
// it needs (the restart's folder, program and arguments), so that the handler
// allocates and locks nothing before the client is started again. The restart
// runs the program that was started (/proc/self/exe at load), never a file of
// the working folder, in the working folder as getcwd gave it. A SIGHUP ignored
// at that time (nohup) stays ignored.
void install_signal_handlers();
// Gives the signals that carry `terminate` their default action back.
void reset_signal_handlers();

// The crash handler; never returns. After a fault signal on any thread it writes
// the report to standard error with write(2), releases the single-instance key
// and starts the client again with the restart counter raised by one, at most 13
// times in a row; only then does it try to log the report. A restart that cannot
// start is told by the line "Cannot start the client '<program>': error <errno>"
// (or ": ended by signal <n>", ": ended at once" when a process of the start ended
// before the client ran) on standard error, and then in the log if it can be; one
// whose start gives no answer within its bound by "Cannot tell whether the client
// '<program>' started: no answer within <n> ms". SIGINT and SIGTERM are a request
// to stop, and SIGHUP (a closed terminal) ends the client the same way: report,
// log flushed, no restart. A second signal while one is handled waits for the
// first to end the process. A watchdog ends a crash path that hangs, starting the
// client first when that was still due, within the start's own bound. The
// process ends with _exit(1).
[[noreturn]] void terminate(int signal);

// The call-trace ring and the events ring, newest first, as the report shows them.
std::string build_crash_report();

// Test hook: how long the crash path may take before the watchdog acts (5 s).
void set_watchdog_delay(std::chrono::milliseconds delay);

}  // namespace client
