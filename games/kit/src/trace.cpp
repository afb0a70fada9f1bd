/*
 * Routes trace calls to stack_tracer_utility, whichever form the caller has: separate values, a
 * trace_point, or a source_trace that supplies its stored file name. Entries are recorded at once,
 * while scopes are returned as objects.
 */
#include <game_kit/trace.h>

#include <string>

namespace games::kit {

void trace_entry(int line, char const* file, char const* function) {
    stack_tracer_utility::record_entry(line, file, function);
}

void trace_entry(trace_point const& where) {
    trace_entry(where.line, where.file, where.function);
}

// The object is returned by value, so its lifetime is the caller's: an unnamed result is destroyed
// at the end of the full expression.
stack_tracer_utility::VTStackLoggerInserter trace_scope(int line, char const* file,
                                                        char const* function) {
    return stack_tracer_utility::VTStackLoggerInserter(line, file, function, std::string(),
                                                       std::string());
}

void source_trace::entry(int line, char const* function) const {
    trace_entry(line, m_file, function);
}

stack_tracer_utility::VTStackLoggerInserter source_trace::scope(int line,
                                                                char const* function) const {
    return trace_scope(line, m_file, function);
}

}  // namespace games::kit
