#pragma once

#include <optional>
#include <string>

#include <globals/stack_tracer.h>

// The call traces of a director's manager, under the file name "manager".
namespace director_design {

inline constexpr char manager_file[] = "manager";

// The scope entry a function holds on the call-trace ring while it runs, for the
// directors whose functions show in a crash report (poker, backgammon); for the
// others it holds nothing.
class scope {
public:
    scope(bool is_held, int line, char const* function, char const* file = manager_file) {
        if (is_held) {
            m_entry.emplace(line, file, function, std::string(), std::string());
        }
    }
    scope(scope const&) = delete;
    scope& operator=(scope const&) = delete;

private:
    std::optional<stack_tracer_utility::VTStackLoggerInserter> m_entry;
};

// The entry of a failed check in a manager's function; the caller goes on.
inline void record(int line, char const* function) {
    stack_tracer_utility::record_entry(line, manager_file, function);
}

}  // namespace director_design
