#include <game_kit/record.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <globals/byte_array.h>
#include <holdem_ledger/board.h>
#include <holdem_ledger/card.h>
#include <holdem_ledger/match.h>
#include <holdem_ledger/step.h>
#include <pineapple_ledger/card.h>
#include <protocol/property.h>
#include <test_support/record_properties.h>

// A record builds its properties when something first looks at them. Every road to them
// must see what it would see had they been built at once: the same names in the same
// order, the same bytes written and read, a property found by name, over the record's own
// fields, for records made fresh, copied and assigned, before and after the first look.
namespace {

using records = ::testing::Types<poker::holdem_ledger::card, ofc_poker::pineapple_ledger::card,
                                 poker::holdem_ledger::step, poker::holdem_ledger::board::seat,
                                 poker::holdem_ledger::match::seat>;

// Bytes that change a few of the record's fields, and the names its properties start with.
template <typename Record>
struct sample;

template <>
struct sample<poker::holdem_ledger::card> {
    static constexpr char const* bytes = R"({"suit":"2","rank":"11","is_closed":"0"})";
    static std::vector<std::string> first_names() { return {"suit", "rank", "is_closed"}; }
};

template <>
struct sample<ofc_poker::pineapple_ledger::card> : sample<poker::holdem_ledger::card> {};

template <>
struct sample<poker::holdem_ledger::step> {
    static constexpr char const* bytes = R"({"current_player":"2","step_time_0":"15"})";
    static std::vector<std::string> first_names() {
        return {"current_player", "reserve_time_0", "reserve_time_1", "reserve_time_2",
                "step_time_0",    "step_time_1",    "step_time_2"};
    }
};

template <>
struct sample<poker::holdem_ledger::board::seat> {
    static constexpr char const* bytes = R"({"bet":"12.5","is_free":"0","card_state":"3"})";
    static std::vector<std::string> first_names() {
        return {"cards", "bet", "is_free", "card_state", "number_of_cards"};
    }
};

template <>
struct sample<poker::holdem_ledger::match::seat> {
    static constexpr char const* bytes = R"({"balance":"40","is_folded":"1"})";
    static std::vector<std::string> first_names() {
        return {"player", "fold_activity", "check_activity", "discard_cards_activity",
                "cash_out_activity", "balance"};
    }
};

using test_support::json_of;
using test_support::property_names;

// What a road gives for a record: the names, the bytes written, the bytes written after a
// read of the sample, a property found by name.
template <typename Record>
using road = std::function<std::string(Record&)>;

template <typename Record>
std::vector<std::pair<char const*, road<Record>>> roads() {
    return {
        {"lists",
         [](Record& record) {
             std::string listed;
             for (auto const& name : property_names(record)) {
                 listed += name + " ";
             }
             return listed;
         }},
        {"writes", [](Record& record) { return std::string(json_of(record)); }},
        {"writes named",
         [](Record& record) {
             return std::string(record.serialize("record", protocol::utilities::json));
         }},
        {"reads",
         [](Record& record) {
             globals::byte_array bytes{std::string(sample<Record>::bytes)};
             bool const read = record.deserialize(bytes);
             return std::to_string(read) + std::string(json_of(record));
         }},
        {"reads named",
         [](Record& record) {
             globals::byte_array bytes(std::string("{\"record\":") + sample<Record>::bytes + "}");
             bool const read = record.deserialize(bytes, "record");
             return std::to_string(read) + std::string(json_of(record));
         }},
        {"finds",
         [](Record& record) {
             std::string const wanted = sample<Record>::first_names().back();
             auto const& listed = record.properties();
             auto const found = std::find_if(listed.begin(), listed.end(),
                                             [&](auto const& entry) { return entry.first == wanted; });
             return found == listed.end()
                        ? std::string("none")
                        : found->second->get_name() + " " +
                              std::string(found->second->get(protocol::utilities::json, ""));
         }},
    };
}

// The ways a record comes to be, each handed to a road as it is made.
template <typename Record>
std::vector<std::pair<char const*, std::function<void(road<Record> const&)>>> births() {
    return {
        {"fresh", [](road<Record> const& look) {
             Record made;
             look(made);
         }},
        {"copied before its original's first look", [](road<Record> const& look) {
             Record original;
             Record copy(original);
             static_cast<void>(original.properties());
             look(copy);
         }},
        {"copied after its original's first look", [](road<Record> const& look) {
             Record original;
             static_cast<void>(original.properties());
             Record copy(original);
             look(copy);
         }},
        {"assigned before its first look", [](road<Record> const& look) {
             Record original;
             static_cast<void>(original.properties());
             Record target;
             target = original;
             look(target);
         }},
        {"assigned after its first look", [](road<Record> const& look) {
             Record original;
             Record target;
             static_cast<void>(target.properties());
             target = original;
             look(target);
         }},
    };
}

template <typename Record>
class LazyRecord : public ::testing::Test {};

TYPED_TEST_SUITE(LazyRecord, records);

}  // namespace

// Each road sees, on every record however it came to be, what it sees on a record whose
// properties were built before anything else happened to it.
TYPED_TEST(LazyRecord, EveryRoadSeesWhatAnAtOnceBuiltRecordShows) {
    using record = TypeParam;
    for (auto const& road_entry : roads<record>()) {
        char const* const road_name = road_entry.first;
        road<record> const& look = road_entry.second;
        record built;
        static_cast<void>(built.properties());
        std::string const expected = look(built);
        for (auto const& [birth_name, birth] : births<record>()) {
            SCOPED_TRACE(std::string(road_name) + ", " + birth_name);
            std::string seen;
            birth([&](record& made) { return seen = look(made); });
            EXPECT_EQ(seen, expected);
        }
    }
}

// The names start as the record has always listed them, and a read reaches only the
// record read: not the one it was copied from, nor one copied from it.
TYPED_TEST(LazyRecord, PropertiesAreInTheirOrderAndOverTheirOwnFields) {
    using record = TypeParam;
    record original;
    record copy(original);
    std::vector<std::string> const listed = property_names(copy);
    std::vector<std::string> const first = sample<record>::first_names();
    ASSERT_GE(listed.size(), first.size());
    EXPECT_EQ(std::vector<std::string>(listed.begin(), listed.begin() + first.size()), first);

    globals::byte_array const before = json_of(original);
    record later(copy);
    globals::byte_array bytes{std::string(sample<record>::bytes)};
    ASSERT_TRUE(copy.deserialize(bytes));
    EXPECT_NE(json_of(copy), before);
    EXPECT_EQ(json_of(original), before);
    EXPECT_EQ(json_of(later), before);
    record assigned;
    assigned = copy;
    EXPECT_EQ(json_of(assigned), json_of(copy));
}
