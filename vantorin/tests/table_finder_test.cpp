/*
 * Checks the key object that names a table by its container, id and name, and the lookups and
 * creation that use it. The key has one owner slot per container kind, and setting an owner picks
 * the slot, so the tests watch all three slots together. Written out, the key carries the owner's
 * own key, and reading it back resolves that to the stored container. Both the store and the
 * template path are global, so the fixture sets them before each test and clears them afterwards.
 */
#include <database/multi_parent_finder.h>

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <database/store.h>

namespace db = vantorin::database;
using protocol::property;

namespace {

class TableFinder : public testing::Test {
protected:
    // The template path is set before any finder exists, since finders report their template file
    // under it. The four containers share one product but have different ids, 5 to 8, so an id
    // alone tells which owner a slot's finder describes.
    void SetUp() override {
        db::xml_path = "templates";
        db::store::reset();
        poker = db::store::add_product(3, "poker");
        cash_game = db::store::add_cash_game(poker, 5, "holdem");
        other_cash_game = db::store::add_cash_game(poker, 6, "omaha");
        tournament = db::store::add_tournament(poker, 7, "cup");
        cyclone = db::store::add_cyclone_distributor(poker, 8, "cyclone");
    }
    void TearDown() override {
        db::store::reset();
        db::xml_path.clear();
    }

    // The owner properties' view of a finder: null test and template file per owner.
    static std::vector<std::string> owner_view(db::table::finder const& finder) {
        std::vector<std::string> view;
        for (auto const& [name, value] : finder.properties()) {
            if (value->get_type() == property::serializer_pointer_type) {
                view.push_back(name + (value->is_null() ? " null " : " set ") +
                               value->get_template_file());
            }
        }
        return view;
    }

    db::product* poker = nullptr;
    db::cash_game* cash_game = nullptr;
    db::cash_game* other_cash_game = nullptr;
    db::tournament* tournament = nullptr;
    db::cyclone_distributor* cyclone = nullptr;
};

}  // namespace

TEST_F(TableFinder, ANewFinderHasNoOwnerAndItsFiveProperties) {
    db::table::finder const finder;
    EXPECT_EQ(finder.get_template_file(), "templates/table_finder.xml");
    std::vector<std::pair<std::string, property::type>> properties;
    for (auto const& [name, value] : finder.properties()) {
        properties.emplace_back(name, value->get_type());
    }
    // Compared as a list, so the order counts as well; it is the order in which the fields appear
    // in the serialized text.
    EXPECT_EQ(properties, (std::vector<std::pair<std::string, property::type>>{
                              {"cash_game", property::serializer_pointer_type},
                              {"tournament", property::serializer_pointer_type},
                              {"cyd", property::serializer_pointer_type},
                              {"id", property::uinteger_type},
                              {"name", property::string_type}}));
    EXPECT_EQ(finder.get_container(), nullptr);
    EXPECT_EQ(finder.get_id(), 0u);
    EXPECT_EQ(owner_view(finder),
              (std::vector<std::string>{"cash_game null __NULL__", "tournament null __NULL__",
                                        "cyd null __NULL__"}));
}

// An owner lands in the slot of its kind and clears the others; a slot's owner
// finder keeps the first identity it was given.
TEST_F(TableFinder, SetOwnerFillsTheSlotOfTheOwnersKind) {
    db::table::finder finder;
    finder.set_owner(cash_game);
    EXPECT_EQ(finder.get_owner_1(), cash_game);
    EXPECT_EQ(finder.get_finder_1().get_id(), 5u);
    EXPECT_EQ(owner_view(finder),
              (std::vector<std::string>{"cash_game set ", "tournament null __NULL__",
                                        "cyd null __NULL__"}));

    // Another owner of the same kind replaces the pointer but not the slot's finder, which still
    // says 5 although the new owner's id is 6.
    finder.set_owner(other_cash_game);
    EXPECT_EQ(finder.get_owner_1(), other_cash_game);
    EXPECT_EQ(finder.get_finder_1().get_id(), 5u);

    // Changing kind empties the first slot's owner while its finder still holds id 5. Code must
    // therefore test the owner, not the finder's id, to see whether a slot is in use.
    finder.set_owner(tournament);
    EXPECT_EQ(finder.get_owner_1(), nullptr);
    EXPECT_EQ(finder.get_owner_2(), tournament);
    EXPECT_EQ(finder.get_finder_1().get_id(), 5u);
    EXPECT_EQ(finder.get_finder_2().get_id(), 7u);
    EXPECT_EQ(owner_view(finder),
              (std::vector<std::string>{"cash_game null __NULL__", "tournament set ",
                                        "cyd null __NULL__"}));

    // Passed as the base type, so the slot has to follow from the object's real kind.
    db::table_container* const as_container = cyclone;
    finder.set_owner(as_container);
    EXPECT_EQ(finder.get_owner_2(), nullptr);
    EXPECT_EQ(finder.get_owner_3(), cyclone);
    // A bare nullptr carries no owner type, hence the explicit template argument. A null owner
    // changes nothing, so the cyclone stays set.
    finder.set_owner<db::cash_game>(nullptr);
    EXPECT_EQ(finder.get_owner_3(), cyclone);
}

TEST_F(TableFinder, FindersAreEqualByOwnersIdAndNameAlone) {
    db::table::finder first;
    // Setting the other cash game first leaves its id 6 in the slot's finder, while the second
    // finder gets 5. Both end with the same owner, so equality has to ignore that difference.
    first.set_owner(other_cash_game);
    first.set_owner(cash_game);
    first.set_id(11);
    first.set_name("table 1");
    db::table::finder second;
    second.set_owner(cash_game);
    second.set_id(11);
    second.set_name("table 1");
    EXPECT_NE(first.get_finder_1().get_id(), second.get_finder_1().get_id());
    EXPECT_TRUE(first == second);

    second.set_name("table 2");
    EXPECT_FALSE(first == second);
    second.set_name("table 1");
    // The name matches again here, so the owner alone makes the two unequal.
    second.set_owner(tournament);
    EXPECT_FALSE(first == second);
}

// A table's finder travels with its owner as the owner's finder and the others as
// null, and reading it back finds the owner in the store.
TEST_F(TableFinder, TravelsWithItsOwnersFinderAndResolvesItOnReading) {
    db::table* const table = db::store::add_table(tournament, 21, "final");
    db::table::finder const& written = table->generate_finder();
    globals::byte_array bytes = written.serialize(protocol::utilities::json);
    // The owner's key is nested as its own serialized text, and the numeric id is written as the
    // quoted string "21".
    EXPECT_EQ(bytes, R"({"cash_game":null,"tournament":)" +
                         tournament->generate_finder().serialize(protocol::utilities::json) +
                         R"(,"cyd":null,"id":"21","name":"final"})");
    // The qualified call runs the base class's serializer on the same object, and both ways must
    // give the same bytes.
    EXPECT_EQ(bytes, written.protocol::serializer::serialize(protocol::utilities::json));

    db::table::finder read;
    // Reading needs the tournament to be in the store still, since equality compares the resolved
    // owner.
    EXPECT_TRUE(read.deserialize(bytes));
    EXPECT_TRUE(read == written);
    EXPECT_EQ(db::table::get_by_finder(read), table);
}

// A table is found by its container and id; one is made only under a container of
// the store, never with id 0.
TEST_F(TableFinder, TablesAreFoundByContainerAndIdAndMadeOnlyUnderAStoredContainer) {
    db::table* const table = db::store::add_table(cash_game, 3, "t3");
    // Sampled so that the next check can show that one search by finder costs exactly one table
    // lookup.
    std::uint64_t const before = db::store::lookups(db::kind::table);
    EXPECT_EQ(db::table::get_by_finder(table->generate_finder()), table);
    EXPECT_EQ(db::store::lookups(db::kind::table), before + 1);

    // Built on the stack under a real product but never added to the store, so only its absence
    // there can cause the refusal.
    db::cash_game outsider(poker, 99, "outsider");
    struct creation_case {
        char const* name;
        db::table_container* container;
        unsigned id;
        bool is_made;
    };
    // Id 4 appears under two containers and is made both times, because ids need to be unique only
    // within a container.
    creation_case const cases[] = {
        {"under a cash game", cash_game, 4, true},
        {"under a cyclone distributor", cyclone, 4, true},
        {"id 0", cash_game, 0, false},
        {"no container", nullptr, 5, false},
        {"a container the store does not hold", &outsider, 6, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        db::table::finder key;
        // For the row without a container this call leaves the new key ownerless.
        key.set_owner(c.container);
        key.set_id(c.id);
        key.set_name("made");
        db::table* const made = db::table::creating_by_finder(key);
        EXPECT_EQ(made != nullptr, c.is_made);
        if (made != nullptr) {
            EXPECT_EQ(made->get_owner(), c.container);
            EXPECT_EQ(db::table::get_by_finder(key), made);
        }
    }

    db::store::remove_table(table);
    // Built afresh from the container and id 3, so the search does not touch the removed table.
    db::table::finder key;
    key.set_owner(cash_game);
    key.set_id(3);
    EXPECT_EQ(db::table::get_by_finder(key), nullptr);
}
