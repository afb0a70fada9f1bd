/*
 * Keeps the leave function of each remembered join and calls them in the order they were added; a
 * leave that throws a std::exception is recorded and does not stop the rest.
 */
#include <holdem_ledger/event_joins.h>

#include <exception>

#include <globals/logger.h>
#include <globals/stack_tracer.h>

namespace poker::holdem_ledger::detail {

void event_joins::add(std::string name, leave_function leave) {
    m_joined.emplace_back(std::move(name), std::move(leave));
}

void event_joins::leave_all(char const* file, char const* function) noexcept {
    // Emptied before the first call, so a leave that comes back here finds no join to leave twice.
    auto joined = std::move(m_joined);
    m_joined.clear();
    for (auto const& [name, leave] : joined) {
        try {
            leave();
        } catch (std::exception const& refused) {
            try {
                stack_tracer_utility::record_entry(__LINE__, file, function);
                globals::logger->critical("{}: the leave of {} was refused: {}", file, name,
                                          refused.what());
            } catch (...) {
                // Nothing more can be done for a leave that failed.
            }
        }
    }
}

}  // namespace poker::holdem_ledger::detail
