#pragma once

#include <exception>
#include <utility>

#include <globals/logger.h>

namespace director_design {

// Logs at critical level from a function that must not throw: a failing log call
// is dropped.
template <typename... Arguments>
void log_critical(char const* format, Arguments const&... arguments) noexcept {
    try {
        globals::logger->critical(format, arguments...);
    } catch (...) {
    }
}

// Runs `body` inside a function that must not throw: an exception out of it is
// logged at critical level with what was being done, and false returned.
template <typename Body>
bool runs_without_throwing(char const* doing, Body&& body) noexcept {
    try {
        std::forward<Body>(body)();
        return true;
    } catch (std::exception const& error) {
        log_critical("Exception occurred while {}: {}", doing, error.what());
    } catch (...) {
        log_critical("Exception occurred while {}: unknown exception", doing);
    }
    return false;
}

}  // namespace director_design
