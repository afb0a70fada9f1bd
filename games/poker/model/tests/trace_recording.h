#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <globals/vt_registrator.h>

namespace poker::holdem_ledger::testing {

// Records every call-trace entry made during a test.
class RecordsTraces : public ::testing::Test {
protected:
    void SetUp() override {
        vt_registrator::set_recording(true);
        vt_registrator::clear_recorded();
    }
    void TearDown() override {
        vt_registrator::set_recording(false);
        vt_registrator::clear_recorded();
    }

    // "file function" of every entry, in order; and the recording starts afresh.
    static std::vector<std::string> take_entries() {
        std::vector<std::string> entries;
        for (VTLogInfo const& record : vt_registrator::recorded()) {
            entries.push_back(record.file + " " + record.function);
        }
        vt_registrator::clear_recorded();
        return entries;
    }
};

}  // namespace poker::holdem_ledger::testing
