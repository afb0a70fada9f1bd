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

// The working folder as the file system's bytes (getcwd), so that a name that is no
// UTF-8 leads back to it; "." when it cannot be read.
std::string working_folder();

// Ends the process from outside main: flushes and shuts the log down, then exit().
[[noreturn]] void exit_client(int code);

}  // namespace client
