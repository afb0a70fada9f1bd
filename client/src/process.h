#pragma once

#include <map>
#include <string>

#include <utilities/runner.h>

namespace client {

// The process-wide objects of the client, made before main in this order.
extern std::string const logger_name;  // "daily_file_logger"
extern frontend::utilities::runner runner;
// The signals the crash handler takes, by POSIX number, walked in ascending order.
extern std::map<int, std::string> const signal_names;

// Ends the process from outside main: flushes and shuts the log down, then exit().
[[noreturn]] void exit_client(int code);

}  // namespace client
