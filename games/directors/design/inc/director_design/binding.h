#pragma once

#include <initializer_list>

#include <controller/command_events.h>
#include <director_design/logging.h>

namespace director_design {

// Lets server commands raise the director's table actions and steps.
inline void allow_commands(std::initializer_list<char const*> events) noexcept {
    for (char const* event : events) {
        runs_without_throwing("allowing a command event",
                              [event] { vantorin::controller::allow_command_event(event); });
    }
}

}  // namespace director_design
