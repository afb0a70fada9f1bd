/*
 * Checks protocol::serializer from the outside, through small subclasses whose constructors
 * register pointers to their own fields under JSON names. The tests feed JSON to deserialize and
 * then look at those fields, or compare the form that serialize gives before and after. Several
 * helper properties override set, get or the destructor and report through a pointer to a counter
 * or flag in the test, which therefore has to outlive the object. The later tests use records that
 * register their properties on the first look, and count how often that registration runs.
 */
#include <protocol/serializer.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <globals/vt_registrator.h>
#include <test_support/threads_at_once.h>

using protocol::property;
using protocol::property_value;

namespace {

// The record held inside sample. Its properties point at the fields of this very object, so it has
// to stay where it was built while they are in use.
struct inner : protocol::serializer {
    inner() : protocol::serializer("inner.xml") {
        add_property("value", &value);
        add_property("label", &label);
        add_property("share", &share);
    }
    int value = 1;
    std::string label = "inner";
    double share = 0.25;
};

// The usual target of the reading tests, with one field of each kind they feed. The defaults
// matter: tests compare against 7, "text" and "inner" to tell a field that was read from one that
// was left alone.
struct sample : protocol::serializer {
    sample() : protocol::serializer("sample.xml") {
        add_property("number", &number);
        add_property("real", &real);
        add_property("text", &text);
        add_property("moment", &moment);
        // Registers the record by address, like the plain fields. All members are already built
        // when the constructor body runs, so nested has its own properties by then.
        add_property("nested", &nested);
    }
    int number = 7;
    double real = 0.5;
    std::string text = "text";
    globals::date_time moment = globals::date_time(86400000);
    inner nested;
};

// An int property that throws from its next set when armed.
class failing_property : public property_value<int> {
public:
    failing_property(int* data, bool* is_armed)
        : property_value<int>(property::integer_type, "failing", data, true),
          m_is_armed(is_armed) {}
    void set(globals::byte_array* bytes, std::string const& name) override {
        // The flag is cleared before the throw, so it trips once. A later set, whether it puts an
        // old value back or belongs to a second read, goes through to the base.
        if (*m_is_armed) {
            *m_is_armed = false;
            throw globals::exception("set refused");
        }
        property_value<int>::set(bytes, name);
    }

private:
    bool* m_is_armed;
};

// Shows when an object frees a property it was handed by raw pointer: the count goes up at the
// moment of destruction, not at the end of the test.
class counted_property : public property_value<int> {
public:
    counted_property(int* data, int* destructions)
        : property_value<int>(property::integer_type, "counted", data, true),
          m_destructions(destructions) {}
    ~counted_property() override { ++*m_destructions; }

private:
    int* m_destructions;
};

// Joins count copies of part. Unlike the string(count, char) constructor it can repeat a sequence
// of several bytes, such as one UTF-8 letter; a count of 0 gives an empty string.
std::string repeated(std::string const& part, std::size_t count) {
    std::string out;
    out.reserve(part.size() * count);
    for (std::size_t index = 0; index < count; ++index) {
        out += part;
    }
    return out;
}

// An int property that counts how often its value is asked for.
class watched_property : public property_value<int> {
public:
    watched_property(int* data, int* reads)
        : property_value<int>(property::integer_type, "watched", data, true), m_reads(reads) {}
    globals::byte_array get(protocol::utilities::protocol_type type,
                            std::string const& name) const override {
        // The method is const, but the counter lives in the test behind a pointer, so it can still
        // be raised here.
        ++*m_reads;
        return property_value<int>::get(type, name);
    }

private:
    int* m_reads;
};

// A record holding a watched value, and an object holding the record and its own.
struct watched_record : protocol::serializer {
    explicit watched_record(int* reads) : protocol::serializer("watched_record.xml") {
        create_property("watched", new watched_property(&watched, reads));
        add_property("value", &value);
    }
    int watched = 1;
    int value = 2;
};

struct watched_sample : protocol::serializer {
    // The same counter goes to the nested record, so reads adds up the requests made at both
    // levels.
    explicit watched_sample(int* reads)
        : protocol::serializer("watched_sample.xml"), nested(reads) {
        create_property("watched", new watched_property(&watched, reads));
        add_property("number", &number);
        add_property("nested", &nested);
    }
    int watched = 3;
    int number = 4;
    watched_record nested;
};

// An object whose unknown member nests arrays down to `depth` levels in all.
std::string nested_to_depth(int depth) {
    // The object itself is the first level, so depth 64 gives 63 opening and 63 closing brackets.
    // Depth has to be at least 2: at 1 no bracket is left and the member has no value, which is
    // not JSON.
    return R"({"unknown":)" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
}

}  // namespace

// A property points at a field of the object that registered it. If copying carried properties
// along, reading into the copy would write into the original's fields.
TEST(Serializer, CopiesTakeTheTemplateButNeverTheProperties) {
    int field = 1;
    protocol::serializer original("original.xml");
    original.add_property("field", &field);

    protocol::serializer copy(original);
    EXPECT_EQ(copy.get_template_file(), "original.xml");
    EXPECT_TRUE(copy.properties().empty());

    int own = 2;
    protocol::serializer assigned("assigned.xml");
    assigned.add_property("own", &own);
    // Assignment takes the template name but leaves the target's own property list as it was,
    // neither emptied nor extended.
    assigned = original;
    EXPECT_EQ(assigned.get_template_file(), "original.xml");
    ASSERT_EQ(assigned.properties().size(), 1u);
    EXPECT_EQ(assigned.properties()[0].first, "own");

    // Names both fields on purpose. Only "own" is a property of assigned, so own becomes 6, while
    // "field" counts as an unknown member and the original's variable stays 1.
    globals::byte_array bytes(R"({"field":"5","own":"6"})");
    ASSERT_TRUE(assigned.deserialize(bytes));
    EXPECT_EQ(own, 6);
    EXPECT_EQ(field, 1);

    assigned.set_template_file("other.xml");
    EXPECT_EQ(assigned.get_template_file(), "other.xml");
}

TEST(Serializer, ARepeatedNameReplacesAndFreesTheOlderInPlace) {
    int destructions = 0;
    int first = 1;
    int second = 2;
    int last = 3;
    {
        protocol::serializer object;
        object.create_property("value", new counted_property(&first, &destructions));
        object.add_property("last", &last);
        // The same name again: the older property is destroyed at once, so the count is already 1
        // inside the block. The new one takes index 0, ahead of "last", and the list stays at two.
        object.create_property("value", new counted_property(&second, &destructions));
        EXPECT_EQ(destructions, 1);
        ASSERT_EQ(object.properties().size(), 2u);
        EXPECT_EQ(object.properties()[0].first, "value");
        EXPECT_EQ(object.properties()[0].second->get_data(), &second);

        // Recording is state shared through static calls, so it is switched on and emptied just
        // before the null registration and switched off right after. The null property leaves one
        // record and does not change the list.
        vt_registrator::set_recording(true);
        vt_registrator::clear_recorded();
        object.create_property("null", nullptr);
        EXPECT_EQ(vt_registrator::recorded().size(), 1u);
        vt_registrator::set_recording(false);
        EXPECT_EQ(object.properties().size(), 2u);
    }
    // The end of the block frees the property that was still registered, the second destruction. A
    // count of 3 would mean the replaced one was freed twice.
    EXPECT_EQ(destructions, 2);
}

TEST(Serializer, ReadsNumbersNullsAndUnknownMembersLeniently) {
    sample object;
    // Numbers arrive here as bare JSON numbers, whereas other tests send them as text such as "5";
    // both forms are read. The null leaves text at its default, "extra" is passed over with all it
    // holds, and "nested" changes value but not label.
    globals::byte_array bytes(
        R"({"number":-12,"real":2.5e-3,"text":null,"extra":[1,{"a":2}],"nested":{"value":4}})");
    ASSERT_TRUE(object.deserialize(bytes));
    EXPECT_EQ(object.number, -12);
    EXPECT_EQ(object.real, 2.5e-3);
    EXPECT_EQ(object.text, "text");
    EXPECT_EQ(object.nested.value, 4);
    EXPECT_EQ(object.nested.label, "inner");
}

TEST(Serializer, APropertyWithoutDataWritesNullAndReadsBackUnchanged) {
    protocol::serializer object;
    // The property has a null data pointer, and the object takes ownership of it. Writing gives
    // null instead of following the pointer, and since a null changes nothing when read, the same
    // bytes are accepted again.
    object.create_property(
        "missing", new property_value<int>(property::integer_type, "missing", nullptr, true));
    globals::byte_array bytes = object.serialize(protocol::utilities::json);
    EXPECT_EQ(bytes, globals::byte_array(R"({"missing":null})"));
    EXPECT_TRUE(object.deserialize(bytes));
}

TEST(Serializer, TheNamedFormReadsOnlyItsMember) {
    sample object;
    // Both members would fit the object, so ending with 2 shows that "second" was picked by name
    // and "first" was not applied on the way.
    globals::byte_array bytes(R"({"first":{"number":"1"},"second":{"number":"2"}})");
    ASSERT_TRUE(object.deserialize(bytes, "second"));
    EXPECT_EQ(object.number, 2);
    // A name the text does not hold makes the read fail, and number keeps the 2 from the read
    // before.
    EXPECT_FALSE(object.deserialize(bytes, "third"));
    EXPECT_EQ(object.number, 2);
}

// Reading is all or nothing. Whether the fault lies in the text, in one value or deep in a record,
// deserialize returns false and members that were good before the fault keep their old values.
TEST(Serializer, RefusedInputLeavesTheObjectAsItWas) {
    struct refusal_case {
        char const* name;
        std::string bytes;
        // Cases that give only a name and bytes take this default. The last case puts long_text
        // here: 720 * 1024 letters of 2 bytes are 1,474,560 bytes, which tripled are 4,423,680,
        // past the 4,194,304 of 4 MiB. The size limit on input must not stop such an object from
        // being restored.
        std::string text_before = "text";
    };
    // Non-ASCII text triples when written: the object's own form is past 4 MiB.
    std::string const long_text = repeated("\xc3\xa9", 720 * 1024);
    // Many cases sit just past a limit. 2147483648 is one more than a 32-bit int holds;
    // 9007199254740993 is 2^53 + 1, which a double rounds to 9007199254740992; 2023 is not a leap
    // year; "QR==" decodes to the same byte as "QQ==" but leaves a set bit among the four unused
    // ones. The json delimiter is needed where the value itself holds a parenthesis followed by a
    // quote, and the explicit length 27 keeps the string from ending at its first NUL.
    refusal_case const cases[] = {
        {"empty", ""},
        {"not JSON", "number=5"},
        {"an array", R"([{"number":"5"}])"},
        {"a string", R"("number")"},
        {"trailing garbage", R"({"number":"5"}x)"},
        {"unreadable integer", R"({"number":"5x"})"},
        {"integer out of range", R"({"number":"2147483648"})"},
        {"fractional number for an integer", R"({"number":1.5})"},
        {"integer past exact doubles", R"({"number":9007199254740993})"},
        {"boolean for an integer", R"({"number":true})"},
        {"object for an integer", R"({"number":{}})"},
        {"number for a text", R"({"text":5})"},
        {"malformed base64", R"({"text":{"b64":"!!!!"}})"},
        {"non-canonical base64", R"({"text":{"b64":"QR=="}})"},
        {"more than b64", R"({"text":{"b64":"QQ==","x":1}})"},
        {"impossible date", R"({"moment":"2023-02-29T00:00:00.000Z"})"},
        {"text for a record", R"({"nested":"x"})"},
        {"bad nested value after good members",
         R"({"number":"9","text":"new","nested":{"value":"x"}})"},
        {"nesting past 64", nested_to_depth(65)},
        {"over 4 MiB", R"({"text":")" + std::string(4 * 1024 * 1024, 'a') + R"("})"},
        {"nan for a real", R"({"real":"nan"})"},
        {"inf for a real", R"({"real":"inf"})"},
        {"-infinity for a real", R"({"real":"-infinity"})"},
        {"NaN spelled otherwise", R"json({"real":"-NaN(1)"})json"},
        {"nan for an integer", R"({"number":"nan"})"},
        {"a JSON number past the doubles", R"({"real":1e999})"},
        {"a non-finite real in a record after good members",
         R"({"number":"9","nested":{"label":"new","share":"nan"}})"},
        {"a repeated name", R"({"a":{"":""},"a":""})"},
        {"a repeated property", R"({"number":"1","number":"2"})"},
        {"a repeated name in a record", R"({"nested":{"value":"1","value":"2"}})"},
        {"a repeated name deep in an unknown member", R"({"x":[1,{"y":[{"k":1,"k":{}}]}]})"},
        {"a name repeated through an escape", R"({"number":"1","numb\u0065r":"2"})"},
        {"a name repeated through a surrogate pair",
         "{\"\\ud83c\\udca1\":1,\"\xf0\x9f\x82\xa1\":2}"},
        // Qt's parser compares names holding a raw NUL only up to it: "b<NUL>r" and
        // "b<NUL>x" are one name to it.
        {"names with a raw NUL", std::string("{\"b\0r\":{\"\":1},\"b\0x\":{\"\":2}}", 27)},
        {"a name with a raw control character", "{\"number\x01\":\"1\"}"},
        // Qt's parser takes an escaped surrogate without its other half for U+FFFD
        // beside a name without escapes, and loses the value that name replaces.
        {"a lone surrogate beside U+FFFD", "{\"\\ud800\":{\"\":1},\"\xEF\xBF\xBD\":{\"\":2}}"},
        {"a lone low surrogate beside U+FFFD", "{\"\\udc00\":{},\"\xEF\xBF\xBD\":\"\"}"},
        {"a letter and a lone surrogate beside the letter and U+FFFD",
         "{\"x\\ud800\":{},\"x\xEF\xBF\xBD\":{}}"},
        {"a reversed surrogate pair beside two U+FFFD",
         "{\"\\udc00\\ud800\":{},\"\xEF\xBF\xBD\xEF\xBF\xBD\":{}}"},
        {"a lone surrogate alone", R"({"number":"1","nested":{"\ud800":1}})"},
        {"a surrogate pair beside its own bytes, in a record",
         "{\"nested\":{\"\\ud83c\\udca1\":{},\"\xf0\x9f\x82\xa1\":{}}}"},
        {"a byte-order mark beside its escape", "{\"\xEF\xBB\xBFx\":{},\"\\ufeffx\":{}}"},
        // Qt's document holds a name without escapes without a leading byte-order
        // mark: it would show and write the two names as one.
        {"a byte-order mark beside the bare name",
         "{\"\xEF\xBB\xBFx\":{},\"x\":{},\"number\":\"5\"}"},
        {"a byte-order mark before a property's name beside it",
         "{\"number\":\"5\",\"\xEF\xBB\xBFnumber\":\"6\"}"},
        {"a bad nested value over a form past 4 MiB",
         R"({"number":"9","text":"new","nested":{"value":"x"}})", long_text},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each case, so a refusal that did change something cannot spill over
        // into the next one.
        sample object;
        object.text = c.text_before;
        // The written form stands for the state of the whole object, nested record included, so a
        // change to any registered field shows up without checking the fields one by one.
        globals::byte_array const before = object.serialize(protocol::utilities::json);
        globals::byte_array bytes(c.bytes);
        EXPECT_FALSE(object.deserialize(bytes));
        // Compared with == inside EXPECT_TRUE because EXPECT_EQ would print both forms on a
        // mismatch, and one of them is over 4 MiB.
        EXPECT_TRUE(object.serialize(protocol::utilities::json) == before);
    }

    sample object;
    // The other side of the limit: 64 levels are read, while the 65 among the cases above are
    // refused.
    globals::byte_array deep(nested_to_depth(64));
    EXPECT_TRUE(object.deserialize(deep));
}

// The look-alikes of refused input: a name may repeat in another object, and a
// string may hold anything.
TEST(Serializer, ReadsNamesRepeatedOnlyAcrossObjectsAndTextThatLooksLikeJson) {
    struct accepted_case {
        char const* name;
        std::string bytes;
    };
    // Each text carries a top-level "number" of "5", while a new sample holds 7. Finding 5
    // afterwards shows the read got to that member and was not just reported as a success.
    accepted_case const cases[] = {
        {"the same name in sibling objects",
         R"({"x":[{"k":1},{"k":2}],"nested":{"value":"5"},"y":{"value":"6"},"number":"5"})"},
        {"the same name in an object and its member",
         R"({"number":"5","x":{"number":{"number":"x"}}})"},
        {"a text holding repeated names", R"({"text":"{\"number\":1,\"number\":2}","number":"5"})"},
        {"names that differ only in an escape's case",
         R"({"number":"5","\u00e9":1,"\u00c9":2,"\u00E9x":3})"},
        {"brackets and quotes inside names", R"({"}{[\"":1,"]\"":2,"\\":3,"\\\\":4,"number":"5"})"},
        {"a surrogate pair, lone surrogates in texts, an escaped byte-order mark beside the "
         "bare name",
         "{\"\\ud83c\\udca1\":1,\"\\ufeffx\":\"\\ud800\",\"x\":2,\"number\":\"5\"}"},
        {"a byte-order mark before an escape beside the bare name",
         "{\"\xEF\xBB\xBF\\u0078\":1,\"x\":2,\"number\":\"5\"}"},
        {"brackets past 64 inside a text",
         R"({"text":")" + std::string(100, '[') + R"(","number":"5"})"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        sample object;
        globals::byte_array bytes(c.bytes);
        EXPECT_TRUE(object.deserialize(bytes));
        EXPECT_EQ(object.number, 5);
    }
}

// A read keeps only the values it is about to change: members it does not read,
// in the object or in its records, are never written out, whatever their size.
TEST(Serializer, AReadAsksOnlyForTheValuesItChanges) {
    int reads = 0;
    watched_sample object(&reads);

    // Neither level names its watched property, so the count has to stay 0 although both the
    // object and its record are changed.
    globals::byte_array other_members(R"({"number":"5","nested":{"value":"6"}})");
    ASSERT_TRUE(object.deserialize(other_members));
    EXPECT_EQ(reads, 0);

    // The number is good and the nested value is not, so number has to go back to the 5 of the
    // previous read. Restoring it must not ask for the watched values either.
    globals::byte_array refused(R"({"number":"7","nested":{"value":"x"}})");
    EXPECT_FALSE(object.deserialize(refused));
    EXPECT_EQ(object.number, 5);
    EXPECT_EQ(reads, 0);

    // Each value it changes is asked for once, to be kept.
    globals::byte_array watched(R"({"watched":"8","nested":{"watched":"9"}})");
    // One request for the object's own watched value and one for the record's make the 2 expected
    // below. A higher count would mean a value was written out more than once.
    ASSERT_TRUE(object.deserialize(watched));
    EXPECT_EQ(object.watched, 8);
    EXPECT_EQ(object.nested.watched, 9);
    EXPECT_EQ(reads, 2);
}

// A JSON object is complete only with its last brace, so no shorter prefix of the written form may
// be accepted. The source differs from the defaults, so a prefix applied in part would change the
// target.
TEST(Serializer, EveryTruncationOfAValidTextIsRefused) {
    sample source;
    source.number = 123;
    source.text = "truncated, here";
    source.nested.value = 99;
    globals::byte_array const full = source.serialize(protocol::utilities::json);
    sample object;
    globals::byte_array const before = object.serialize(protocol::utilities::json);
    // Starts at 0, the empty input, and stops one byte short of the full text, which would be
    // accepted.
    for (std::size_t length = 0; length < full.size(); ++length) {
        SCOPED_TRACE(length);
        globals::byte_array bytes(full.substr(0, length));
        EXPECT_FALSE(object.deserialize(bytes));
        // ASSERT ends the test at the first change: the same object serves all lengths, so each
        // later comparison would fail for that same reason.
        ASSERT_EQ(object.serialize(protocol::utilities::json), before);
    }
}

TEST(Serializer, ASetThatThrowsMidwayRestoresWhatWasAlreadyRead) {
    int number = 1;
    int guarded = 2;
    std::string text = "old";
    bool is_armed = true;
    protocol::serializer object;
    object.add_property("number", &number);
    // Registered between the two plain properties, so the refusal comes from the middle one of
    // three. The exception does not reach the caller: deserialize returns false and number is back
    // at 1.
    object.create_property("failing", new failing_property(&guarded, &is_armed));
    object.add_property("text", &text);

    globals::byte_array bytes(R"({"number":"10","failing":"20","text":"new"})");
    EXPECT_FALSE(object.deserialize(bytes));
    EXPECT_EQ(number, 1);
    EXPECT_EQ(guarded, 2);
    EXPECT_EQ(text, "old");

    // The same bytes again. The flag was cleared by the first attempt, so all three values now go
    // in, which also shows that the failed read left the object usable.
    EXPECT_TRUE(object.deserialize(bytes));
    EXPECT_EQ(number, 10);
    EXPECT_EQ(guarded, 20);
    EXPECT_EQ(text, "new");
}

namespace {

// A record that registers its properties on the first look at them, counting how
// often it does.
struct lazy_record : protocol::serializer {
    explicit lazy_record(int* builds) : protocol::serializer("lazy_record.xml"), builds(builds) {
        // Only hands over the function; value and label are registered when something first looks
        // at the properties, which is what the builds counter makes visible.
        build_properties_on_first_look(&register_properties);
    }
    // The base copy brings no properties, so the copy has to ask for its own build, which then
    // registers the addresses of its own fields. It shares the counter with the original, so
    // builds of both add up.
    lazy_record(lazy_record const& other)
        : protocol::serializer(other), value(other.value), label(other.label),
          builds(other.builds) {
        build_properties_on_first_look(&register_properties);
    }
    // Takes over the values only. Properties this object may already have keep pointing at its own
    // fields and so show the new values, and its counter stays the one it was built with.
    lazy_record& operator=(lazy_record const& other) {
        protocol::serializer::operator=(other);
        value = other.value;
        label = other.label;
        return *this;
    }

    // Static, so that it can be passed as a plain function; the object comes in as an argument.
    // The cast down holds because only the constructors of lazy_record hand this function over,
    // each for its own object.
    static void register_properties(protocol::serializer& object) {
        auto& record = static_cast<lazy_record&>(object);
        ++*record.builds;
        record.add_property("value", &record.value);
        record.add_property("label", &record.label);
    }

    int value = 1;
    std::string label = "lazy";
    int* builds;
};

// An object holding a lazy record.
struct lazy_holder : protocol::serializer {
    explicit lazy_holder(int* builds) : protocol::serializer("lazy_holder.xml"), nested(builds) {
        add_property("nested", &nested);
    }
    // Copying is ruled out because the base would not carry the "nested" property over, and the
    // copy would then write an object without it.
    lazy_holder(lazy_holder const&) = delete;
    lazy_holder& operator=(lazy_holder const&) = delete;
    lazy_record nested;
};

// Gives the names in the order they are listed. Calling properties() is itself a first look, so
// this builds a lazy record that was not built yet.
std::vector<std::string> names_of(protocol::serializer const& object) {
    std::vector<std::string> names;
    for (auto const& [name, value] : object.properties()) {
        names.push_back(name);
    }
    return names;
}

}  // namespace

// Properties built on the first look are there on every road that lists, finds,
// writes or reads them, whichever comes first, in the order they were registered,
// and built once. A copy builds its own over its own fields.
TEST(Serializer, PropertiesBuiltOnFirstLookAreSeenOnEveryRoad) {
    using names = std::vector<std::string>;
    struct road_case {
        char const* name;
        // Takes the road first, on the record seen as a bare serializer; gives the
        // record whose properties are then looked at.
        std::function<protocol::serializer const&(lazy_record& record)> take;
        names expected;
        char const* written;  // the looked-at record's form afterwards
    };
    int value = 9;
    // Lives outside the cases because the copying case returns a reference to what it holds, and
    // that record is still looked at after the function has returned.
    std::unique_ptr<lazy_record> copy;
    road_case const cases[] = {
        {"properties()",
         [](lazy_record& record) -> protocol::serializer const& {
             EXPECT_EQ(names_of(record), (names{"value", "label"}));
             return record;
         },
         {"value", "label"},
         R"({"value":"1","label":"lazy"})"},
        {"a property found by name and replaced in place",
         [&value](lazy_record& record) -> protocol::serializer const& {
             protocol::serializer& bare = record;
             // The lookup by name has to build first. Then "value" is found and replaced in place,
             // and the form shows 9 from the local variable. If the build came after this call, it
             // would replace the new property and the form would show 1.
             bare.add_property("value", &value);
             return record;
         },
         {"value", "label"},
         R"({"value":"9","label":"lazy"})"},
        {"a property of its own, after the built ones",
         [&value](lazy_record& record) -> protocol::serializer const& {
             protocol::serializer& bare = record;
             // Ends up third because the build runs before the new property is appended; without
             // that, "own" would be listed ahead of "value".
             bare.add_property("own", &value);
             return record;
         },
         {"value", "label", "own"},
         R"({"value":"1","label":"lazy","own":"9"})"},
        {"serialize",
         [](lazy_record& record) -> protocol::serializer const& {
             protocol::serializer const& bare = record;
             EXPECT_EQ(bare.serialize(protocol::utilities::json),
                       R"({"value":"1","label":"lazy"})");
             return record;
         },
         {"value", "label"},
         R"({"value":"1","label":"lazy"})"},
        {"serialize by name",
         [](lazy_record& record) -> protocol::serializer const& {
             protocol::serializer const& bare = record;
             EXPECT_EQ(bare.serialize("named", protocol::utilities::json),
                       R"({"named":{"value":"1","label":"lazy"}})");
             return record;
         },
         {"value", "label"},
         R"({"value":"1","label":"lazy"})"},
        {"deserialize",
         [](lazy_record& record) -> protocol::serializer const& {
             protocol::serializer& bare = record;
             globals::byte_array bytes(R"({"value":"5"})");
             EXPECT_TRUE(bare.deserialize(bytes));
             return record;
         },
         {"value", "label"},
         R"({"value":"5","label":"lazy"})"},
        {"deserialize by name",
         [](lazy_record& record) -> protocol::serializer const& {
             protocol::serializer& bare = record;
             globals::byte_array bytes(R"({"named":{"label":"read"}})");
             EXPECT_TRUE(bare.deserialize(bytes, "named"));
             return record;
         },
         {"value", "label"},
         R"({"value":"1","label":"read"})"},
        {"a copy",
         [&copy](lazy_record& record) -> protocol::serializer const& {
             // Set to 6 before the copy and 7 after it. The 6 in the expected form shows that the
             // copy took the value over and that its properties point at its own field, not at the
             // original's.
             record.value = 6;
             copy = std::make_unique<lazy_record>(record);
             record.value = 7;
             return *copy;
         },
         {"value", "label"},
         R"({"value":"6","label":"lazy"})"},
    };
    for (road_case const& c : cases) {
        SCOPED_TRACE(c.name);
        int builds = 0;
        lazy_record record(&builds);
        protocol::serializer const& looked_at = c.take(record);
        EXPECT_EQ(names_of(looked_at), c.expected);
        // A second look after names_of: it has to find the properties already there, or the count
        // checked below would go past 1.
        EXPECT_EQ(looked_at.serialize(protocol::utilities::json), c.written);
        // The copy holds a pointer to this round's builds, so it is dropped before that variable
        // goes out of scope. Dropping it ahead of the count also shows that its end builds
        // nothing. In the copying case only the copy was looked at, so the count is 1 there too.
        copy.reset();
        EXPECT_EQ(builds, 1);
    }
}

// A record held by another object is built when the holder writes or reads it, and
// a record nobody looked at is never built, not even as it ends.
TEST(Serializer, PropertiesBuiltOnFirstLookAreSeenInsideAHolderAndNeverBuiltUnseen) {
    int builds = 0;
    {
        // Const, so the nested record has to be built through a const path, from inside the
        // writing of its holder.
        lazy_holder const holder(&builds);
        EXPECT_EQ(holder.serialize(protocol::utilities::json),
                  R"({"nested":{"value":"1","label":"lazy"}})");
    }
    {
        lazy_holder holder(&builds);
        globals::byte_array bytes(R"({"nested":{"value":"3"}})");
        EXPECT_TRUE(holder.deserialize(bytes));
        EXPECT_EQ(holder.nested.value, 3);
    }
    // One build for each of the two holders, the first caused by writing and the second by
    // reading.
    EXPECT_EQ(builds, 2);
    { lazy_record const unseen(&builds); }
    // Still 2: constructing and destroying a record without looking at it does not run its
    // registration.
    EXPECT_EQ(builds, 2);
}

// Const objects may be read from several threads at once, the first look that builds
// their properties included: every thread sees them whole, and they are built once.
TEST(Serializer, PropertiesBuiltOnFirstLookAreSafeFromSeveralThreadsAtOnce) {
    constexpr std::size_t threads = 4;
    constexpr int rounds = 200;
    std::string const expected = R"({"value":"1","label":"lazy"})";
    for (int round = 0; round < rounds; ++round) {
        int builds = 0;
        // New objects each round, because an object has only one first look; repeating the round
        // gives the threads more chances to meet in it.
        lazy_record const record(&builds);
        lazy_holder const holder(&builds);
        // One slot for each thread, sized beforehand, so the threads write to separate elements
        // and the vectors are not resized while they run.
        std::vector<std::string> written(threads);
        std::vector<std::size_t> listed(threads);
        test_support::run_at_once(threads, [&](std::size_t i) {
            written[i] = record.serialize(protocol::utilities::json);
            listed[i] = holder.nested.properties().size();
        });
        ASSERT_EQ(builds, 2) << "round " << round;
        for (std::size_t i = 0; i < threads; ++i) {
            ASSERT_EQ(written[i], expected) << "round " << round << ", thread " << i;
            ASSERT_EQ(listed[i], 2U) << "round " << round << ", thread " << i;
        }
    }
}
