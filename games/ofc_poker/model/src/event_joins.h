#pragma once

#include <exception>

#include <events/manager.h>
#include <globals/int_to_type.h>
#include <globals/logger.h>

namespace ofc_poker::pineapple_ledger::detail {

// The name of an event of N arguments, as a join names it.
template <int N>
using event_name = events::manager::event_type_coordinator<quillon::generic::int_to_type<N>>;

// Runs a join or a leave of the registry and reports whether it was made. A refusal
// (a name not registered, another number of arguments) is logged at critical, not
// thrown: the director builds model objects in handlers that must not throw, and
// destructors must not throw either.
template <typename Action>
bool guarded(char const* what, Action const& action) noexcept {
    try {
        action();
        return true;
    } catch (std::exception const& error) {
        globals::logger->critical("{}: {}", what, error.what());
        return false;
    }
}

}  // namespace ofc_poker::pineapple_ledger::detail
