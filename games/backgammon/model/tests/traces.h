#pragma once

#include <string>
#include <vector>

#include <globals/vt_registrator.h>

namespace tavla_tests {

// The functions of the call-trace records of exactly that source file since the recording
// last started afresh, oldest first; the recording starts afresh. Within a fixture of
// test_support::RecordsTraces.
inline std::vector<std::string> functions_in(std::string const& file) {
    std::vector<std::string> found;
    for (VTLogInfo const& record : vt_registrator::recorded()) {
        if (record.file == file) {
            found.push_back(record.function);
        }
    }
    vt_registrator::clear_recorded();
    return found;
}

}  // namespace tavla_tests
