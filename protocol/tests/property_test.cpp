/*
 * Checks, type by type, how a property over a plain field converts bytes to the field and back,
 * and what it records when data, bytes or a destination is missing. Hand-worked samples drive a
 * typed suite in which fields start from a value other than the first sample, so that skipped
 * writes show up. Single tests then cover tag names, refused and mismatched tags, nested records,
 * failing copies, field ownership and registration on a serializer. Expected trace entries are
 * listed in call order and taken between steps, so that a check sees only the entries of its own
 * step.
 */
#include <protocol/property.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>

#include <globals/vt_registrator.h>
#include <protocol/serializer.h>

#include "property_entries.h"
#include "records.h"

using protocol::property;
using protocol::property_value;
using test_records::card;

namespace {

// bytes_in and bytes_out differ where reading accepts more than writing produces: -7 sets a bool
// to true, which is written back as 1.
template <typename T>
struct conversion {
    char const* name;
    std::string bytes_in;
    T expected;
    std::string bytes_out;
};

// Per field type: its tag, bytes worked out by hand, and a value unlike them all
// that fields start from.
template <typename T>
struct sample;

template <>
struct sample<bool> {
    static constexpr property::type tag = property::boolean_type;
    // The first case must differ from this value, because the fill_data and set_data tests copy
    // one over the other: here false against true.
    static bool other() { return true; }
    static std::vector<conversion<bool>> cases() {
        return {{"zero is false", "0", false, "0"},
                {"one is true", "1", true, "1"},
                {"a negative number is true", "-7", true, "1"}};
    }
};

template <>
struct sample<int> {
    static constexpr property::type tag = property::integer_type;
    static int other() { return 5; }
    static std::vector<conversion<int>> cases() {
        return {{"smallest", "-2147483648", INT_MIN, "-2147483648"}, {"positive", "42", 42, "42"}};
    }
};

template <>
struct sample<long long> {
    static constexpr property::type tag = property::linteger_type;
    // The low 32 bits are zero and the high ones are not. Storing only the low half of -1 on a
    // little-endian machine would give 0x7fffffffffffffff, which is not the expected -1.
    static long long other() { return 0x7fffffff00000000LL; }
    static std::vector<conversion<long long>> cases() {
        return {{"minus one fills all 64 bits", "-1", -1, "-1"},
                {"largest", "9223372036854775807", LLONG_MAX, "9223372036854775807"}};
    }
};

template <>
struct sample<unsigned> {
    static constexpr property::type tag = property::uinteger_type;
    static unsigned other() { return 5; }
    static std::vector<conversion<unsigned>> cases() {
        return {{"largest", "4294967295", UINT_MAX, "4294967295"}, {"zero", "0", 0u, "0"}};
    }
};

// A 32-bit enumeration is an unsigned property whatever its sign: minus one travels as
// the largest unsigned number and reads back as minus one.
enum class signed_level : std::int32_t { below = -1, zero = 0, high = 12 };

template <>
struct sample<signed_level> {
    static constexpr property::type tag = property::uinteger_type;
    static signed_level other() { return signed_level::zero; }
    static std::vector<conversion<signed_level>> cases() {
        // below has all 32 bits set, the pattern of 4294967295, so the conversion goes by bits and
        // not by sign.
        return {{"minus one", "4294967295", signed_level::below, "4294967295"},
                {"twelve", "12", signed_level::high, "12"}};
    }
};

template <>
struct sample<unsigned long long> {
    static constexpr property::type tag = property::ullinteger_type;
    static unsigned long long other() { return 5; }
    static std::vector<conversion<unsigned long long>> cases() {
        return {{"largest", "18446744073709551615", ULLONG_MAX, "18446744073709551615"}};
    }
};

template <>
struct sample<double> {
    static constexpr property::type tag = property::real_type;
    static double other() { return -2.5; }
    // Results are compared with ==, so each text must read back to the very same double, not to a
    // near one.
    static std::vector<conversion<double>> cases() {
        return {{"twelve digits", "123456.789012", 123456.789012, "123456.789012"},
                {"a tenth", "0.1", 0.1, "0.1"},
                // Twelve digits would not read back: the exact shortest text instead.
                {"a third", "0.3333333333333333", 1.0 / 3.0, "0.3333333333333333"}};
    }
};

template <>
struct sample<std::string> {
    static constexpr property::type tag = property::string_type;
    static std::string other() { return "other"; }
    static std::vector<conversion<std::string>> cases() {
        // The empty case must clear the field, which starts as "other", and not treat empty bytes
        // as missing ones.
        return {{"text", "poker, seka", "poker, seka", "poker, seka"}, {"empty", "", "", ""}};
    }
};

template <>
struct sample<globals::byte_array> {
    static constexpr property::type tag = property::stream_type;
    static globals::byte_array other() { return globals::byte_array("other", -1); }
    static std::vector<conversion<globals::byte_array>> cases() {
        // The length keeps the leading zero byte; without it the string would be built empty.
        std::string const binary("\x00\xff\x01", 3);
        return {{"binary", binary, globals::byte_array(binary), binary},
                {"empty", "", globals::byte_array(), ""}};
    }
};

template <>
struct sample<globals::date_time> {
    static constexpr property::type tag = property::date_time_type;
    // One millisecond after the epoch, so the epoch case must change the field by exactly that
    // last digit.
    static globals::date_time other() { return globals::date_time(1); }
    static std::vector<conversion<globals::date_time>> cases() {
        // 2024-03-01T00:00:00Z is 1709251200 s after the epoch.
        return {{"leap day", "2024-02-29T23:59:59.999Z", globals::date_time(1709251199999LL),
                 "2024-02-29T23:59:59.999Z"},
                {"the epoch", "1970-01-01T00:00:00.000Z", globals::date_time(0),
                 "1970-01-01T00:00:00.000Z"}};
    }
};

template <>
struct sample<card> {
    static constexpr property::type tag = property::serializer_type;
    static card other() { return card(1, 1, false); }
    static std::vector<conversion<card>> cases() {
        // The card is read from its bare members but written under a name, here the empty one, so
        // in and out differ by one outer object.
        return {{"a card", R"({"suit":"2","rank":"11","is_closed":"1"})", card(2, 11, true),
                 R"({"":{"suit":"2","rank":"11","is_closed":"1"}})"}};
    }
};

template <typename T>
class PropertyValue : public PropertyEntries {
protected:
    static constexpr property::type tag = sample<T>::tag;
    // Records take other paths than plain values for template files and missing data, so the
    // shared tests pick their expectations by this.
    static constexpr bool is_record = tag == property::serializer_type;
};

using field_types =
    testing::Types<bool, int, long long, unsigned, signed_level, unsigned long long, double,
                   std::string, globals::byte_array, globals::date_time, card>;
TYPED_TEST_SUITE(PropertyValue, field_types);

}  // namespace

TYPED_TEST(PropertyValue, SetThenGetConvertsBothWays) {
    for (auto const& c : sample<TypeParam>::cases()) {
        SCOPED_TRACE(c.name);
        TypeParam field = sample<TypeParam>::other();
        property_value<TypeParam> value(this->tag, "value", &field, true);
        // Built from a std::string, so embedded zero bytes of the binary sample are kept.
        globals::byte_array bytes(c.bytes_in);
        value.set(&bytes, "");
        EXPECT_TRUE(field == c.expected);
        EXPECT_EQ(value.get(protocol::utilities::json, ""), globals::byte_array(c.bytes_out));
        // The property hands out the field's own address, not a copy.
        EXPECT_EQ(value.get_data(), &field);
    }
    EXPECT_TRUE(this->take_entries().empty());
}

TYPED_TEST(PropertyValue, TemplateFileAndNullTestFollowTheData) {
    TypeParam field{};
    property_value<TypeParam> value(this->tag, "value", &field, true);
    property_value<TypeParam> without_data(this->tag, "value", nullptr, true);
    EXPECT_FALSE(value.is_null());
    EXPECT_TRUE(without_data.is_null());
    // A record gives its own file name, or __NULL__ when it has no data; a plain type gives an
    // empty name either way.
    EXPECT_EQ(value.get_template_file(), this->is_record ? "card.xml" : "");
    EXPECT_EQ(without_data.get_template_file(), this->is_record ? "__NULL__" : "");
}

TYPED_TEST(PropertyValue, FillDataCopiesTheValueOut) {
    TypeParam field = sample<TypeParam>::cases().front().expected;
    TypeParam target = sample<TypeParam>::other();
    property_value<TypeParam> value(this->tag, "value", &field, true);
    value.fill_data(&target);
    EXPECT_TRUE(target == field);
    EXPECT_TRUE(this->take_entries().empty());

    property_value<TypeParam> without_data(this->tag, "value", nullptr, true);
    TypeParam untouched = sample<TypeParam>::other();
    without_data.fill_data(&untouched);
    value.fill_data(nullptr);
    without_data.fill_data(nullptr);
    EXPECT_TRUE(untouched == sample<TypeParam>::other());
    // Three calls give four entries: 836 marks missing data, 835 a null destination, and the last
    // call, lacking both, records 835 and then 836.
    EXPECT_EQ(this->take_entries(),
              (std::vector<entry>{
                  {836, "fill_data"}, {835, "fill_data"}, {835, "fill_data"}, {836, "fill_data"}}));
}

TYPED_TEST(PropertyValue, MissingDataOrBytesAreRecordedAndNothingIsTouched) {
    // Recorded positions depend on the tag: the branches lie 3 apart in get and 5 apart in set.
    // For tag 5, a double, they are 368 + 15 = 383 and 482 + 25 = 507.
    int const tag_number = static_cast<int>(this->tag);
    property_value<TypeParam> without_data(this->tag, "value", nullptr, true);
    EXPECT_EQ(without_data.get(protocol::utilities::json, ""), globals::byte_array());
    // A record hands the null on to get_helper, which records it a second time; a plain type notes
    // it twice inside get itself.
    std::vector<entry> const get_entries =
        this->is_record ? std::vector<entry>{{364, "get"}, {334, "get_helper"}}
                        : std::vector<entry>{{364, "get"}, {368 + 3 * tag_number, "get"}};
    EXPECT_EQ(this->take_entries(), get_entries);

    globals::byte_array bytes(sample<TypeParam>::cases().front().bytes_in);
    without_data.set(&bytes, "");
    // For a record, the helper leaves two entries after the one from set. Null bytes leave 477 and
    // 429 instead, so the two causes can be told apart.
    std::vector<entry> const set_entries =
        this->is_record ? std::vector<entry>{{476, "set"}, {426, "set_helper"}, {428, "set_helper"}}
                        : std::vector<entry>{{476, "set"}, {482 + 5 * tag_number, "set"}};
    EXPECT_EQ(this->take_entries(), set_entries);

    TypeParam field = sample<TypeParam>::other();
    property_value<TypeParam> value(this->tag, "value", &field, true);
    value.set(nullptr, "");
    EXPECT_TRUE(field == sample<TypeParam>::other());
    std::vector<entry> const null_bytes_entries =
        this->is_record ? std::vector<entry>{{477, "set"}, {429, "set_helper"}}
                        : std::vector<entry>{{477, "set"}};
    EXPECT_EQ(this->take_entries(), null_bytes_entries);
}

TYPED_TEST(PropertyValue, AValueHasNoFinderAndNothingToValidate) {
    TypeParam field = sample<TypeParam>::other();
    property_value<TypeParam> value(this->tag, "value", &field, true);
    EXPECT_EQ(value.get_finder(), nullptr);
    // Asked twice because the answer isn't remembered: each call returns null and leaves its own
    // 806 entry.
    EXPECT_EQ(value.get_finder(), nullptr);
    EXPECT_EQ(value.get_finder_serialization(protocol::utilities::json), globals::byte_array());
    globals::byte_array finder_bytes("{}", -1);
    value.validate_if_possible(&finder_bytes, "create", "");
    value.validate();
    value.validate_safe();
    EXPECT_TRUE(field == sample<TypeParam>::other());
    // validate and validate_safe leave no entry; the last two come from get_finder_serialization
    // and from validate_if_possible, even with create.
    EXPECT_EQ(this->take_entries(), (std::vector<entry>{{806, "get_finder"},
                                                        {806, "get_finder"},
                                                        {565, "get_finder_helper"},
                                                        {608, "validate_if_possible_helper"}}));
}

TYPED_TEST(PropertyValue, SetDataCopiesFromASourceOfTheFieldType) {
    TypeParam field = sample<TypeParam>::other();
    TypeParam const source = sample<TypeParam>::cases().front().expected;
    property_value<TypeParam> value(this->tag, "value", &field, true);
    EXPECT_TRUE(value.set_data(&source));
    EXPECT_TRUE(field == source);

    // A null source gives 819 and missing data gives 820. Both return false, and the field keeps
    // what the first call stored.
    EXPECT_FALSE(value.set_data(nullptr));
    property_value<TypeParam> without_data(this->tag, "value", nullptr, true);
    EXPECT_FALSE(without_data.set_data(&source));
    EXPECT_TRUE(field == source);
    EXPECT_EQ(this->take_entries(), (std::vector<entry>{{819, "set_data"}, {820, "set_data"}}));
}

TEST(PropertyType, NamesEveryTag) {
    struct name_case {
        // Plain integers, cast below, so the table can go past max_type, to 12 and to the largest
        // 32-bit number.
        std::uint32_t tag;
        char const* expected;
    };
    name_case const cases[] = {{0, "Boolean"},
                               {1, "Integer"},
                               {2, "Linteger"},
                               {3, "Uinteger"},
                               {4, "ULLinteger"},
                               {5, "Real"},
                               {6, "String"},
                               {7, "Stream"},
                               {8, "Date_time"},
                               {9, "Serializer"},
                               {10, "Serializer pointer"},
                               {11, "Max_type"},
                               {12, "Unknown type"},
                               {UINT32_MAX, "Unknown type"}};
    int field = 0;
    // Only serves to call type_to_string, which answers for the tag passed in and not for this
    // property's own.
    property_value<int> value(property::integer_type, "value", &field, true);
    for (auto const& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(value.type_to_string(static_cast<property::type>(c.tag)), c.expected);
    }
}

TEST_F(PropertyEntries, TagsPastTenAreRefusedWithTheirNames) {
    struct tag_case {
        std::uint32_t tag;
        char const* getter_text;
        char const* setter_text;
    };
    tag_case const cases[] = {
        {11, "In getter unsupported type:Max_type", "In setter unsupported type:Max_type"},
        {12, "In getter unsupported type:Unknown type", "In setter unsupported type:Unknown type"},
        {UINT32_MAX, "In getter unsupported type:Unknown type",
         "In setter unsupported type:Unknown type"}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.tag);
        int field = 3;
        property_value<int> value(static_cast<property::type>(c.tag), "value", &field, true);
        globals::byte_array bytes("7", -1);
        // Caught by hand because the text is checked as well; ADD_FAILURE does not throw, so the
        // catch can't swallow a missing exception.
        try {
            value.get(protocol::utilities::json, "");
            ADD_FAILURE() << "get did not throw";
        } catch (globals::exception const& error) {
            EXPECT_STREQ(error.what(), c.getter_text);
        }
        try {
            value.set(&bytes, "");
            ADD_FAILURE() << "set did not throw";
        } catch (globals::exception const& error) {
            EXPECT_STREQ(error.what(), c.setter_text);
        }
        EXPECT_EQ(field, 3);
    }
    EXPECT_TRUE(take_entries().empty());

    // Without data, get records 364 first and throws afterwards, so the entry is there in spite of
    // the exception.
    property_value<int> without_data(property::max_type, "value", nullptr, true);
    EXPECT_THROW(without_data.get(protocol::utilities::json, ""), globals::exception);
    EXPECT_EQ(take_entries(), (std::vector<entry>{{364, "get"}}));
}

TEST_F(PropertyEntries, APlainValueUnderARecordTagIsNeitherReadNorWritten) {
    // A string is no record, so both record tags lead to an empty answer without an entry, and to
    // one 415 entry on set.
    for (auto const tag : {property::serializer_type, property::serializer_pointer_type}) {
        SCOPED_TRACE(tag);
        std::string field = "kept";
        property_value<std::string> value(tag, "value", &field, true);
        EXPECT_EQ(value.get(protocol::utilities::json, "name"), globals::byte_array());
        EXPECT_TRUE(take_entries().empty());
        globals::byte_array bytes("{}", -1);
        value.set(&bytes, "");
        EXPECT_EQ(field, "kept");
        EXPECT_EQ(take_entries(), (std::vector<entry>{{415, "set_helper"}}));
    }
}

TEST(PropertyValueMismatch, APlainTagOtherThanTheFieldsThrowsInsteadOfReadingForeignMemory) {
    std::string field = "kept";
    // Taken as a 64-bit integer, the string's first bytes would be read as a number and
    // overwritten by a set, so the mismatch must throw before either happens.
    property_value<std::string> value(property::linteger_type, "text", &field, true);
    globals::byte_array bytes("5", -1);
    EXPECT_THROW(value.get(protocol::utilities::json, ""), globals::exception);
    try {
        value.set(&bytes, "");
        ADD_FAILURE() << "set did not throw";
    } catch (globals::exception const& error) {
        EXPECT_STREQ(error.what(), "Property 'text' holds no Linteger field");
    }
    EXPECT_EQ(field, "kept");
}

TEST(RecordValue, GetAlwaysNamesItsObjectAndSetReadsTheNamedMemberOnlyWhenNamed) {
    card field(3, 12, false);
    property_value<card> value(property::serializer_type, "card", &field, true);
    EXPECT_EQ(value.get(protocol::utilities::json, "first"),
              globals::byte_array(R"({"first":{"suit":"3","rank":"12","is_closed":"0"}})"));

    // rank appears twice on purpose: 4 inside first and 9 at the top. Setting with the name reads
    // the inner object, setting without one reads the outer members, so 12 becomes 4 and then 9.
    globals::byte_array named(R"({"first":{"rank":"4"},"rank":"9"})");
    value.set(&named, "first");
    EXPECT_EQ(field.rank, 4);
    value.set(&named, "");
    EXPECT_EQ(field.rank, 9);
}

namespace {

// A record whose copy fails on demand.
struct fragile : protocol::serializer {
    // Has to be spelled out, since declaring the copy constructor removes the implicit default
    // one.
    fragile() = default;
    fragile(fragile const&) = default;
    fragile& operator=(fragile const& other) {
        // Checked before anything is assigned, so a refused copy leaves the target as it was.
        if (other.does_copy_throw) {
            throw std::runtime_error("copy refused");
        }
        does_copy_throw = other.does_copy_throw;
        return *this;
    }
    bool does_copy_throw = false;
};

}  // namespace

TEST(RecordValue, ASetDataThatThrowsIsLoggedAtCriticalAndReportedAsFalse) {
    std::ostringstream log;
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(log);
    sink->set_pattern("%l %v");
    globals::setup_logger({sink});
    globals::logging_enabled = true;

    fragile field;
    fragile source;
    // The flag sits on the source: set_data assigns from it, the assignment throws, and the
    // property turns that into false.
    source.does_copy_throw = true;
    property_value<fragile> value(property::serializer_type, "step", &field, true);
    EXPECT_FALSE(value.set_data(&source));

    // Global logging is switched off and the sink dropped before the local stream behind it is
    // destroyed.
    globals::logging_enabled = false;
    globals::setup_logger({});
    EXPECT_EQ(log.str(),
              "critical Exception occurred while setting data to property 'step'.\n"
              "Exception: copy refused\n");
}

namespace {

struct counted_card : card {
    counted_card() = default;
    counted_card(counted_card const& other) : card(other) {}
    counted_card& operator=(counted_card const& other) {
        card::operator=(other);
        return *this;
    }
    ~counted_card() override { ++destructions; }
    // Shared by all objects of the type, so a test sets it to zero before measuring.
    static inline int destructions = 0;
};

}  // namespace

TEST(RecordValue, DestroyingThePropertyLeavesItsFieldAlone) {
    counted_card field;
    field.rank = 8;
    // Reset after the field is built, so only what happens from here on is counted.
    counted_card::destructions = 0;
    auto value = std::make_unique<property_value<counted_card>>(property::serializer_type, "card",
                                                                &field, true);
    value.reset();
    EXPECT_EQ(counted_card::destructions, 0);
    EXPECT_EQ(field.rank, 8);
    EXPECT_EQ(field.serialize(protocol::utilities::json),
              globals::byte_array(R"({"suit":"0","rank":"8","is_closed":"0"})"));
}

TEST_F(PropertyEntries, AddPropertyRegistersEachFieldWithItsTag) {
    struct fields : protocol::serializer {
        bool flag = false;
        // std::int64_t may be long where the samples above use long long; the two are distinct
        // types, and both must lead to a 64-bit tag.
        std::int64_t signed_64 = 0;
        std::uint64_t unsigned_64 = 0;
        card nested;
    } object;
    object.add_property("flag", &object.flag, false);
    object.add_property("signed_64", &object.signed_64);
    object.add_property("unsigned_64", &object.unsigned_64);
    object.add_property("nested", &object.nested);
    // A null field is not registered: five calls give four properties and one recorded entry.
    object.add_property("missing", static_cast<int*>(nullptr));

    // Read straight from the registrator, since take_entries expects the property source and this
    // entry comes from the serializer one.
    auto const records = vt_registrator::recorded();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].line, 92);
    EXPECT_EQ(records[0].file, "protocol/inc/protocol/serializer");
    EXPECT_EQ(records[0].function, "add_property");
    vt_registrator::clear_recorded();

    struct expected_property {
        char const* name;
        property::type tag;
        bool flag;
        void* data;
    };
    expected_property const expected[] = {
        {"flag", property::boolean_type, false, &object.flag},
        {"signed_64", property::linteger_type, true, &object.signed_64},
        {"unsigned_64", property::ullinteger_type, true, &object.unsigned_64},
        {"nested", property::serializer_type, true, &object.nested}};
    // Properties are kept in registration order, which lets them be compared by index.
    auto const& registered = object.properties();
    ASSERT_EQ(registered.size(), std::size(expected));
    for (std::size_t i = 0; i < registered.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(registered[i].first, expected[i].name);
        EXPECT_EQ(registered[i].second->get_name(), expected[i].name);
        EXPECT_EQ(registered[i].second->get_type(), expected[i].tag);
        EXPECT_EQ(registered[i].second->get_flag(), expected[i].flag);
        EXPECT_FALSE(registered[i].second->is_collection());
        EXPECT_EQ(registered[i].second->get_data(), expected[i].data);
    }
}
