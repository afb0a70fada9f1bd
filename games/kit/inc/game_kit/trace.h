#pragma once

#include <globals/stack_tracer.h>

// The call-trace marks of the game models: a scope held on the shared ring for the length
// of an operation, and a single entry (pushed and popped at once) for a failed
// precondition, after which the operation goes on. Both carry the model's own source name
// ("board", "match", "step", ...), the operation's name and the line of the model's
// source that records them, with two empty texts.
namespace games::kit {

// Where an entry is recorded: the line of the model's source, the source's name and the
// operation. Kit functions that record entries for a model take one from their caller.
struct trace_point {
    int line = 0;
    char const* file = "";
    char const* function = "";
};

void trace_entry(int line, char const* file, char const* function);
void trace_entry(trace_point const& where);

// Held for the operation's length: auto scope = trace_scope(__LINE__, file, "name");
stack_tracer_utility::VTStackLoggerInserter trace_scope(int line, char const* file,
                                                        char const* function);

// The marks of one source, under its name: constexpr source_trace trace("board");
// then trace.entry(__LINE__, "reset"), auto scope = trace.scope(__LINE__, "reset"), or
// trace.at(__LINE__, "reset") for a kit function that records on the source's behalf.
class source_trace {
public:
    constexpr explicit source_trace(char const* file) : m_file(file) {}

    constexpr char const* file() const { return m_file; }
    constexpr trace_point at(int line, char const* function) const {
        return trace_point{line, m_file, function};
    }
    void entry(int line, char const* function) const;
    stack_tracer_utility::VTStackLoggerInserter scope(int line, char const* function) const;

private:
    char const* m_file;
};

}  // namespace games::kit
