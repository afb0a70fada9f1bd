#include <game_kit/trace.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <globals/vt_registrator.h>
#include <test_support/records_traces.h>

namespace {

using games::kit::source_trace;
using games::kit::trace_entry;
using games::kit::trace_point;
using games::kit::trace_scope;

class Trace : public test_support::RecordsTraces {
protected:
    // "file function line" of each call trace on the ring now, newest first.
    static std::vector<std::string> held() {
        std::vector<std::string> located;
        for (VTLogInfo const& record : vt_registrator::current_traces()) {
            located.push_back(record.file + " " + record.function + " " +
                              std::to_string(record.line));
        }
        return located;
    }
};

constexpr source_trace board_trace("board");

}  // namespace

// An entry is pushed and popped at once: it is recorded but leaves nothing held, and it
// carries the model's file, function and line with two empty texts.
TEST_F(Trace, AnEntryIsRecordedAndLeavesNothingHeld) {
    std::vector<std::string> const before = held();
    trace_entry(12, "match", "get_bet");
    trace_entry(trace_point{34, "step", "get_dealer"});
    board_trace.entry(56, "reset");
    EXPECT_EQ(held(), before);

    std::vector<VTLogInfo> const records = take_records();
    ASSERT_EQ(records.size(), 3u);
    std::vector<std::string> located;
    for (VTLogInfo const& record : records) {
        located.push_back(record.file + " " + record.function + " " + std::to_string(record.line));
        EXPECT_EQ(record.label, "");
        EXPECT_EQ(record.detail, "");
    }
    EXPECT_EQ(located, (std::vector<std::string>{"match get_bet 12", "step get_dealer 34",
                                                 "board reset 56"}));
}

// A scope stays on the ring, newest, for as long as it lives, scopes of a source nested
// inside it included.
TEST_F(Trace, AScopeIsHeldForItsLifetime) {
    std::vector<std::string> const before = held();
    {
        auto const outer = trace_scope(7, "game", "fill_seats");
        ASSERT_FALSE(held().empty());
        EXPECT_EQ(held().front(), "game fill_seats 7");
        {
            auto const inner = board_trace.scope(8, "reset_seats");
            EXPECT_EQ(held().front(), "board reset_seats 8");
        }
        EXPECT_EQ(held().front(), "game fill_seats 7");
    }
    EXPECT_EQ(held(), before);
    EXPECT_EQ(take_located_entries(),
              (std::vector<std::string>{"game fill_seats 7", "board reset_seats 8"}));
}

TEST(SourceTrace, NamesItsPointsAfterItsSource) {
    constexpr trace_point where = board_trace.at(99, "set_deck");
    EXPECT_EQ(where.line, 99);
    EXPECT_STREQ(where.file, "board");
    EXPECT_STREQ(where.function, "set_deck");
    EXPECT_STREQ(board_trace.file(), "board");
}
