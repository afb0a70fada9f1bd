#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <globals/vt_registrator.h>

// Sees the call-trace entries that a test's operations record.
class RecordingEntries : public testing::Test {
protected:
    void SetUp() override {
        vt_registrator::set_recording(true);
        vt_registrator::clear_recorded();
    }
    void TearDown() override { vt_registrator::set_recording(false); }

    // The entries since the last call, as "file function line", of the files that
    // start with `prefix`.
    static std::vector<std::string> take_entries(std::string const& prefix = "") {
        std::vector<std::string> found;
        for (auto const& record : vt_registrator::recorded()) {
            if (record.file.compare(0, prefix.size(), prefix) == 0) {
                found.push_back(record.file + " " + record.function + " " +
                                std::to_string(record.line));
            }
        }
        vt_registrator::clear_recorded();
        return found;
    }
};
