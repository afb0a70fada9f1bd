/*
 * Defines the process-wide objects, the signal table among them, and the helpers that read the
 * working folder and end the process.
 */
#include "process.h"

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <memory>

#include <gui/manager.h>
#include <globals/logger.h>

namespace client {

std::string const logger_name = "daily_file_logger";
frontend::utilities::runner runner;
std::map<int, std::string> const signal_names = {
    {SIGHUP, "SIGHUP"}, {SIGINT, "SIGINT"},   {SIGILL, "SIGILL"},   {SIGABRT, "SIGABRT"},
    {SIGFPE, "SIGFPE"}, {SIGSEGV, "SIGSEGV"}, {SIGTERM, "SIGTERM"},
};

std::string working_folder() {
    // With a null buffer and size 0 getcwd allocates the path with malloc, so free must release
    // it.
    std::unique_ptr<char, decltype(&std::free)> const folder(::getcwd(nullptr, 0), &std::free);
    return folder ? std::string(folder.get()) : std::string(".");
}

void exit_client(int code) {
    globals::logger->flush();
    frontend::gui::manager::shutdown_logger();
    std::exit(code);
}

}  // namespace client
