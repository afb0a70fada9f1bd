#pragma once

#include <exception>
#include <string>

#include <events/manager.h>
#include <globals/int_to_type.h>
#include <globals/logger.h>
#include <holdem_ledger/event_joins.h>

#include <game_kit/trace.h>

namespace poker::holdem_ledger::detail {

// Joins the event of N arguments filtered on `value` and remembers the leave. A refused
// join (an event not registered, or of another number of arguments) records a call-trace
// entry at `line` in `file` and logs at critical; it never throws, so constructors
// called from the director's noexcept creation handlers may join.
template <int N, typename Method, typename Listener, typename Filter>
void join_remembered(event_joins& joins, char const* name, Method method, Listener* listener,
                     Filter const& value, events::manager::priority at, int line, char const* file,
                     char const* function) noexcept {
    using coordinator = events::manager::event_type_coordinator<quillon::generic::int_to_type<N>>;
    try {
        events::manager::join1(coordinator(name), method, listener, value, at);
        joins.add(name, [name = std::string(name), listener, value, at] {
            events::manager::leave1(name, listener, value, at);
        });
    } catch (std::exception const& refused) {
        games::kit::trace_entry(line, file, function);
        try {
            globals::logger->critical("{}: the join of {} was refused: {}", file, name,
                                      refused.what());
        } catch (...) {
            // A log call never throws into its caller.
        }
    }
}

}  // namespace poker::holdem_ledger::detail
