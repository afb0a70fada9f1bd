#pragma once

#include <string>

namespace client {

// Installs `terminate` for every signal of signal_names and prepares what it
// needs (restart folder and arguments), so that the handler itself does little
// more than format and write.
void install_signal_handlers();
void reset_signal_handlers();

// The crash handler; never returns. After a fault signal it writes the report
// (past the logging gate, also to standard error), releases the single-instance
// key and starts the client again with the restart counter raised by one, at most
// 13 times in a row. SIGINT and SIGTERM are a request to stop: report, no restart.
// The process ends with _exit(1).
[[noreturn]] void terminate(int signal);

// The call-trace ring and the events ring, newest first, as the report shows them.
std::string build_crash_report();
// The same text appended to `report`; allocates nothing while its capacity lasts.
void append_crash_report(std::string& report);

}  // namespace client
