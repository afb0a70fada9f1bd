/*
 * Checks a list as one of its owner's properties: what it refuses, which template file it names,
 * how add_collection registers it, and what becomes of the container when the list goes. A typical
 * test builds a ledger, fetches the list by name with list(), acts on it, and then compares both
 * the owner's container and the entries recorded on the way. The entries collect in one shared
 * recorder, so a check that counts them holds only if earlier ones have been cleared or taken. The
 * list property takes no single value; elements go in through its accessor.
 */
#include <protocol/collection.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <globals/vt_registrator.h>
#include <protocol/serializer.h>

#include "list_support.h"
#include "records.h"

using protocol::property;
using test_lists::list;
using test_records::card;
using test_records::ledger;

namespace {

// The parts of a recorded entry that identify its place, compared as one value so that a test can
// pin file, line and function together.
struct trace_entry {
    std::string file;
    int line;
    std::string function;
    bool operator==(trace_entry const& other) const {
        return file == other.file && line == other.line && function == other.function;
    }
};

// The file under which the list's own entries are recorded. Passing it to take_functions keeps
// entries from other files out of the comparison.
std::string const collection_file = "protocol/inc/protocol/collection";

using CollectionProperty = test_lists::recording_test;

// A card list that is not the serializer's own: the registration cannot reach it.
struct stranger : protocol::serializer {
    // add_collection deduces its Owner from the getter, so it casts this object to the class of
    // get_deck, gets null, records one entry and returns before any property is made.
    stranger() {
        add_collection("deck", &std::vector<card>::begin, &std::vector<card>::end,
                       &ledger::get_deck, true);
    }
};

}  // namespace

// Runs each operation meant for a single value against a list and expects its empty answer,
// exactly one entry and an untouched deck.
TEST_F(CollectionProperty, SingleValueOperationsAreRefusedWithOneEntryEach) {
    struct refused_case {
        // Serves twice: as the label of a failing case and as the one function name expected among
        // the entries.
        char const* function;
        // Calls the operation; true when its result is the empty one.
        std::function<bool(protocol::collection&)> gives_empty_result;
    };
    auto const json = protocol::utilities::json;
    // Source for set_data and target for fill_data. It differs from both decks used below, so a
    // copy in either direction would show.
    std::vector<card> outside{card(3, 3, true)};
    refused_case const cases[] = {
        {"get", [&](auto& list) { return list.get(json, "deck").empty(); }},
        {"set",
         [](auto& list) {
             // A well-formed list of one card, so the refusal cannot be put down to bytes that do
             // not parse.
             globals::byte_array bytes(R"([{"suit":"1","rank":"2","is_closed":"0"}])");
             list.set(&bytes, "");
             return true;
         }},
        {"is_null", [](auto& list) { return !list.is_null(); }},
        {"validate_if_possible",
         [](auto& list) {
             globals::byte_array bytes("{}");
             list.validate_if_possible(&bytes, "create", "");
             return true;
         }},
        {"set_data", [&](auto& list) { return !list.set_data(&outside); }},
        {"fill_data",
         [&](auto& list) {
             list.fill_data(&outside);
             return outside == std::vector<card>{card(3, 3, true)};
         }},
        {"get_finder_serialization",
         [&](auto& list) { return list.get_finder_serialization(json).empty(); }},
        {"validate",
         [](auto& list) {
             list.validate();
             return true;
         }},
        {"validate_safe",
         [](auto& list) {
             list.validate_safe();
             return true;
         }},
        {"get_finder", [](auto& list) { return list.get_finder() == nullptr; }},
    };

    // An empty list takes the same refusals as a filled one: the answer must not depend on the
    // contents.
    for (bool const is_empty : {true, false}) {
        ledger owner;
        if (!is_empty) {
            owner.deck = {card(1, 12, false), card(2, 0, true)};
        }
        // A copy, not a reference, since it has to keep the contents from before the operations.
        std::vector<card> const before = owner.deck;
        for (auto const& c : cases) {
            SCOPED_TRACE(std::string(c.function) + (is_empty ? " on an empty list" : ""));
            // Drops what building the owner or the previous case recorded; otherwise the
            // comparison with a single function name would fail.
            vt_registrator::clear_recorded();
            EXPECT_TRUE(c.gives_empty_result(list(owner, "deck")));
            EXPECT_EQ(take_functions(collection_file), std::vector<std::string>{c.function});
            EXPECT_EQ(owner.deck, before);
        }
    }
}

// The wrapper is reachable through get_accessor alone. get_data answers null without an entry,
// unlike the refused operations above.
TEST_F(CollectionProperty, HoldsItsWrapperAsAccessorNotAsData) {
    ledger owner;
    protocol::collection& deck = list(owner, "deck");
    EXPECT_EQ(deck.get_data(), nullptr);
    EXPECT_NE(deck.get_accessor(), nullptr);
    EXPECT_TRUE(take_functions(collection_file).empty());
}

TEST_F(CollectionProperty, TemplateFileIsTheFirstElementsOrNull) {
    ledger owner;
    EXPECT_EQ(list(owner, "deck").get_template_file(), "__NULL__");
    owner.deck.push_back(card(1, 1, false));
    EXPECT_EQ(list(owner, "deck").get_template_file(), "card.xml");

    // Two hands without a card between them: the template comes from the first card, not from the
    // first hand, so the answer is still the null one.
    owner.seats.resize(1);
    owner.seats[0].cards.get_list().resize(2);
    EXPECT_EQ(list(owner.seats[0], "cards").get_template_file(), "__NULL__");
    EXPECT_TRUE(take_functions(collection_file).empty());
}

// Numbers have no template of their own: the list says so with an entry and
// still answers.
TEST_F(CollectionProperty, TemplateFileOfNumbersRecordsAnEntry) {
    ledger owner;
    EXPECT_EQ(list(owner, "values").get_template_file(), "__NULL__");
    // One number changes the answer from "__NULL__" to the empty string, but both calls record the
    // same entry, hence two equal records below.
    owner.values.push_back(0.5);
    EXPECT_EQ(list(owner, "values").get_template_file(), "");

    auto const recorded = vt_registrator::recorded();
    ASSERT_EQ(recorded.size(), 2u);
    for (auto const& record : recorded) {
        EXPECT_EQ((trace_entry{record.file, record.line, record.function}),
                  (trace_entry{collection_file, 497, "get_template_file"}));
    }
}

// The containers are still empty here, so the tags must come from the element types: double gives
// real_type, unsigned gives uinteger_type, a card or a seat gives serializer_type.
TEST_F(CollectionProperty, AddCollectionRegistersAListOfRecordsOverAnEmptyContainer) {
    ledger owner;
    struct registered {
        std::string name;
        property::type tag;
    };
    std::vector<registered> const expected = {{"values", property::real_type},
                                              {"positions", property::uinteger_type},
                                              {"deck", property::serializer_type},
                                              {"seats", property::serializer_type}};
    for (std::size_t index = 0; index < expected.size(); ++index) {
        SCOPED_TRACE(expected[index].name);
        // Access by index also pins the order of registration.
        auto const& [name, value] = owner.properties().at(index);
        EXPECT_EQ(name, expected[index].name);
        EXPECT_EQ(value->get_name(), expected[index].name);
        EXPECT_EQ(value->get_type(), expected[index].tag);
        EXPECT_TRUE(value->is_collection());
        EXPECT_TRUE(value->get_flag());
    }
    // The fifth property is a plain one, which shows that is_collection tells the two kinds apart.
    EXPECT_FALSE(owner.properties().at(4).second->is_collection());

    // An element added after registration arrives in the owner's own vector, so the wrapper works
    // on the container itself: suit 2, rank 11, closed 1 become card(2, 11, true).
    globals::byte_array bytes(R"({"suit":"2","rank":"11","is_closed":"1"})");
    list(owner, "deck").get_accessor()->add_element(&bytes, property::serializer_type, "");
    EXPECT_EQ(owner.deck, std::vector<card>{card(2, 11, true)});
}

TEST_F(CollectionProperty, AddCollectionOnAnotherClassRegistersNothing) {
    stranger target;
    EXPECT_TRUE(target.properties().empty());
    EXPECT_EQ(take_functions("protocol/inc/protocol/serializer"),
              std::vector<std::string>{"add_collection"});
}

TEST_F(CollectionProperty, FreeingTheListLeavesTheContainer) {
    ledger owner;
    owner.deck = {card(1, 2, false)};
    // Registers a string property under the name the list already has, which is how the test gets
    // the list freed. The owner takes over the new property, so nothing is deleted here.
    owner.create_property("deck", new protocol::property_value<std::string>(
                                      property::string_type, "deck", &owner.label, true));
    EXPECT_EQ(owner.deck, std::vector<card>{card(1, 2, false)});
    EXPECT_TRUE(take_functions(collection_file).empty());
}

// The inner scope ends the list's life before the entries are read, because its destructor records
// one too. Two entries in all mean that get_accessor answers null silently.
TEST_F(CollectionProperty, WithoutWrapperItRecordsAndAnswersNull) {
    {
        protocol::collection orphan(property::serializer_type, "deck", true, nullptr);
        EXPECT_EQ(orphan.get_template_file(), "__NULL__");
        EXPECT_EQ(orphan.get_accessor(), nullptr);
    }
    auto const recorded = vt_registrator::recorded();
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[0].function, "get_template_file");
    EXPECT_EQ((trace_entry{recorded[1].file, recorded[1].line, recorded[1].function}),
              (trace_entry{collection_file, 561, "~collection"}));
}
