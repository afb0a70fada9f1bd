/*
 * Runs a listener's leave action so that no exception gets out: run_leave catches whatever the
 * call throws and passes its text to the logger.
 */
#include <events/listener.h>

#include <exception>
#include <string>

#include <globals/logger.h>

namespace events::detail {
namespace {

void log_failed_leave(base_argument_wrapper const& record, char const* what) noexcept {
    // Building the name or logging can throw too, and leaving a noexcept function that way would
    // end the program.
    try {
        std::string const name =
            record.get_arguments() != nullptr ? record.get_arguments()->m_name : std::string();
        globals::logger->critical("Exception occurred while leaving event '{}': {}", name, what);
    } catch (...) {
    }
}

}  // namespace

void run_leave(base_argument_wrapper& record) noexcept {
    try {
        record.call();
    } catch (std::exception const& error) {
        log_failed_leave(record, error.what());
    } catch (...) {
        log_failed_leave(record, "unknown exception");
    }
}

}  // namespace events::detail
