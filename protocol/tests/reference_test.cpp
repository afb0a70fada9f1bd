/*
 * Exercises a property that holds a pointer to an item: how it resolves the pointer through a
 * finder, writes it, reads it and reports trouble. A reference is built over the address of a
 * local pointer, so a test sees what a call did in that pointer, in the look-up counts of the item
 * registry and in the captured entries. The validation tables share one starting arrangement, and
 * the finder reaches the property either by setting its id directly or by parsing bytes. The last
 * tests go through a whole serializer, where the finder stands in for the object.
 */
#include <protocol/property.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <globals/vt_registrator.h>
#include <protocol/serializer.h>

#include "property_entries.h"
#include "reference_item.h"

using protocol::property;
using protocol::property_value;
using test_references::item;

namespace {

using reference = property_value<item*>;
class Reference : public test_references::ItemReferences {
protected:
    // Gives the JSON of a finder alone, such as {"id":"2"} for 2, which is the form
    // validate_if_possible reads when its finder name is empty.
    static globals::byte_array finder_bytes(unsigned id) {
        item::finder key;
        key.id = id;
        return key.serialize(protocol::utilities::json);
    }
};

// Where the reference stands before a validation: item 1 is its old object; the
// finder names item 2 (or item 1 for "same").
enum class start { null_found, null_not_found, same, differs_found, differs_not_found };

// One row of a validation table. The expected calls are listed as get, create, creating, so {1, 1,
// 0} means one look-up followed by one create_by_finder.
struct validation_case {
    char const* name;
    start situation;
    bool is_creation_refused;
    unsigned expected_id;  // 0: null
    item::counts expected_calls;
    std::vector<entry> expected_entries;
};

// Sets the registry and the reference up for the situation; returns the finder's id.
unsigned arrange(start situation, item*& field) {
    // Item 1 is registered even when the field starts null. item::add bypasses the counted
    // look-ups, so arranging a case leaves all counts at zero.
    item* const old = item::add(1);
    field = nullptr;
    switch (situation) {
        case start::null_found:
            item::add(2);
            return 2;
        case start::null_not_found:
            // Item 2 is left out of the registry on purpose: the finder will name it and the
            // look-up has to miss.
            return 2;
        case start::same:
            field = old;
            return 1;
        case start::differs_found:
            field = old;
            item::add(2);
            return 2;
        case start::differs_not_found:
            field = old;
            return 2;
    }
    // Reached only by a value outside the enumerators; each named situation returns from the
    // switch.
    return 0;
}

// Maps a null pointer to 0 so that a table can state the outcome as a plain number. This works
// because the tests give their items ids from 1 up.
unsigned id_of(item const* field) {
    return field != nullptr ? field->id : 0;
}

// Runs each case on a fresh registry: the reference starts as the case says, its own
// finder names the case's item, then `validate` runs.
class ReferenceMatrix : public Reference {
protected:
    // The row count is deduced from the array, and the validation comes in as a member pointer, so
    // validate and validate_safe run through the same steps and checks.
    template <std::size_t N>
    void check(validation_case const (&cases)[N], void (reference::*validate)()) {
        for (auto const& c : cases) {
            SCOPED_TRACE(c.name);
            // Called again for each row, on top of the call the framework makes. Without it an
            // item 2 created by one row would still be registered in the next, turning a "not
            // found" situation into a found one, and the counts would add up.
            SetUp();
            // Has to follow SetUp, which allows creation again. The arrangement below is
            // unaffected, since item::add does not look at this flag.
            item::is_creation_refused() = c.is_creation_refused;
            item* field = nullptr;
            unsigned const id = arrange(c.situation, field);
            // The property receives the address of the local pointer, so whatever the validation
            // assigns shows up in field.
            reference value(property::serializer_pointer_type, "item", &field, true);
            // The property keeps the finder it hands out, so the id written here is the one the
            // validation compares and looks up. It must be set before the validation runs.
            static_cast<item::finder*>(value.get_finder())->id = id;
            (value.*validate)();
            EXPECT_EQ(id_of(field), c.expected_id);
            EXPECT_EQ(item::calls(), c.expected_calls);
            EXPECT_EQ(take_entries(), c.expected_entries);
        }
    }
};

}  // namespace

// The three validations side by side, situation by situation.
TEST_F(ReferenceMatrix, ValidateNeverCreatesAndKeepsWhatItCannotResolve) {
    // In the "same" row the finder of item 1 equals the kept finder, so no count moves. In the
    // last row the finder names item 2, the single look-up misses, and the field still points at
    // item 1.
    validation_case const cases[] = {
        {"null, found", start::null_found, false, 2, {1, 0, 0}, {}},
        {"null, not found", start::null_not_found, false, 0, {1, 0, 0}, {}},
        {"same finder: no look-up", start::same, false, 1, {0, 0, 0}, {}},
        {"finder differs, found", start::differs_found, false, 2, {1, 0, 0}, {}},
        {"finder differs, not found: kept", start::differs_not_found, false, 1, {1, 0, 0}, {}},
    };
    check(cases, &reference::validate);
}

TEST_F(ReferenceMatrix, ValidateSafeCreatesWhatItCannotFindAndClearsWhatNeitherGives) {
    // create_by_finder counts itself before it checks for refusal, so a failed creation also shows
    // {1, 1, 0} and is told apart by the null result and the entry. The two failing rows expect
    // different entries, one for a reference that was null and one for a reference that had to be
    // cleared.
    validation_case const cases[] = {
        {"null, found", start::null_found, false, 2, {1, 0, 0}, {}},
        {"null, created", start::null_not_found, false, 2, {1, 1, 0}, {}},
        {"null, creation fails",
         start::null_not_found,
         true,
         0,
         {1, 1, 0},
         {{774, "validate_safe_helper"}}},
        {"same finder: no look-up", start::same, false, 1, {0, 0, 0}, {}},
        {"finder differs, found", start::differs_found, false, 2, {1, 0, 0}, {}},
        {"finder differs, created", start::differs_not_found, false, 2, {1, 1, 0}, {}},
        {"finder differs, creation fails: cleared",
         start::differs_not_found,
         true,
         0,
         {1, 1, 0},
         {{781, "validate_safe_helper"}}},
    };
    check(cases, &reference::validate_safe);
}

// The mode must be exactly "create": with "Create" the look-up is made and the field stays null.
// Creation goes through creating_by_finder, hence {1, 0, 1}, where validate_safe uses
// create_by_finder. A reference that is already set is never replaced by a created item, even in
// this mode.
TEST_F(Reference, ValidateIfPossibleCreatesOnlyAMissingReferenceInTheModeCreate) {
    struct mode_case {
        char const* name;
        start situation;
        std::string mode;
        unsigned expected_id;
        item::counts expected_calls;
    };
    mode_case const cases[] = {
        {"null, found", start::null_found, "", 2, {1, 0, 0}},
        {"null, not found, create", start::null_not_found, "create", 2, {1, 0, 1}},
        {"null, not found, Create", start::null_not_found, "Create", 0, {1, 0, 0}},
        {"null, not found, load", start::null_not_found, "load", 0, {1, 0, 0}},
        {"null, not found, empty mode", start::null_not_found, "", 0, {1, 0, 0}},
        {"same finder: no look-up", start::same, "create", 1, {0, 0, 0}},
        {"finder differs, found", start::differs_found, "", 2, {1, 0, 0}},
        {"finder differs, not found, create: kept",
         start::differs_not_found,
         "create",
         1,
         {1, 0, 0}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        item* field = nullptr;
        // The arrangement runs inside this call, so field already has its starting value when the
        // reference is built over it. The finder travels as bytes here instead of being set on the
        // property.
        globals::byte_array bytes = finder_bytes(arrange(c.situation, field));
        reference value(property::serializer_pointer_type, "item", &field, true);
        value.validate_if_possible(&bytes, c.mode, "");
        EXPECT_EQ(id_of(field), c.expected_id);
        EXPECT_EQ(item::calls(), c.expected_calls);
        // An unresolved reference leaves no entry here, in contrast to a failed creation in
        // validate_safe.
        EXPECT_TRUE(take_entries().empty());
    }
}

TEST_F(Reference, ValidateIfPossibleReadsTheNamedFinderOnlyWhenNamed) {
    item::add(3);
    item* field = nullptr;
    reference value(property::serializer_pointer_type, "item", &field, true);

    globals::byte_array named(R"({"owner":{"id":"3"}})", -1);
    // The third argument picks the member that holds the finder, so {"id":"3"} is read from under
    // "owner".
    value.validate_if_possible(&named, "", "owner");
    EXPECT_EQ(id_of(field), 3u);

    // Cleared by hand; otherwise item 3 from the call above would still be there and hide that the
    // next call found nothing.
    field = nullptr;
    value.validate_if_possible(&named, "", "");  // no "id" at the top: no item 3
    EXPECT_EQ(field, nullptr);

    globals::byte_array unreadable(R"({"id":"three"})", -1);
    // Restarts the counts so that the check below covers the unreadable finder alone.
    item::calls() = {};
    value.validate_if_possible(&unreadable, "create", "");
    EXPECT_EQ(field, nullptr);
    EXPECT_EQ(item::calls(), (item::counts{0, 0, 0}));  // no finder read: nothing looked up

    // A null byte array is reported, while unreadable text is not. The entries are taken once at
    // the end, so the single one expected also shows that the three earlier calls left none.
    value.validate_if_possible(nullptr, "create", "");
    EXPECT_EQ(take_entries(), (std::vector<entry>{{631, "validate_if_possible_helper"}}));
}

TEST_F(Reference, GetFinderIsMadeOnceAndKeptByTheProperty) {
    item* field = nullptr;
    reference value(property::serializer_pointer_type, "item", &field, true);
    protocol::serializer* const first = value.get_finder();
    // Confirms the real type behind the serializer pointer, which the static_cast in the matrix
    // check depends on.
    ASSERT_NE(dynamic_cast<item::finder*>(first), nullptr);
    EXPECT_EQ(value.get_finder(), first);
}

TEST_F(Reference, WritesTheObjectWholeOrItsFinderAndReadsIntoTheSameObject) {
    item* const target = item::add(4);
    item* field = target;
    reference value(property::serializer_pointer_type, "item", &field, true);

    EXPECT_FALSE(value.is_null());
    EXPECT_EQ(value.get_template_file(), "item.xml");
    // The id is missing from the whole object because item registers only its label. The finder
    // registers only the id, so the two forms share no field.
    EXPECT_EQ(value.get(protocol::utilities::json, "item"), R"({"item":{"label":"label"}})");
    EXPECT_EQ(value.get_finder_serialization(protocol::utilities::json), R"({"id":"4"})");

    globals::byte_array named(R"({"item":{"label":"named"}})", -1);
    // With a name, the object is read from under that member; with an empty name, further down,
    // the top level itself is the object. Both write into the existing item and leave the pointer
    // alone.
    value.set(&named, "item");
    EXPECT_EQ(target->label, "named");
    globals::byte_array plain(R"({"label":"plain"})", -1);
    value.set(&plain, "");
    EXPECT_EQ(target->label, "plain");
    EXPECT_EQ(field, target);

    item* copy = nullptr;
    // Copies the pointer out before the reference is cleared, so the checks below can tell the
    // cleared field from the untouched item.
    value.fill_data(&copy);
    value.set(nullptr, "");  // a null byte array clears the reference, not the object
    EXPECT_EQ(field, nullptr);
    EXPECT_EQ(copy, target);
    EXPECT_EQ(target->label, "plain");
    EXPECT_TRUE(take_entries().empty());
}

TEST_F(Reference, ANullReferenceOrMissingDataGivesEmptyBytesAndChangesNothing) {
    item* field = nullptr;
    reference null_reference(property::serializer_pointer_type, "item", &field, true);
    // Here the address of the pointer is null, not the pointer itself, so the property has nothing
    // to read or assign.
    reference without_data(property::serializer_pointer_type, "item", nullptr, true);
    globals::byte_array bytes(R"({"label":"x"})", -1);
    auto const json = protocol::utilities::json;

    EXPECT_TRUE(null_reference.is_null());
    EXPECT_TRUE(without_data.is_null());
    EXPECT_EQ(null_reference.get_template_file(), "__NULL__");
    EXPECT_EQ(without_data.get_template_file(), "__NULL__");
    // Clearing a reference that is already null is silent, and is checked before the calls that do
    // leave entries.
    null_reference.set(nullptr, "");
    EXPECT_TRUE(take_entries().empty());

    EXPECT_EQ(null_reference.get(json, "item"), "");
    EXPECT_EQ(null_reference.get_finder_serialization(json), "");
    null_reference.set(&bytes, "");
    EXPECT_EQ(field, nullptr);
    // One entry for each of the three calls, in call order.
    EXPECT_EQ(
        take_entries(),
        (std::vector<entry>{{357, "get_helper"}, {585, "get_finder_helper"}, {464, "set_helper"}}));

    EXPECT_EQ(without_data.get(json, "item"), "");
    EXPECT_EQ(without_data.get_finder_serialization(json), "");
    without_data.set(&bytes, "");
    // The three validations return quietly when there is no data: the entries below come only from
    // get, the finder serialization and set, and no look-up is counted.
    without_data.validate();
    without_data.validate_safe();
    without_data.validate_if_possible(&bytes, "create", "");
    EXPECT_EQ(take_entries(), (std::vector<entry>{{364, "get"},
                                                  {354, "get_helper"},
                                                  {356, "get_helper"},
                                                  {582, "get_finder_helper"},
                                                  {584, "get_finder_helper"},
                                                  {476, "set"},
                                                  {455, "set_helper"},
                                                  {463, "set_helper"}}));
    EXPECT_EQ(item::calls(), (item::counts{0, 0, 0}));
}

// The serializer's reference form: the finder out; on reading, look-up only, never
// creation; null clears.
struct reference_holder : protocol::serializer {
    reference_holder() : protocol::serializer("holder.xml") {
        // Registration order is also the order of the written members, so the expected texts have
        // "number" before "item".
        add_property("number", &number);
        add_property("item", &target);
    }
    int number = 0;
    // Not owned: the items belong to the registry, which deletes them on reset.
    item* target = nullptr;
};

TEST_F(Reference, TheSerializerWritesTheFinderAndReadsByLookUpOnly) {
    reference_holder written;
    written.target = item::add(5);
    written.number = 1;
    globals::byte_array bytes = written.serialize(protocol::utilities::json);
    EXPECT_EQ(bytes, R"({"number":"1","item":{"id":"5"}})");

    reference_holder read;
    EXPECT_TRUE(read.deserialize(bytes));
    EXPECT_EQ(read.target, written.target);

    globals::byte_array unknown(R"({"number":"2","item":{"id":"6"}})", -1);
    // A finder that matches no item is not a refusal, so the read still succeeds.
    EXPECT_TRUE(read.deserialize(unknown));
    EXPECT_EQ(read.target, written.target);  // not found: kept
    EXPECT_EQ(item::find(6), nullptr);       // and never created
    EXPECT_EQ(item::calls().create + item::calls().creating, 0);

    globals::byte_array cleared(R"({"number":"3","item":null})", -1);
    EXPECT_TRUE(read.deserialize(cleared));
    EXPECT_EQ(read.target, nullptr);
    // The null just read is written back as null, and the number 3 shows that the rest of the
    // object was taken too.
    EXPECT_EQ(read.serialize(protocol::utilities::json), R"({"number":"3","item":null})");
}

TEST_F(Reference, TheSerializerRefusesAReferenceThatIsNoFinderAndRestoresIt) {
    reference_holder read;
    read.target = item::add(7);
    // Item 8 exists, so a refusal below cannot come from a failed look-up, and a row accepted by
    // mistake would show up as id 8.
    item::add(8);
    // The first three rows give a string, an array and a finder with an unreadable id. The last
    // has a good finder but fails on the number after it, so the reference must be back at item 7
    // even though its own part was valid.
    char const* const refused[] = {
        R"({"number":"1","item":"8"})",
        R"({"number":"1","item":[8]})",
        R"({"number":"1","item":{"id":"eight"}})",
        R"({"item":{"id":"8"},"number":"x"})",
    };
    // The rows share one object, which works because each refusal has to leave it with item 7 and
    // the number 0.
    for (char const* text : refused) {
        SCOPED_TRACE(text);
        globals::byte_array bytes(text, -1);
        EXPECT_FALSE(read.deserialize(bytes));
        EXPECT_EQ(id_of(read.target), 7u);
        EXPECT_EQ(read.number, 0);
    }
}
