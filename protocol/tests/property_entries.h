#pragma once

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <globals/vt_registrator.h>

using entry = std::pair<int, std::string>;  // line, function

// Sees the call-trace entries that the property operations record.
class PropertyEntries : public testing::Test {
protected:
    void SetUp() override {
        vt_registrator::set_recording(true);
        vt_registrator::clear_recorded();
    }
    void TearDown() override { vt_registrator::set_recording(false); }

    static std::vector<entry> take_entries() {
        std::vector<entry> entries;
        for (auto const& record : vt_registrator::recorded()) {
            EXPECT_EQ(record.file, "protocol/inc/protocol/property");
            entries.emplace_back(record.line, record.function);
        }
        vt_registrator::clear_recorded();
        return entries;
    }
};
