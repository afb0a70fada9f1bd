#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <globals/vt_registrator.h>

namespace test_support {

// Records every call-trace entry made during a test, popped ones included, and
// stops recording when the test ends.
class RecordsTraces : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The records since the last take, oldest first, of the files that start with
    // `file_prefix`; the recording starts afresh.
    static std::vector<VTLogInfo> take_records(std::string const& file_prefix = "");
    // "file function" of each record.
    static std::vector<std::string> take_entries(std::string const& file_prefix = "");
    // "file function line" of each record.
    static std::vector<std::string> take_located_entries(std::string const& file_prefix = "");
    // The function of each record; every record must lie in `file` when one is given.
    static std::vector<std::string> take_functions(std::string const& file = "");
};

}  // namespace test_support
