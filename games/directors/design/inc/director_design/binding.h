#pragma once

#include <initializer_list>

#include <controller/command_events.h>
#include <director_design/logging.h>

namespace director_design {

// Lets server commands raise the director's table actions and steps at the tables
// of the product, or at every table (vantorin::controller::every_product) where the
// handler serves tables of any product.
inline void allow_commands(unsigned product, std::initializer_list<char const*> events) noexcept {
    for (char const* event : events) {
        runs_without_throwing("allowing a command event", [event, product] {
            vantorin::controller::allow_command_event(event, product);
        });
    }
}

}  // namespace director_design
