/*
 * Takes the client from start to a running user interface and back down, and gives the exit code.
 * run_client drives the sequence: the settings are checked before logging is set up, so their
 * problems go to a plain stream, and a refusal returns 1 at that point. Logging follows, then the
 * number locale, the command line, the crash handlers, the application and the interface.
 * Shut-down ends the level updater first and the logger last, so that the exit line can still be
 * logged.
 */
#include "startup.h"

#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <utility>

#include <QLocale>

#include <spdlog/spdlog.h>

#include <globals/config.h>
#include <globals/logger.h>
#include <globals/logging_level_updater.h>
#include <globals/simple_crypt.h>
#include <globals/stack_tracer.h>
#include <gui/manager.h>

#include "command_line.h"
#include "crash_handler.h"
#include "log_file_sink.h"
#include "process.h"
#include "standard_streams.h"

namespace client {
namespace {

using stack_tracer_utility::VTStackLoggerInserter;

// Each start-up step leaves its record on the ring until run_client returns.
VTStackLoggerInserter main_trace(int line) {
    return VTStackLoggerInserter(line, "main", "main", std::string(), std::string());
}

std::function<void()> flush_thread_start = [] { spdlog::flush_every(std::chrono::seconds(5)); };

// A process or memory limit may refuse the thread. The log needs it for nothing but
// the flush: each entry is written as it is logged.
void start_flush_thread() {
    // Only a refused thread is handled here, and set_up_logging then goes on to make the logger. A
    // spdlog_ex passes through to the catch there.
    try {
        flush_thread_start();
    } catch (std::system_error const& error) {
        std::cerr << "Cannot start the log's flush thread: " << error.code().message()
                  << "; the log goes on, each entry written as it is logged" << std::endl;
    }
}

}  // namespace

bool check_settings(std::ostream& errors) {
    // Nothing is known of the settings a file that cannot be read holds.
    std::string const file_problem = globals::settings_file_problem();
    if (!file_problem.empty()) {
        errors << file_problem << std::endl;
        return false;
    }
    // A warning does not end the check: with a bad level and a bad key, both lines are written and
    // the result is false.
    std::string const level_warning = globals::log_level_setting_warning();
    if (!level_warning.empty()) {
        errors << level_warning << std::endl;
    }
    std::string const key_problem =
        SimpleCrypt::key_setting_problem(globals::hand_history_key_setting);
    if (!key_problem.empty()) {
        errors << key_problem << std::endl;
        return false;
    }
    return true;
}

void set_up_logging() {
    try {
        start_flush_thread();
        globals::setup_logger({std::make_shared<log_file_sink>("log/" + logger_name)});
        // The periodic flush goes through spdlog's registry, so it reaches the logger only once it
        // is registered.
        spdlog::register_logger(globals::logger);
    } catch (spdlog::spdlog_ex const& error) {
        std::cout << "Log initialization failed: " << error.what() << std::endl;
    }
}

void set_number_locale() {
    QLocale locale(QLocale::C, QLocale::AnyCountry);
    // With this option "1,000" fails to convert instead of being read as 1000.
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    QLocale::setDefault(locale);
}

void set_flush_thread_start(std::function<void()> start) {
    // Must come before set_up_logging to have an effect, and start must not be empty: calling an
    // empty function throws bad_function_call, which neither catch takes.
    flush_thread_start = std::move(start);
}

int run_client(int& argc, char** argv) {
    closed_streams const closed = hold_standard_streams();
    frontend::gui::manager::set_closed_streams(closed.input, closed.output);
    if (!check_settings(std::cerr)) {
        return 1;
    }
    // Each record needs a named local: a temporary would be destroyed at the end of its own
    // statement.
    auto const logging_set_up = main_trace(215);
    set_up_logging();
    auto const locale_set = main_trace(238);
    set_number_locale();
    globals::logging_enabled = false;
    auto const command_line_read = main_trace(243);
    parse_command_line(argc, argv);
    auto const signal_handlers_installed = main_trace(245);
    install_signal_handlers();
    auto const application_created = main_trace(247);
    frontend::gui::manager::create_application(argc, argv);
    auto const user_interface_created = main_trace(249);
    frontend::gui::manager::create(&runner);
    auto const level_updater_made = main_trace(251);
    // Held in an optional so that it can be ended before destroy(), ahead of the scope's end.
    std::optional<globals::LoggingLevelUpdater> level_updater(std::in_place, logger_name);
    auto const level_updated = main_trace(254);
    level_updater->update();
    auto const user_interface_running = main_trace(256);
    int const result = frontend::gui::manager::run();
    // Its file watcher belongs to the application object, which destroy() ends.
    level_updater.reset();
    frontend::gui::manager::destroy();
    globals::logger->info("Exit {}", result);
    globals::logger->flush();
    frontend::gui::manager::shutdown_logger();
    return result;
}

}  // namespace client
