/*
 * Checks the store of model objects and how references are resolved against it. The first tests
 * call the store and the finder functions directly: keys, look-up counts, limits on creation, and
 * tables in their containers. The later ones go through property_value, which fills a field from a
 * finder of its own and, depending on the call and the mode, keeps, looks up or creates the
 * object. The store and its counters are shared by the whole process, so the fixture starts each
 * test from a reset with one partner and one product.
 */
#include <database/store.h>

#include <string>

#include <gtest/gtest.h>

#include <database/finder.h>
#include <globals/vt_registrator.h>

namespace db = vantorin::database;
using db::kind;
using protocol::property;
using protocol::property_value;

namespace {

class Store : public testing::Test {
protected:
    void SetUp() override {
        db::store::reset();
        m_acme = db::store::add_partner(7, "acme");
        m_poker = db::store::add_product(3, "poker");
    }
    void TearDown() override { db::store::reset(); }

    // The finder of a player that the store may not hold.
    db::player::finder player_finder(unsigned id, db::partner* parent) const {
        // The fixed name is set so that tests can tell what a name is used for: look-ups pass over
        // it, while creation takes it on.
        db::player::finder key;
        key.set_parent(parent);
        key.set_id(id);
        key.set_name("guest");
        return key;
    }

    db::partner* m_acme = nullptr;
    db::product* m_poker = nullptr;
};

}  // namespace

TEST_F(Store, LooksObjectsUpByParentAndIdAndCountsEachLookUp) {
    db::player* const bob = db::store::add_player(m_acme, 42, "bob");
    db::cash_game* const table_game = db::store::add_cash_game(m_poker, 5, "holdem");
    EXPECT_EQ(db::store::add_player(m_acme, 42, "other"), bob);  // a taken key keeps its object

    // Finds bob although the finder says "guest", so the parent and the id decide.
    EXPECT_EQ(db::player::get_by_finder(player_finder(42, m_acme)), bob);
    EXPECT_EQ(db::player::get_by_finder(player_finder(43, m_acme)), nullptr);
    EXPECT_EQ(db::cash_game::get_by_finder(table_game->generate_finder()), table_game);
    // An empty finder finds nothing, but the call still counts as a look-up below.
    EXPECT_EQ(db::tournament::get_by_finder(db::tournament::finder()), nullptr);
    EXPECT_EQ(db::root::get_by_finder(db::root::finder()), db::store::root());

    // One hit and one miss make two; the add_player calls do not count. Partners stay at 0 because
    // the key already holds its parent as a pointer.
    EXPECT_EQ(db::store::lookups(kind::player), 2u);
    EXPECT_EQ(db::store::lookups(kind::cash_game), 1u);
    EXPECT_EQ(db::store::lookups(kind::tournament), 1u);
    EXPECT_EQ(db::store::lookups(kind::root), 1u);
    EXPECT_EQ(db::store::lookups(kind::partner), 0u);
}

TEST_F(Store, CreatesOnlyPlayersUnderAPartnerOfTheStoreWithANonZeroId) {
    // Has the store's root as its parent but was never added, so a player under it is refused
    // although the pointer is valid.
    db::partner outsider(db::store::root(), 99, "outsider");
    struct creation_case {
        char const* name;
        db::player::finder key;
        bool is_made;
    };
    creation_case const cases[] = {
        {"a new player", player_finder(50, m_acme), true},
        {"id 0", player_finder(0, m_acme), false},
        {"no partner", player_finder(51, nullptr), false},
        {"a partner the store does not hold", player_finder(52, &outsider), false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        db::player* const made = db::player::create_by_finder(c.key);
        EXPECT_EQ(made != nullptr, c.is_made);
        if (made != nullptr) {
            EXPECT_EQ(made->get_owner(), m_acme);
            // The new player takes its name from the finder.
            EXPECT_EQ(made->get_name(), "guest");
            EXPECT_EQ(db::player::get_by_finder(c.key), made);
        }
    }
    // This partner is in the store and the result is still null, so the call creates or fails and
    // does not fall back on a look-up.
    EXPECT_EQ(db::partner::creating_by_finder(m_acme->generate_finder()), nullptr);
    EXPECT_EQ(db::cash_game::create_by_finder(db::cash_game::finder()), nullptr);
    EXPECT_EQ(db::root::create_by_finder(db::root::finder()), nullptr);

    // The same key fails first and works once the switch is off, so a failed attempt does not use
    // up the key.
    db::store::fail_creation(kind::player, true);
    EXPECT_EQ(db::player::creating_by_finder(player_finder(60, m_acme)), nullptr);
    db::store::fail_creation(kind::player, false);
    EXPECT_NE(db::player::creating_by_finder(player_finder(60, m_acme)), nullptr);
}

TEST_F(Store, CreationStopsAtItsBoundPerKind) {
    // Stops one short of the bound, so exactly one more player fits. Players added directly count
    // towards the bound as well as those created from finders.
    for (unsigned id = 1; id < db::store::max_created_per_kind; ++id) {
        db::store::add_player(m_acme, id, "player");
    }
    EXPECT_NE(db::player::create_by_finder(player_finder(20000, m_acme)), nullptr);
    EXPECT_EQ(db::player::create_by_finder(player_finder(20001, m_acme)), nullptr);
}

TEST_F(Store, ContainersHoldTheirTablesUntilRemovedOrReset) {
    db::tournament* const cup = db::store::add_tournament(m_poker, 8, "cup");
    // Same product and same id as the cup, but another kind, so the two must not share the table.
    db::cyclone_distributor* const cyclone = db::store::add_cyclone_distributor(m_poker, 8, "cy");
    db::table* const table = db::store::add_table(cup, 1, "final");
    EXPECT_EQ(cup->get_table(1), table);
    EXPECT_EQ(cyclone->get_table(1), nullptr);
    EXPECT_EQ(table->get_owner(), cup);
    db::store::remove_table(table);
    EXPECT_EQ(cup->get_table(1), nullptr);
    // Removing null is accepted and does nothing.
    db::store::remove_table(nullptr);
}

namespace {

// References to the model's kinds, read as the protocol library reads them.
class ModelReference : public Store {
protected:
    void SetUp() override {
        Store::SetUp();
        vt_registrator::set_recording(true);
        // Comes after the store's own set-up, so that the tests count only entries they cause
        // themselves.
        vt_registrator::clear_recorded();
    }
    void TearDown() override {
        vt_registrator::set_recording(false);
        Store::TearDown();
    }
};

}  // namespace

// The missing player's finder read in each mode: only "create", exactly, makes it.
TEST_F(ModelReference, AMissingPlayerIsMadeOnlyInTheModeCreate) {
    struct mode_case {
        char const* mode;
        bool is_made;
    };
    mode_case const cases[] = {{"create", true}, {"Create", false}, {"load", false}, {"", false}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.mode);
        // Starts each mode afresh on top of the run made by the test library. Otherwise the player
        // made by "create" would be found in the later modes, and the look-up counts would add up
        // past 1.
        SetUp();
        db::player const* field = nullptr;
        property_value<db::player const*> value(property::serializer_pointer_type, "player", &field,
                                                true);
        // Built after SetUp, because the reset replaces the partner that the finder refers to.
        globals::byte_array bytes = player_finder(77, m_acme).serialize(protocol::utilities::json);
        value.validate_if_possible(&bytes, c.mode, "");
        EXPECT_EQ(field != nullptr, c.is_made);
        // find gives the stored player or null without raising the counter, so the count checked
        // next comes from the property alone.
        EXPECT_EQ(db::store::find(kind::player, m_acme, 77), field);
        EXPECT_EQ(db::store::lookups(kind::player), 1u);
        EXPECT_EQ(db::store::lookups(kind::partner), 1u);  // the parent, resolved on reading
        EXPECT_TRUE(vt_registrator::recorded().empty());
    }
}

TEST_F(ModelReference, ASameIdentityIsKeptWithoutALookUp) {
    db::partner* field = m_acme;
    property_value<db::partner*> value(property::serializer_pointer_type, "partner", &field, true);
    // The property's own finder, changed in place; the cast fits because the property refers to a
    // partner.
    auto& own = *static_cast<db::partner::finder*>(value.get_finder());
    own.set_parent(db::store::root());
    own.set_id(7);
    // The name differs from the stored "acme". Parent and id still match the object in the field,
    // so it counts as the same and is kept.
    own.set_name("renamed");
    value.validate();
    value.validate_safe();
    EXPECT_EQ(field, m_acme);
    EXPECT_EQ(db::store::lookups(kind::partner), 0u);

    // A root's finder has no id or parent to compare, so a field that holds the root already
    // matches, even when the finder is read from {}.
    db::root* root_field = db::store::root();
    property_value<db::root*> root_value(property::serializer_pointer_type, "root", &root_field,
                                         true);
    root_value.validate();
    globals::byte_array root_bytes("{}", -1);
    root_value.validate_if_possible(&root_bytes, "", "");
    EXPECT_EQ(db::store::lookups(kind::root), 0u);
}

TEST_F(ModelReference, ValidateSafeMakesAMissingPlayerOrRecordsWhyItCouldNot) {
    db::player const* field = nullptr;
    property_value<db::player const*> value(property::serializer_pointer_type, "player", &field,
                                            true);
    auto& own = *static_cast<db::player::finder*>(value.get_finder());
    own.set_parent(m_acme);
    own.set_id(90);

    // With creation blocked, validate_safe neither finds nor makes player 90, leaves the field
    // null and records one entry.
    db::store::fail_creation(kind::player, true);
    value.validate_safe();
    EXPECT_EQ(field, nullptr);
    auto const entries = vt_registrator::recorded();
    ASSERT_EQ(entries.size(), 1u);
    // The recorded line tells which logging place was reached.
    EXPECT_EQ(entries[0].line, 774);

    db::store::fail_creation(kind::player, false);
    // The same property and finder are used again, so the earlier failure does not stop a later
    // attempt.
    value.validate_safe();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->get_id(), 90u);
}

TEST_F(ModelReference, AnObjectReadsItsReferencesByLookUpOnly) {
    // A small record with just the reference, to show how an object's own deserialize treats it
    // without a mode being named.
    struct seat : protocol::serializer {
        seat() : protocol::serializer("seat.xml") { add_property("player", &player); }
        db::player const* player = nullptr;
    };
    db::player* const bob = db::store::add_player(m_acme, 42, "bob");
    seat written;
    written.player = bob;
    globals::byte_array bytes = written.serialize(protocol::utilities::json);
    // The parents are written in full inside the player's finder, so the text alone is enough to
    // find the player again.
    EXPECT_EQ(
        bytes,
        R"({"player":{"partner":{"root":{},"id":"7","name":"acme"},"id":"42","name":"bob"}})");

    seat read;
    EXPECT_TRUE(read.deserialize(bytes));
    EXPECT_EQ(read.player, bob);

    // Its partner exists but player 43 does not, so only the last step of the look-up fails.
    globals::byte_array stranger(
        R"({"player":{"partner":{"root":{},"id":"7","name":"acme"},"id":"43","name":"eve"}})", -1);
    // Still true: a player that cannot be found is no reading error, so the result does not tell a
    // caller that the reference went unresolved.
    EXPECT_TRUE(read.deserialize(stranger));
    EXPECT_EQ(read.player, bob);  // not found: kept, and never made
    EXPECT_EQ(db::store::find(kind::player, m_acme, 43), nullptr);
}
