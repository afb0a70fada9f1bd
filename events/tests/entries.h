#pragma once

#include <string>
#include <vector>

#include <test_support/records_traces.h>

// Sees the call-trace entries that a test's operations record.
class RecordingEntries : public test_support::RecordsTraces {
protected:
    // The entries since the last call, as "file function line", of the files that
    // start with `prefix`.
    static std::vector<std::string> take_entries(std::string const& prefix = "") {
        return take_located_entries(prefix);
    }
};
