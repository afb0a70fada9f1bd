#include <game_kit/server_number.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <test_support/records_traces.h>
#include <test_support/server_numbers.h>

namespace {

using games::kit::checked_number;
using games::kit::checked_number_at;
using games::kit::trace_point;
using games::kit::truncated_unsigned;
using games::kit::unsigned_in_range;

using test_support::infinity;
using test_support::not_a_number;
std::optional<std::uint32_t> const none;

class ServerNumber : public test_support::RecordsTraces {};

}  // namespace

// The two rules agree but on a negative fraction and on a value between 2^32 - 1 and 2^32:
// truncation lands in range there, while the value itself does not.
TEST(ServerNumberRules, TruncateOnlyWhatFitsThirtyTwoBits) {
    struct rule_case {
        char const* name;
        double value;
        std::optional<std::uint32_t> truncated;
        std::optional<std::uint32_t> in_range;
    };
    rule_case const cases[] = {
        {"0", 0.0, 0u, 0u},
        {"3.9", 3.9, 3u, 3u},
        {"2^32 - 1", 4294967295.0, 4294967295u, 4294967295u},
        {"-0.5", -0.5, 0u, none},
        {"2^32 - 0.5", 4294967295.5, 4294967295u, none},
        {"-1", -1.0, none, none},
        {"2^32", 4294967296.0, none, none},
        {"1e300", 1e300, none, none},
        {"NaN", not_a_number, none, none},
        {"+inf", infinity, none, none},
        {"-inf", -infinity, none, none},
    };
    for (rule_case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(truncated_unsigned(c.value), c.truncated);
        EXPECT_EQ(unsigned_in_range(c.value), c.in_range);
    }
}

// A refused number, or one the list does not hold, gives the fallback after one entry at
// the caller's point; a number read gives no entry.
TEST_F(ServerNumber, ARefusedOrMissingNumberGivesTheFallbackAfterAnEntry) {
    trace_point const where{17, "step", "get_dealer"};
    std::vector<double> const values = {2.0, -3.0, not_a_number};
    struct read_case {
        char const* name;
        std::uint64_t position;
        std::uint32_t expected;
        std::size_t entries;
    };
    read_case const cases[] = {
        {"a seat", 0, 2, 0},
        {"a negative number", 1, 99, 1},
        {"NaN", 2, 99, 1},
        {"past the values", 3, 99, 1},
        {"far past the values", 0xFFFFFFFFFFFFFFFFULL, 99, 1},
    };
    for (read_case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(checked_number_at(values, c.position, unsigned_in_range, 99, where), c.expected);
        EXPECT_EQ(take_located_entries(),
                  std::vector<std::string>(c.entries, "step get_dealer 17"));
    }
    EXPECT_EQ(checked_number(-0.5, truncated_unsigned, 99, where), 0u);
    EXPECT_TRUE(take_entries().empty());
    EXPECT_EQ(checked_number(-0.5, unsigned_in_range, 99, where), 99u);
    EXPECT_EQ(take_entries().size(), 1u);
}
