/*
 * A plain value of a source position and two free texts; the constructor copies its strings, so a
 * record outlives the arguments it was built from.
 */
#pragma once

#include <string>

namespace stack_tracer_utility {

// One record of the call-trace ring.
struct VTLogInfo {
    VTLogInfo() = default;
    VTLogInfo(int line, std::string const& file, std::string const& function,
              std::string const& label, std::string const& detail)
        : line(line), file(file), function(function), label(label), detail(detail) {}

    int line = 0;
    std::string file;
    std::string function;
    std::string label;
    std::string detail;
};

}  // namespace stack_tracer_utility
