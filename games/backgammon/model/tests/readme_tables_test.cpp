// The README's backgammon tables, held against the model: the start layouts against
// `arrange` for the nine variants, the options against the options' properties.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <tavla_ledger/board.h>
#include <tavla_ledger/table_options.h>
#include <test_support/readme_tables.h>
#include <test_support/record_properties.h>
#include <test_support/records_traces.h>

#include "tables.h"

namespace {

using backgammon::tavla_ledger::board;
using tavla_tests::backgammon_table;
using test_support::listed;
using test_support::readme_row;
using stacks = tavla_tests::position;

// "2 on 24, 5 on 13" as its stacks; "none" as none.
stacks stacks_in(std::string const& cell) {
    stacks read;
    if (cell == "none") {
        return read;
    }
    for (std::string const& stack : listed(cell)) {
        std::size_t const on = stack.find(" on ");
        EXPECT_NE(on, std::string::npos) << cell;
        if (on != std::string::npos) {
            read[static_cast<unsigned>(std::stoul(stack.substr(on + 4)))] =
                static_cast<unsigned>(std::stoul(stack.substr(0, on)));
        }
    }
    return read;
}

// The pips of a side's stacks, counted the way it moves: seat 1 from 24 to 1; seat 2 as
// its cell says, "1 to 24" or "12 to 1, then 24 to 13".
int pips_of(stacks const& side, bool is_seat_1, std::string const& seat_2_moves) {
    int pips = 0;
    for (auto const& [point, count] : side) {
        int const p = static_cast<int>(point);
        int each = p;
        if (!is_seat_1) {
            each = seat_2_moves == "1 to 24" ? 25 - p : (p <= 12 ? p + 12 : p - 12);
        }
        pips += each * static_cast<int>(count);
    }
    return pips;
}

class ReadmeTables : public test_support::RecordsTraces {};

// Each variant's row: the layout `arrange` makes for both seats and the pips it starts
// them with, which the way seat 2 moves accounts for. "as short" is the short row's;
// persian lays out nothing.
TEST_F(ReadmeTables, BackgammonStartLayoutsAreArrangesOwn) {
    std::vector<readme_row> const rows = test_support::readme_table(
        {"game type", "variant", "seat 1", "seat 2", "seat 2 moves", "pips each"});
    ASSERT_EQ(rows.size(), 9u);
    std::map<std::string, readme_row> by_variant;
    for (unsigned id = 1; id <= 9; ++id) {
        readme_row row = rows[id - 1];
        ASSERT_EQ(row.size(), 6u);
        SCOPED_TRACE(row[1]);
        EXPECT_EQ(row[0], std::to_string(id));
        for (std::size_t cell = 2; cell <= 4; ++cell) {
            if (row[cell].compare(0, 3, "as ") == 0) {
                row[cell] = by_variant.at(row[cell].substr(3))[cell];
            }
        }
        by_variant[row[1]] = row;

        backgammon_table table(id, row[1] == "hyper" ? 3 : 15);
        board& laid = table.get_board();
        laid.arrange();
        stacks const seat_1 = stacks_in(row[2]);
        stacks const seat_2 = stacks_in(row[3]);
        EXPECT_EQ(tavla_tests::side_on(laid, tavla_tests::side_1), seat_1);
        EXPECT_EQ(tavla_tests::side_on(laid, tavla_tests::side_2), seat_2);
        int const pips = row[5] == "none" ? 0 : std::stoi(row[5]);
        EXPECT_EQ(laid.get_pips_1(), pips);
        EXPECT_EQ(laid.get_pips_2(), pips);
        if (row[1] != "persian") {
            EXPECT_EQ(pips_of(seat_1, true, row[4]), pips);
            EXPECT_EQ(pips_of(seat_2, false, row[4]), pips);
        }
    }
}

TEST_F(ReadmeTables, BackgammonOptionsAreTheOptionsProperties) {
    std::vector<std::string> listed_options;
    for (readme_row const& row : test_support::readme_table({"option", "what it holds"})) {
        listed_options.push_back(row.front());
    }
    EXPECT_EQ(listed_options,
              test_support::property_names(backgammon::tavla_ledger::table_options()));
}

}  // namespace
