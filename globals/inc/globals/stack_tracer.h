#pragma once

#include <string>

#include <globals/vt_registrator.h>

namespace stack_tracer_utility {

// Records where execution stands for the length of a scope: the constructor pushes
// a record on the shared call-trace ring, the destructor removes it again while it
// is still the newest. Built and destroyed at once, it is a call-trace entry: the
// mark a failed precondition leaves before the code goes on.
class VTStackLoggerInserter {
public:
    VTStackLoggerInserter(int line, std::string const& file, std::string const& function,
                          std::string const& label, std::string const& detail)
        : m_line(line), m_file(file), m_function(function), m_label(label), m_detail(detail) {
        vt_registrator::push(VTLogInfo(m_line, m_file, m_function, m_label, m_detail));
    }
    ~VTStackLoggerInserter() { vt_registrator::pop(m_line, m_file, m_function, m_label); }

    VTStackLoggerInserter(VTStackLoggerInserter const&) = delete;
    VTStackLoggerInserter& operator=(VTStackLoggerInserter const&) = delete;

private:
    int m_line;
    std::string m_file;
    std::string m_function;
    std::string m_label;
    std::string m_detail;
};

// Records a call-trace entry for a failed precondition; the caller then goes on.
inline void record_entry(int line, std::string const& file, std::string const& function) {
    VTStackLoggerInserter entry(line, file, function, std::string(), std::string());
}

}  // namespace stack_tracer_utility
