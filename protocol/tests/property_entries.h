/*
 * Turns recorded call-trace entries into comparable pairs for the property tests. Taking them also
 * fails the test, without stopping it, if an entry names a source other than the property one.
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <test_support/records_traces.h>

using entry = std::pair<int, std::string>;  // line, function

// Sees the call-trace entries that the property operations record.
class PropertyEntries : public test_support::RecordsTraces {
protected:
    static std::vector<entry> take_entries() {
        std::vector<entry> entries;
        for (VTLogInfo const& record : take_records()) {
            EXPECT_EQ(record.file, "protocol/inc/protocol/property");
            entries.emplace_back(record.line, record.function);
        }
        return entries;
    }
};
