#include <game_kit/event_joins.h>

#include <exception>

#include <game_kit/event_joining.h>
#include <globals/logger.h>

namespace games::kit {

void log_refusal(char const* context, char const* reason) noexcept {
    try {
        if (context == nullptr) {
            globals::logger->critical("{}", reason);
        } else {
            globals::logger->critical("{}: {}", context, reason);
        }
    } catch (...) {
        // A log call never throws into its caller.
    }
}

void log_refused(char const* file, char const* deed, std::string const& name,
                 char const* reason) noexcept {
    try {
        globals::logger->critical("{}: the {} of {} was refused: {}", file, deed, name, reason);
    } catch (...) {
        // A log call never throws into its caller.
    }
}

void event_joins::add(std::string name, leave_function leave) {
    m_joined.emplace_back(std::move(name), std::move(leave));
}

void event_joins::leave_all(trace_point const& where) noexcept {
    auto joined = std::move(m_joined);
    m_joined.clear();
    for (auto const& [name, leave] : joined) {
        try {
            leave();
        } catch (std::exception const& refused) {
            try {
                trace_entry(where);
            } catch (...) {
                // Nothing more can be done for a leave that failed.
            }
            log_refused(where.file, "leave", name, refused.what());
        }
    }
}

}  // namespace games::kit
