/*
 * Records trace entries while a test runs and hands them to the test as whole records, as text or
 * as function names. All of it works on the one list kept by vt_registrator. The other take
 * methods go through take_records, which picks by file prefix and then empties the list, so a take
 * sees only what was recorded since the last one.
 */
#include <test_support/records_traces.h>

namespace test_support {

void RecordsTraces::SetUp() {
    vt_registrator::set_recording(true);
    vt_registrator::clear_recorded();
}

void RecordsTraces::TearDown() {
    vt_registrator::set_recording(false);
    vt_registrator::clear_recorded();
}

std::vector<VTLogInfo> RecordsTraces::take_records(std::string const& file_prefix) {
    std::vector<VTLogInfo> taken;
    for (VTLogInfo const& record : vt_registrator::recorded()) {
        // A file name shorter than the prefix does not match; an empty prefix matches every
        // record.
        if (record.file.compare(0, file_prefix.size(), file_prefix) == 0) {
            taken.push_back(record);
        }
    }
    // The records that the prefix left out go too, so a second take with another prefix does not
    // find them.
    vt_registrator::clear_recorded();
    return taken;
}

std::vector<std::string> RecordsTraces::take_entries(std::string const& file_prefix) {
    std::vector<std::string> entries;
    for (VTLogInfo const& record : take_records(file_prefix)) {
        entries.push_back(record.file + " " + record.function);
    }
    return entries;
}

std::vector<std::string> RecordsTraces::take_located_entries(std::string const& file_prefix) {
    std::vector<std::string> entries;
    for (VTLogInfo const& record : take_records(file_prefix)) {
        entries.push_back(record.file + " " + record.function + " " + std::to_string(record.line));
    }
    return entries;
}

std::vector<std::string> RecordsTraces::take_functions(std::string const& file) {
    std::vector<std::string> functions;
    for (VTLogInfo const& record : take_records()) {
        if (!file.empty()) {
            // A record from another file fails the test, but its function is still returned.
            EXPECT_EQ(record.file, file) << record.function;
        }
        functions.push_back(record.function);
    }
    return functions;
}

}  // namespace test_support
