/*
 * Checks how finders, the serializers that point to a model object through its parent, id and
 * name, are built, written, read back, copied and compared. The tests put objects into db::store,
 * take the finder each object generates and follow it to JSON and back to the same object. A
 * finder's template path depends on the global db::xml_path, so tests that compare paths rely on
 * its value when the finder is constructed.
 */
#include <database/finder.h>

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <database/store.h>

#include "record_support.h"

namespace db = vantorin::database;
using protocol::property;
using test_records::shape;
using test_records::shape_of;

namespace {

using Finder = test_records::model_test;

// The parent comes before the id and name, the same order in which a finder writes them to JSON.
shape with_parent(std::string const& parent) {
    return {{parent, property::serializer_pointer_type},
            {"id", property::uinteger_type},
            {"name", property::string_type}};
}

}  // namespace

TEST_F(Finder, EachKindNamesItsTemplateAndItsParentProperty) {
    struct finder_case {
        char const* name;
        protocol::serializer const& finder;
        std::string template_file;
        shape properties;
    };
    // The finders are named locals because the cases hold only references to them, so they have to
    // outlive the table.
    db::root::finder const root;
    db::partner::finder const partner;
    db::product::finder const product;
    db::player::finder const player;
    db::cash_game::finder const cash_game;
    db::tournament::finder const tournament;
    db::cyclone_distributor::finder const cyclone;
    finder_case const cases[] = {
        {"root", root, "templates/root_finder.xml", {}},
        {"partner", partner, "templates/partner_finder.xml", with_parent("root")},
        {"product", product, "templates/product_finder.xml", with_parent("root")},
        {"player", player, "templates/player_finder.xml", with_parent("partner")},
        {"cash game", cash_game, "templates/cash_game_finder.xml", with_parent("product")},
        {"tournament", tournament, "templates/tournament_finder.xml", with_parent("product")},
        {"cyclone distributor", cyclone, "templates/cyclone_distributor_finder.xml",
         with_parent("product")},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.finder.get_template_file(), c.template_file);
        EXPECT_EQ(shape_of(c.finder), c.properties);
    }
}

TEST_F(Finder, TheTemplateFolderIsReadAtEachConstruction) {
    db::xml_path = "first/";
    // This finder keeps "first/" after the folder changes below. The path is the folder, a slash
    // and the file name, joined as they are, which is why a folder ending in a slash gives
    // "first//partner_finder.xml".
    db::partner::finder const early;
    db::xml_path = "second";
    db::partner::finder const late;
    EXPECT_EQ(early.get_template_file(), "first//partner_finder.xml");
    EXPECT_EQ(late.get_template_file(), "second/partner_finder.xml");
}

TEST_F(Finder, AnObjectsFinderTravelsWithItsParentsFinders) {
    db::player* const bob = db::store::add_player(db::store::add_partner(7, "acme"), 42, "bob");
    EXPECT_EQ(bob->generate_finder().serialize(protocol::utilities::json),
              R"({"partner":{"root":{},"id":"7","name":"acme"},"id":"42","name":"bob"})");
    // Both calls give the same address, so the finder is one lasting object and not a new one for
    // each call.
    EXPECT_EQ(&bob->generate_finder(), &bob->generate_finder());
    EXPECT_EQ(bob->generate_finder().get_parent_finder().get_id(), 7u);
}

TEST_F(Finder, ReadingAFinderResolvesItsParentsThroughTheStore) {
    db::partner* const acme = db::store::add_partner(7, "acme");
    db::player* const bob = db::store::add_player(acme, 42, "bob");
    globals::byte_array bytes = bob->generate_finder().serialize(protocol::utilities::json);

    db::player::finder read;
    ASSERT_TRUE(read.deserialize(bytes));
    // The parent is compared by address: the read gives the store's own partner, not an equal copy
    // built from the JSON.
    EXPECT_EQ(read.get_parent(), acme);
    EXPECT_EQ(read.get_id(), 42u);
    EXPECT_EQ(read.get_name(), "bob");
    EXPECT_EQ(db::player::get_by_finder(read), bob);
}

TEST_F(Finder, OnlyAPlayerFindersCopyHasPropertiesOfItsOwn) {
    db::player* const bob = db::store::add_player(db::store::add_partner(7, "acme"), 42, "bob");
    db::player::finder const copy(bob->generate_finder());
    EXPECT_EQ(shape_of(copy), with_parent("partner"));
    EXPECT_EQ(copy.serialize(protocol::utilities::json),
              bob->generate_finder().serialize(protocol::utilities::json));

    db::product* const poker = db::store::add_product(3, "poker");
    db::product::finder const product_copy(poker->generate_finder());
    EXPECT_TRUE(product_copy.properties().empty());
    // The copy lists no properties and still denotes the same product, so the comparison does not
    // depend on the property list.
    EXPECT_TRUE(product_copy.denotes_same(poker->generate_finder()));
}

TEST_F(Finder, FindersDenoteOneObjectByParentAndIdAlone) {
    db::partner* const acme = db::store::add_partner(7, "acme");
    db::player::finder a;
    a.set_parent(acme);
    a.set_id(42);
    a.set_name("bob");
    db::player::finder b;
    b.set_parent(acme);
    b.set_id(42);
    b.set_name("robert");
    EXPECT_TRUE(a.denotes_same(b));
    // The names "bob" and "robert" made no difference above; moving the id from 42 to 43 under the
    // same parent does.
    b.set_id(43);
    EXPECT_FALSE(a.denotes_same(b));
    EXPECT_TRUE(db::root::finder().denotes_same(db::root::finder()));
}
