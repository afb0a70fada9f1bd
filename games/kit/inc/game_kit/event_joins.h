#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <game_kit/trace.h>

namespace games::kit {

// The event joins a model object made, each with the leave that undoes it (its name,
// filter value and priority), so that the object leaves exactly what it joined: never a
// name that was refused, never with a value looked up again. Joins are made through
// join_remembered (<game_kit/event_joining.h>).
class event_joins {
public:
    using leave_function = std::function<void()>;

    event_joins() = default;
    event_joins(event_joins const&) = delete;
    event_joins& operator=(event_joins const&) = delete;

    void add(std::string name, leave_function leave);
    // Leaves every join, in the order made, and forgets them. A refused leave records a
    // call-trace entry at `where` and logs "<file>: the leave of <name> was refused:
    // <reason>" at critical; the others still run. Never throws, so destructors may call
    // it.
    void leave_all(trace_point const& where) noexcept;
    bool empty() const { return m_joined.empty(); }

private:
    std::vector<std::pair<std::string, leave_function>> m_joined;
};

}  // namespace games::kit
