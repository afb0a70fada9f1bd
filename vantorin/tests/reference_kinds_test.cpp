/*
 * Sends one reference of each listed pointer type through JSON and back and expects the same
 * object at the other end. kind_of puts an object of the kind into the store, holder registers the
 * pointer as its single property, and the typed fixture resets the store around each run. The
 * outcome depends on the store, because the text carries a finder that is looked up on reading:
 * the same bytes give the object before a reset and null after it.
 */
#include <gtest/gtest.h>

#include <database/finder.h>
#include <database/multi_parent_finder.h>
#include <database/store.h>

namespace db = vantorin::database;

namespace {

// Per kind: how the session adds one object of it to the store.
template <typename T>
struct kind_of;
// The primary template has no body, so a type added to reference_types without a specialization
// here does not compile.
template <>
struct kind_of<db::root*> {
    // The store has its root without being asked to add one, so this only fetches it.
    static db::root* add() { return db::store::root(); }
};
template <>
struct kind_of<db::partner*> {
    static db::partner* add() { return db::store::add_partner(7, "acme"); }
};
template <>
struct kind_of<db::product*> {
    static db::product* add() { return db::store::add_product(3, "poker"); }
};
// Keyed by pointer to const, the form in which a seat refers to its player; the plain pointer from
// add converts to it.
template <>
struct kind_of<db::player const*> {
    static db::player* add() {
        // The parent goes into the store first, since the finder in the text leads through it.
        return db::store::add_player(kind_of<db::partner*>::add(), 42, "bob");
    }
};
template <>
struct kind_of<db::cash_game*> {
    static db::cash_game* add() {
        return db::store::add_cash_game(kind_of<db::product*>::add(), 5, "holdem");
    }
};
template <>
struct kind_of<db::tournament*> {
    static db::tournament* add() {
        return db::store::add_tournament(kind_of<db::product*>::add(), 6, "cup");
    }
};
template <>
struct kind_of<db::cyclone_distributor*> {
    static db::cyclone_distributor* add() {
        return db::store::add_cyclone_distributor(kind_of<db::product*>::add(), 8, "cyclone");
    }
};

template <>
struct kind_of<db::table*> {
    // The longest chain here: table, tournament, product. Cash games can hold tables too, so the
    // finder must also say which kind the parent is.
    static db::table* add() {
        return db::store::add_table(kind_of<db::tournament*>::add(), 21, "final");
    }
};

// An object that refers to one model object.
template <typename T>
struct holder : protocol::serializer {
    // The property is given the address of the field, so whatever reading resolves is written
    // straight into target.
    holder() : protocol::serializer("holder.xml") { add_property("target", &target); }
    T target = nullptr;
};

template <typename T>
class ModelReferenceKind : public testing::Test {
protected:
    void SetUp() override { db::store::reset(); }
    void TearDown() override { db::store::reset(); }
};

using reference_types =
    testing::Types<db::root*, db::partner*, db::product*, db::player const*, db::cash_game*,
                   db::tournament*, db::cyclone_distributor*, db::table*>;
// Each type becomes a test of its own, with its own SetUp, so no object of one kind is left over
// for the next.
TYPED_TEST_SUITE(ModelReferenceKind, reference_types);

}  // namespace

// Every kind's reference travels as its finder and comes back as the same object,
// by look-up only; after a reset nothing is found and nothing is made.
TYPED_TEST(ModelReferenceKind, TravelsAsItsFinderAndResolvesToTheSameObject) {
    holder<TypeParam> written;
    written.target = kind_of<TypeParam>::add();
    EXPECT_EQ(written.properties()[0].second->get_type(),
              protocol::property::serializer_pointer_type);
    globals::byte_array bytes = written.serialize(protocol::utilities::json);
    // The expected text is built from the object's own finder, which keeps it right for each kind;
    // for the root, whose finder writes {}, it is {"target":{}}.
    EXPECT_EQ(bytes, "{\"target\":" +
                         written.target->generate_finder().serialize(protocol::utilities::json) +
                         "}");

    // Starts at null, so an equal pointer afterwards can only come from the look-up.
    holder<TypeParam> read;
    EXPECT_TRUE(read.deserialize(bytes));
    EXPECT_EQ(read.target, written.target);

    // written.target and read.target dangle from here on; only the bytes are used again.
    db::store::reset();
    holder<TypeParam> after_reset;
    // Reading succeeds although nothing is found: an unresolved reference does not count as a
    // failure, and the field keeps its initial null.
    EXPECT_TRUE(after_reset.deserialize(bytes));
    EXPECT_EQ(after_reset.target, nullptr);
}
