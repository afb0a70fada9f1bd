/*
 * Writes records to bytes, reads them back and compares every field, so that a value altered, lost
 * or left behind on the way shows up. The tests start from a filled record or a default one with a
 * single field set, and compare whole records through one shared field-by-field check. Accepted
 * input must reproduce the value exactly; refused input must leave the target as it was. The last
 * two tests pin the written form of a small record and check that copied records read
 * independently of their source.
 */
#include <protocol/serializer.h>

#include <cfloat>
#include <climits>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "records.h"

using namespace std::string_literals;
using test_records::card;
using test_records::everything;

namespace {

// Compares the representation, not the value: == would accept 0.0 for -0.0, and a sign lost in the
// text would pass.
bool same_bits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// EXPECT rather than ASSERT throughout, so one run reports every field that differs. A field added
// to the record needs a line here, or no test that relies on this check notices its loss.
void expect_same(everything const& a, everything const& b) {
    EXPECT_EQ(a.flag, b.flag);
    EXPECT_EQ(a.integer, b.integer);
    EXPECT_EQ(a.linteger, b.linteger);
    EXPECT_EQ(a.uinteger, b.uinteger);
    EXPECT_EQ(a.ullinteger, b.ullinteger);
    EXPECT_TRUE(same_bits(a.real, b.real)) << a.real << " vs " << b.real;
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.stream, b.stream);
    EXPECT_EQ(a.moment, b.moment);
    EXPECT_EQ(a.single, b.single);
    EXPECT_EQ(a.held.first, b.held.first);
    EXPECT_EQ(a.held.label, b.held.label);
}

// Each value sits at an edge of its type or is awkward to write, and none is a plain zero or
// empty, so a field that was skipped or reset differs from it.
everything filled_everything() {
    everything object;
    object.flag = true;
    object.integer = INT_MIN;
    object.linteger = LLONG_MIN;
    object.uinteger = UINT_MAX;
    object.ullinteger = ULLONG_MAX;
    // The sum is 0.30000000000000004, not 0.3, so a writer that keeps fewer than 17 significant
    // digits fails the bit comparison.
    object.real = 0.1 + 0.2;
    // The s suffix keeps the text whole: as a plain literal it would end at the embedded null,
    // before "end".
    object.text = "Zo\xc3\xab, \"quoted\" \\ tab\t\0end"s;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
    // loop.
    for (int byte = 0; byte < 256; ++byte) {
        object.stream.push_back(static_cast<char>(byte));
    }
    object.moment = globals::date_time(1709251199999LL);
    object.single = card(4, 12, true);
    object.held.first = card(1, -1, false);
    object.held.label = "\xff\xfe not UTF-8";
    return object;
}

}  // namespace

TEST(SerializerRoundTrip, ANestedObjectWithEveryValueTagComesBackExactly) {
    everything const original = filled_everything();
    globals::byte_array bytes = original.serialize(protocol::utilities::json);

    everything copy;
    ASSERT_TRUE(copy.deserialize(bytes));
    expect_same(copy, original);
    // Compares bytes with bytes, which also requires the text form and the JSON form of this
    // record to be identical.
    EXPECT_EQ(copy.serialize(protocol::utilities::text), bytes);

    globals::byte_array named = original.serialize("table", protocol::utilities::json);
    everything named_copy;
    // The name given when writing wraps the object, so the same name is passed to read it.
    ASSERT_TRUE(named_copy.deserialize(named, "table"));
    expect_same(named_copy, original);
}

TEST(SerializerRoundTrip, TheTextIsAsciiWithoutCommaBlank) {
    globals::byte_array const bytes = filled_everything().serialize(protocol::utilities::json);
    for (char const character : bytes) {
        // The cast matters where char is signed: a byte such as 0xc3 would otherwise compare as a
        // negative number.
        ASSERT_GT(static_cast<unsigned char>(character), 0x1f);
        ASSERT_LT(static_cast<unsigned char>(character), 0x80);
    }
    // The filled text itself holds a comma followed by a blank, so this covers the contents of
    // values as well as the separators between them.
    EXPECT_EQ(bytes.find(", "), std::string::npos);
}

TEST(SerializerRoundTrip, TextsAndRealsAtTheirEdges) {
    struct text_case {
        char const* name;
        std::string text;
    };
    // The control characters are built with a length of 5 to keep their leading null. The byte
    // order mark is split in two literals because a hex escape takes every hex digit after it and
    // would swallow the b of "bom".
    text_case const texts[] = {
        {"empty", ""},
        {"comma and blank", "a, b ,c"},
        {"quotes and backslashes", "\"\\\\\""},
        {"control characters", std::string("\0\x01\n\x1f\x7f", 5)},
        {"two-byte UTF-8", "\xc3\xa9t\xc3\xa9"},
        {"four-byte UTF-8", "\xf0\x9f\x82\xa1"},
        {"byte order mark",
         "\xef\xbb\xbf"
         "bom"},
        {"invalid sequence", "\xc3\x28"},
        {"encoded surrogate", "\xed\xa0\x80"},
        {"overlong slash", "\xc0\xaf"},
        {"truncated sequence", "ab\xe2\x82"},
    };
    for (auto const& c : texts) {
        SCOPED_TRACE(c.name);
        everything original;
        original.text = c.text;
        globals::byte_array bytes = original.serialize(protocol::utilities::json);
        everything copy;
        // Without a different starting text, the empty case would pass even if the read never
        // touched the field.
        copy.text = "other";
        ASSERT_TRUE(copy.deserialize(bytes));
        EXPECT_EQ(copy.text, c.text);
    }

    double const reals[] = {0.0, -0.0, 5e-324, DBL_MAX, -DBL_MAX, 1.0 / 3.0, 123456.789012, 1e22};
    for (double const real : reals) {
        SCOPED_TRACE(real);
        everything original;
        original.real = real;
        globals::byte_array bytes = original.serialize(protocol::utilities::json);
        everything copy;
        ASSERT_TRUE(copy.deserialize(bytes));
        EXPECT_TRUE(same_bits(copy.real, real));
    }
}

// A NaN or an infinity would pass every money comparison: no numeric tag takes one,
// in any spelling, as text or as a JSON number.
TEST(SerializerRoundTrip, NonFiniteNumbersAreRefusedForEveryNumericTag) {
    char const* const members[] = {"flag", "integer", "linteger", "uinteger", "ullinteger", "real"};
    // Quoted, they are texts; bare, JSON numbers past the doubles.
    char const* const values[] = {
        "\"nan\"",   "\"NAN\"", "\"-nan\"", "\"nan(0x1)\"", "\"inf\"",
        "\"-inf\"",  "\"INF\"", "\"+inf\"", "\"infinity\"", "\"-infinity\"",
        "\"1e999\"", "1e999",   "-1e999",
    };
    everything const original = filled_everything();
    for (char const* member : members) {
        for (char const* value : values) {
            // The quotes belong to the value, not to this template, which gives {"real":"nan"} for
            // a text and {"real":1e999} for a bare number.
            std::string const text = std::string(R"({")") + member + R"(":)" + value + "}";
            SCOPED_TRACE(text);
            everything object = filled_everything();
            globals::byte_array bytes(text);
            EXPECT_FALSE(object.deserialize(bytes));
            expect_same(object, original);
        }
    }
}

// A read refused deep inside puts every value it had read back exactly, also when
// the object's own form is past the 4 MiB that outside bytes may take.
TEST(SerializerRoundTrip, ARefusedReadPutsEveryValueTagBackExactly) {
    struct refusal_case {
        char const* name;
        std::string text_before;
    };
    std::string non_ascii;
    for (int count = 0; count < 720 * 1024; ++count) {
        non_ascii += "\xc3\xa9";
    }
    refusal_case const cases[] = {
        {"a short text", filled_everything().text},
        {"a text written past 4 MiB", non_ascii},
    };
    // These values differ from the filled record's, so one that was read before the refusal and
    // not put back is caught.
    everything other;
    other.real = 2.5;
    other.text = "other";
    other.stream = globals::byte_array("other", -1);
    other.single = card(3, 3, false);
    std::string refused = other.serialize(protocol::utilities::json);
    // The hand's card is read last of all, and refused.
    refused.replace(refused.rfind(R"("rank":"0")"), 10, R"("rank":"x")");
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        everything original = filled_everything();
        original.text = c.text_before;
        everything object = filled_everything();
        object.text = c.text_before;
        globals::byte_array bytes(refused);
        EXPECT_FALSE(object.deserialize(bytes));
        expect_same(object, original);
    }
}

TEST(SerializerRoundTrip, ACardWritesItsPropertiesInOrder) {
    card const value(2, 11, true);
    EXPECT_EQ(value.serialize(protocol::utilities::json),
              globals::byte_array(R"({"suit":"2","rank":"11","is_closed":"1"})"));
    EXPECT_EQ(value.serialize("card", protocol::utilities::json),
              globals::byte_array(R"({"card":{"suit":"2","rank":"11","is_closed":"1"}})"));
}

TEST(SerializerRoundTrip, ACopiedRecordReadsIntoItsOwnFields) {
    card original(1, 2, false);
    // If the copy's properties still referred to the source's fields, the read below would change
    // original.rank to 10 and leave copy.rank at 2.
    card copy(original);
    globals::byte_array bytes(R"({"rank":"10"})");
    ASSERT_TRUE(copy.deserialize(bytes));
    EXPECT_EQ(copy.rank, 10);
    EXPECT_EQ(original.rank, 2);

    card assigned(3, 3, true);
    assigned = original;
    ASSERT_TRUE(assigned.deserialize(bytes));
    EXPECT_EQ(assigned.rank, 10);
    EXPECT_EQ(original.rank, 2);
    // Assignment must not register the properties a second time, which would give six here.
    EXPECT_EQ(assigned.properties().size(), 3u);
}
