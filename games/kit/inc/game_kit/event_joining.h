#pragma once

#include <exception>
#include <string>
#include <type_traits>

#include <events/manager.h>
#include <game_kit/event_joins.h>
#include <game_kit/trace.h>
#include <globals/int_to_type.h>

// Joining and leaving the events of the registry from where nothing may throw: the
// director builds the model objects in creation handlers that must not throw, and
// destructors leave. A refusal (a name never registered, another number of arguments) is
// caught and logged at critical; the object goes on without that join.
namespace games::kit {

// The registry's name of an event of N arguments, as a join names it.
template <int N>
using event_name = events::manager::event_type_coordinator<quillon::generic::int_to_type<N>>;

// "<context>: <reason>" at critical, or the reason alone for a null context. A log call
// never throws into its caller.
void log_refusal(char const* context, char const* reason) noexcept;

namespace detail {

// The context is a text or, where it must be composed, a function that composes it: it is
// composed only for a refusal.
template <typename Context>
void log_refusal_in(Context const& context, char const* reason) noexcept {
    if constexpr (std::is_invocable_v<Context const&>) {
        try {
            log_refusal(std::string(context()).c_str(), reason);
        } catch (...) {
            // A log call never throws into its caller.
        }
    } else {
        log_refusal(context, reason);
    }
}

}  // namespace detail

// Runs a join or a leave (or several) and reports whether it ran through. Whatever it
// throws is logged as log_refusal does, "an unknown exception" for what is no
// std::exception, and goes no further.
template <typename Context, typename Action>
bool run_logged(Context const& context, Action const& action) noexcept {
    try {
        action();
        return true;
    } catch (std::exception const& error) {
        detail::log_refusal_in(context, error.what());
    } catch (...) {
        detail::log_refusal_in(context, "an unknown exception");
    }
    return false;
}

// "<file>: the <deed> of <name> was refused: <reason>" at critical, deed "join" or
// "leave"; never throws.
void log_refused(char const* file, char const* deed, std::string const& name,
                 char const* reason) noexcept;

// Joins the event of N arguments filtered on `value` and remembers its leave. A refused
// join records a call-trace entry at `where` and logs as log_refused does.
template <int N, typename Method, typename Listener, typename Filter>
void join_remembered(event_joins& joins, char const* name, Method method, Listener* listener,
                     Filter const& value, events::manager::priority at,
                     trace_point const& where) noexcept {
    try {
        events::manager::join1(event_name<N>(name), method, listener, value, at);
        joins.add(name, [name = std::string(name), listener, value, at] {
            events::manager::leave1(name, listener, value, at);
        });
    } catch (std::exception const& refused) {
        trace_entry(where);
        log_refused(where.file, "join", name, refused.what());
    }
}

}  // namespace games::kit
