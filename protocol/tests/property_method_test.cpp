/*
 * Holds a property that works through an owner's getter and setter to the behaviour of one that
 * points straight at a field. A typed suite feeds both the same value and bytes and compares what
 * they return, serialize and restore after a refused read. Smaller suites then cover accessor
 * shapes, the address handed out by get_data, failing setters, null arguments and references found
 * through a finder. Setters count or name their calls, so a test can tell a write to the owner
 * from a change held only inside the property.
 */
#include <protocol/property_method.h>

#include <climits>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>

#include <protocol/serializer.h>

#include "property_entries.h"
#include "records.h"
#include "reference_item.h"

using protocol::property;
using protocol::property_method;
using protocol::property_value;
using test_records::card;
using test_references::item;

namespace {

// Per type: a value unlike the default one, and bytes of another value.
template <typename T>
struct parity;
template <>
struct parity<bool> {
    static bool value() { return true; }
    static std::string bytes() { return "0"; }
};
template <>
struct parity<int> {
    static int value() { return INT_MIN; }
    static std::string bytes() { return "17"; }
};
template <>
struct parity<long long> {
    static long long value() { return LLONG_MAX; }
    static std::string bytes() { return "-1"; }
};
template <>
struct parity<unsigned> {
    static unsigned value() { return UINT_MAX; }
    static std::string bytes() { return "3"; }
};
template <>
struct parity<unsigned long long> {
    static unsigned long long value() { return ULLONG_MAX; }
    static std::string bytes() { return "4"; }
};
template <>
struct parity<double> {
    static double value() { return 1.0 / 3.0; }
    static std::string bytes() { return "0.1"; }
};
template <>
struct parity<std::string> {
    static std::string value() { return "poker, seka"; }
    static std::string bytes() { return "badugi"; }
};
template <>
struct parity<globals::byte_array> {
    // The length is given because the first byte is zero: built from the literal alone, the string
    // would be empty.
    static globals::byte_array value() { return globals::byte_array(std::string("\x00\xff", 2)); }
    static std::string bytes() { return "stream"; }
};
template <>
struct parity<globals::date_time> {
    // The count is in milliseconds: 1709251199999 is 2024-02-29T23:59:59.999Z, so the last digits
    // check that the fraction survives.
    static globals::date_time value() { return globals::date_time(1709251199999LL); }
    static std::string bytes() { return "1970-01-01T00:00:00.001Z"; }
};
template <>
struct parity<card> {
    static card value() { return card(2, 11, true); }
    static std::string bytes() { return R"({"suit":"3","rank":"4","is_closed":"0"})"; }
};
template <>
struct parity<item*> {
    // Calls item::add each time, so a test takes the pointer once and shares it between its
    // owners.
    static item* value() { return item::add(7); }
    static std::string bytes() { return R"({"label":"read"})"; }
};

// An owner whose value lives behind accessors of every shape. It counts the writes
// that reach it.
template <typename T>
struct owner : protocol::serializer {
    owner() : protocol::serializer("owner.xml") {}

    T get_by_value() const { return value; }
    T const& get_by_reference() const { return value; }
    T get_plainly() { return value; }
    void set_by_value(T v) {
        value = v;
        ++writes;
    }
    void set_by_reference(T const& v) {
        value = v;
        ++writes;
    }

    T value{};
    // Both setters raise this; assigning value directly does not, which lets a test prepare an
    // owner without disturbing the count.
    int writes = 0;
};

template <typename T>
class MethodProperty : public test_references::ItemReferences {
protected:
    // Deduced from T by the library, so a new type in the list below needs only a parity
    // specialization here.
    static constexpr property::type tag = protocol::detail::tag_of<T>();
};

using method_types =
    testing::Types<bool, int, long long, unsigned, unsigned long long, double, std::string,
                   globals::byte_array, globals::date_time, card, item*>;
TYPED_TEST_SUITE(MethodProperty, method_types);

}  // namespace

// A method property answers every reading operation exactly as a field property of
// the same tag over the same value, and a set from the same bytes leaves the same
// value behind.
TYPED_TEST(MethodProperty, ReadsAndWritesLikeAFieldPropertyOfTheSameTag) {
    using T = TypeParam;
    owner<T> through_methods;
    owner<T> through_field;
    // One call to value() feeds both owners, so for item* they share one object and their finder
    // bytes can be equal.
    through_methods.value = through_field.value = parity<T>::value();
    property_method<owner<T>, T> method(this->tag, "v", &through_methods, &owner<T>::get_by_value,
                                        &owner<T>::set_by_value, true);
    property_value<T> field(this->tag, "v", &through_field.value, true);

    // Reads come before the sets, while both properties still stand on the shared starting value;
    // get is tried with a member name and without one.
    for (auto const protocol : {protocol::utilities::json, protocol::utilities::text}) {
        EXPECT_EQ(method.get(protocol, "v"), field.get(protocol, "v"));
        EXPECT_EQ(method.get(protocol, ""), field.get(protocol, ""));
        EXPECT_EQ(method.get_finder_serialization(protocol),
                  field.get_finder_serialization(protocol));
    }
    EXPECT_EQ(method.get_template_file(), field.get_template_file());
    EXPECT_EQ(method.is_null(), field.is_null());

    globals::byte_array bytes(parity<T>::bytes());
    // Each set converts the same bytes for its own target. For int the field turns from
    // -2147483648 to 17, and the method property must hand 17 to its setter.
    method.set(&bytes, "");
    field.set(&bytes, "");
    EXPECT_EQ(method.get(protocol::utilities::json, ""), field.get(protocol::utilities::json, ""));
    // The reads above must not have called the setter, so the count is exactly the one set.
    EXPECT_EQ(through_methods.writes, 1);
    // A value has no finder bytes: both properties record so, in both forms.
    std::vector<entry> const no_finder(std::is_pointer_v<T> ? 0 : 4, {565, "get_finder_helper"});
    // Two properties asked in two formats give four equal entries. A pointer type expects an empty
    // list, because it does have a finder.
    EXPECT_EQ(this->take_entries(), no_finder);
}

// Registered on a serializer, a method property writes the object's bytes as a field
// property does, and reads them back.
TYPED_TEST(MethodProperty, SerializesItsOwnerAsAFieldPropertyWould) {
    using T = TypeParam;
    owner<T> through_methods;
    owner<T> through_field;
    through_methods.value = through_field.value = parity<T>::value();
    through_methods.create_property(
        "v", new property_method<owner<T>, T>(this->tag, "v", &through_methods,
                                              &owner<T>::get_by_reference,
                                              &owner<T>::set_by_reference, true));
    through_field.add_property("v", &through_field.value);

    globals::byte_array bytes = through_field.serialize(protocol::utilities::json);
    EXPECT_EQ(through_methods.serialize(protocol::utilities::json), bytes);

    // Starts from the default value, which parity keeps different from the written one, so
    // matching bytes can only come from the read.
    owner<T> read;
    read.create_property(
        "v", new property_method<owner<T>, T>(this->tag, "v", &read, &owner<T>::get_by_value,
                                              &owner<T>::set_by_value, true));
    EXPECT_TRUE(read.deserialize(bytes));
    EXPECT_EQ(read.serialize(protocol::utilities::json), bytes);
}

// A read refused after the method property was read puts its value back through the
// setter: a record read through a copy, a reference and every plain value alike.
TYPED_TEST(MethodProperty, ARefusedReadPutsTheValueBackThroughTheSetter) {
    using T = TypeParam;
    owner<T> written;
    written.value = parity<T>::value();
    written.add_property("v", &written.value);
    std::string text = written.serialize(protocol::utilities::json);
    // Goes in just before the closing brace, so {"v":...} becomes {"v":...,"after":{"rank":"x"}}.
    // The rank is no number, which makes the read fail after v has been read.
    text.insert(text.size() - 1, R"(,"after":{"rank":"x"})");

    owner<T> read;
    card after;
    read.create_property(
        "v", new property_method<owner<T>, T>(this->tag, "v", &read, &owner<T>::get_by_value,
                                              &owner<T>::set_by_value, true));
    read.add_property("after", &after);
    // Taken before the failed read and compared after it, so both v and the nested card must be
    // back at their starting values.
    globals::byte_array const before = read.serialize(protocol::utilities::json);
    globals::byte_array bytes(text);
    EXPECT_FALSE(read.deserialize(bytes));
    EXPECT_EQ(read.serialize(protocol::utilities::json), before);
    // One write stores the value that was read, the second puts the old one back.
    EXPECT_EQ(read.writes, 2);
    this->take_entries();
}

namespace {

struct counter : protocol::serializer {
    unsigned get_by_value() const { return value; }
    unsigned const& get_by_reference() const { return value; }
    unsigned get_plainly() { return value; }
    void set_by_value(unsigned v) {
        value = v;
        written.push_back("by value");
    }
    void set_by_reference(unsigned const& v) {
        value = v;
        written.push_back("by reference");
    }
    // Stores nothing and always throws, so an attempted write leaves value as it was.
    void refuse(unsigned) { throw std::runtime_error("refused"); }

    unsigned value = 5;
    std::vector<std::string> written;
};

using counter_property = property_method<counter, unsigned>;

// Builds the property over the given accessors.
template <typename Getter, typename Setter>
std::unique_ptr<counter_property> over(counter& owner, Getter getter, Setter setter) {
    // Getter and Setter are deduced, so member functions of different constness and a plain
    // nullptr all reach the constructor with their own type.
    return std::make_unique<counter_property>(property::uinteger_type, "count", &owner, getter,
                                              setter, true);
}

}  // namespace

// Every getter reads the owner's current value; a set goes through the setter given,
// and without a setter the property converts but never writes.
TEST(MethodPropertyShapes, EachGetterReadsAndEachSetterWrites) {
    struct shape_case {
        char const* name;
        std::unique_ptr<counter_property> (*make)(counter&);
        std::vector<std::string> expected_writes;
    };
    // Each writing shape expects two entries: one from set with bytes and one from set_data. The
    // read-only shape expects none.
    shape_case const cases[] = {
        {"const value getter, value setter",
         [](counter& c) { return over(c, &counter::get_by_value, &counter::set_by_value); },
         {"by value", "by value"}},
        {"reference getter, reference setter",
         [](counter& c) { return over(c, &counter::get_by_reference, &counter::set_by_reference); },
         {"by reference", "by reference"}},
        {"plain getter, value setter",
         [](counter& c) { return over(c, &counter::get_plainly, &counter::set_by_value); },
         {"by value", "by value"}},
        {"read-only", [](counter& c) { return over(c, &counter::get_by_value, nullptr); }, {}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        counter owner;
        auto const property = c.make(owner);
        EXPECT_EQ(property->get(protocol::utilities::json, ""), "5");
        // Changed behind the property's back; a value cached at the first get would still answer
        // 5.
        owner.value = 6;
        EXPECT_EQ(property->get(protocol::utilities::json, ""), "6");
        EXPECT_FALSE(property->is_null());
        EXPECT_EQ(property->get_template_file(), "");

        globals::byte_array bytes("9", -1);
        property->set(&bytes, "");
        unsigned const twelve = 12;
        // True even for the read-only property: the source was accepted although no setter exists
        // to store it.
        EXPECT_TRUE(property->set_data(&twelve));
        EXPECT_EQ(owner.written, c.expected_writes);
        // Writing shapes go from 6 to 9 to 12, so the last call wins. The read-only one stays at
        // the 6 assigned directly.
        EXPECT_EQ(owner.value, c.expected_writes.empty() ? 6u : 12u);

        unsigned out = 0;
        property->fill_data(&out);
        EXPECT_EQ(out, owner.value);
    }
}

TEST(MethodPropertyShapes, GetDataKeepsOneAddressHoldingTheLatestValue) {
    counter owner;
    counter_property property(property::uinteger_type, "count", &owner, &counter::get_by_value,
                              &counter::set_by_value, true);
    void* const first = property.get_data();
    EXPECT_EQ(*static_cast<unsigned*>(first), 5u);
    owner.value = 8;
    // The second call is what refreshes the storage, so it must come before first is read again:
    // the 5 there becomes 8.
    EXPECT_EQ(property.get_data(), first);
    EXPECT_EQ(*static_cast<unsigned*>(first), 8u);
    EXPECT_TRUE(owner.written.empty());
}

TEST(MethodPropertyShapes, ASetterThatThrowsIsLoggedAtCriticalAndReportedAsFalse) {
    std::ostringstream log;
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(log);
    sink->set_pattern("%l %v");
    globals::setup_logger({sink});
    globals::logging_enabled = true;

    counter owner;
    counter_property property(property::uinteger_type, "count", &owner, &counter::get_by_value,
                              &counter::refuse, true);
    unsigned const value = 3;
    bool const is_set = property.set_data(&value);

    // Logging is switched off and the sink dropped from the global logger before the local stream
    // it writes to goes away.
    globals::logging_enabled = false;
    globals::setup_logger({});
    EXPECT_FALSE(is_set);
    // The level appears once, so both lines belong to a single message, with the setter's own text
    // after the property name.
    EXPECT_EQ(log.str(),
              "critical Exception occurred while setting data to property 'count'.\n"
              "Exception: refused\n");
}

// A value has no finder and nothing to resolve: validation records what the value
// property does and never writes to the owner.
TEST_F(PropertyEntries, AMethodValueHasNoFinderAndValidationWritesNothing) {
    counter owner;
    counter_property property(property::uinteger_type, "count", &owner, &counter::get_by_value,
                              &counter::set_by_value, true);
    // Leaves a copy of 5 inside the property. If validation wrote that copy back, the owner would
    // drop from 40 to 5.
    property.get_data();
    owner.value = 40;
    property.validate();
    property.validate_safe();
    globals::byte_array bytes("1", -1);
    property.validate_if_possible(&bytes, "create", "");
    EXPECT_EQ(property.get_finder(), nullptr);
    EXPECT_TRUE(owner.written.empty());
    EXPECT_EQ(owner.value, 40u);
    // validate and validate_safe record nothing; the entries come from validate_if_possible and
    // then from get_finder.
    EXPECT_EQ(take_entries(),
              (std::vector<entry>{{894, "validate_if_possible_helper"}, {1321, "get_finder"}}));
}

TEST_F(PropertyEntries, ANullDestinationOrSourceIsRecordedAndNothingMoves) {
    counter owner;
    counter_property property(property::uinteger_type, "count", &owner, &counter::get_by_value,
                              &counter::set_by_value, true);
    property.fill_data(nullptr);
    EXPECT_FALSE(property.set_data(nullptr));
    EXPECT_TRUE(owner.written.empty());
    EXPECT_EQ(take_entries(), (std::vector<entry>{{1329, "fill_data"}, {1360, "set_data"}}));
}

namespace {

// An owner that keeps a reference behind accessors and counts its writes.
struct holder : protocol::serializer {
    item* get_target() const { return target; }
    void set_target(item* value) {
        target = value;
        ++writes;
    }
    item* target = nullptr;
    int writes = 0;
};

using target_property = property_method<holder, item*>;

class MethodReference : public test_references::ItemReferences {
protected:
    // Declared before property, which is given its address: members are built in this order and
    // destroyed in reverse.
    holder owner;
    target_property property{property::serializer_pointer_type,
                             "target",
                             &owner,
                             &holder::get_target,
                             &holder::set_target,
                             true};
};

}  // namespace

// Validation resolves through the property's own finder, made once; only an object
// found (or made, by validate_safe) reaches the owner.
TEST_F(MethodReference, ValidationWritesOnlyAnObjectItResolves) {
    protocol::serializer* const finder = property.get_finder();
    ASSERT_NE(finder, nullptr);
    EXPECT_EQ(property.get_finder(), finder);
    // The finder holds the key that validation searches for. The cast relies on the finder of an
    // item* property being an item::finder.
    static_cast<item::finder*>(finder)->id = 3;

    property.validate();
    EXPECT_EQ(owner.writes, 0);
    EXPECT_EQ(owner.target, nullptr);

    item* const found = item::add(3);
    property.validate();
    EXPECT_EQ(owner.target, found);
    EXPECT_EQ(owner.writes, 1);

    static_cast<item::finder*>(finder)->id = 4;
    item::is_creation_refused() = true;
    // Item 4 is neither found nor made, so the earlier target stays.
    property.validate_safe();
    EXPECT_EQ(owner.target, found);
    EXPECT_EQ(owner.writes, 1);

    item::is_creation_refused() = false;
    property.validate_safe();
    // With creation allowed the same call makes item 4 and hands it to the setter: the second
    // write.
    EXPECT_EQ(owner.target, item::find(4));
    EXPECT_EQ(owner.writes, 2);
}

TEST_F(MethodReference, FinderBytesResolveAnExistingObjectOrMakeOneOnlyWhenAsked) {
    item::finder key;
    key.id = 9;
    globals::byte_array bytes = key.serialize(protocol::utilities::json);

    // With an empty action a missing item is left missing; create makes it.
    property.validate_if_possible(&bytes, "", "");
    EXPECT_EQ(owner.writes, 0);
    property.validate_if_possible(&bytes, "create", "");
    ASSERT_NE(owner.target, nullptr);
    EXPECT_EQ(owner.target->id, 9u);
    EXPECT_EQ(owner.writes, 1);
    EXPECT_EQ(property.get_finder_serialization(protocol::utilities::json), bytes);
}

// Bytes without an object clear the reference through the setter.
TEST_F(MethodReference, ASetWithoutBytesWritesANullReference) {
    // Assigned directly, so the count is still zero when set runs.
    owner.target = item::add(1);
    property.set(nullptr, "");
    EXPECT_EQ(owner.target, nullptr);
    EXPECT_EQ(owner.writes, 1);
    EXPECT_TRUE(property.is_null());
    EXPECT_EQ(property.get_template_file(), "__NULL__");
    item* out = item::add(2);
    property.fill_data(&out);
    EXPECT_EQ(out, nullptr);
}
