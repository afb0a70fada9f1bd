// The README's open-face score record, held against the model's.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <pineapple_ledger/game.h>
#include <test_support/readme_tables.h>
#include <test_support/record_properties.h>

// A README cell may name several fields, so the first cell of each row is split and the names are
// joined in table order. The comparison is ordered: a missing, renamed or moved field fails it.
TEST(ReadmeTables, OpenFaceScoreFieldsAreTheScoreRecordsProperties) {
    std::vector<std::string> fields;
    for (test_support::readme_row const& row :
         test_support::readme_table({"field", "the seat's result against the other"})) {
        for (std::string const& field : test_support::listed(row.front())) {
            fields.push_back(field);
        }
    }
    EXPECT_EQ(fields, test_support::property_names(ofc_poker::pineapple_ledger::game::score()));
}
