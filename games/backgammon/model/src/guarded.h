#pragma once

#include <exception>

#include <globals/logger.h>

namespace backgammon::tavla_ledger::detail {

// Runs `action` where no exception may pass (constructors the director calls from its
// no-throw handlers, destructors, the board's announcement): whatever it throws is logged at
// critical, as "<context>: <reason>" or, without a context, as the reason alone, and the
// caller goes on.
template <typename Action>
void run_guarded(char const* context, Action const& action) noexcept {
    auto const log = [context](char const* reason) {
        if (context == nullptr) {
            globals::logger->critical("{}", reason);
        } else {
            globals::logger->critical("{}: {}", context, reason);
        }
    };
    try {
        action();
    } catch (std::exception const& error) {
        log(error.what());
    } catch (...) {
        log("an unknown exception");
    }
}

}  // namespace backgammon::tavla_ledger::detail
