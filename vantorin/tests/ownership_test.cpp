/*
 * Checks who frees the model objects that tables, matches and option holders take over by raw
 * pointer. The tests hand over objects that raise a shared count when built and lower it when
 * destroyed, then replace, clear, copy or remove the holder and read the count. One after a
 * replacement means the old object went and the new one stayed; zero after a clear or a reset
 * means nothing was left behind. The counts sit in one map for the whole process, so the fixture
 * empties it before each test.
 */
#include <database/kinds.h>

#include <map>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include <database/model_objects.h>
#include <database/options.h>
#include <database/seat.h>
#include <database/store.h>

namespace db = vantorin::database;
using db::store;

namespace {

// How many objects of each counted kind are alive, by kind name.
std::map<std::string, int>& alive() {
    // Built on the first call and shared by every test in the process. Reading a missing kind
    // through operator[] adds it with 0, so a 0 also comes back for a kind that was never built.
    static std::map<std::string, int> counts;
    return counts;
}

// A model object that counts itself alive: freeing it twice shows as a negative
// count here, and as a double free under the address sanitizer.
template <typename Base>
struct counted : Base {
    // The base is built first from the forwarded arguments, so an exception thrown there leaves
    // the count untouched.
    template <typename... Arguments>
    explicit counted(std::string kind, Arguments&&... arguments)
        : Base(std::forward<Arguments>(arguments)...), m_kind(std::move(kind)) {
        // Reads the member, because the parameter has already been moved from and need not hold
        // the name any more.
        ++alive()[m_kind];
    }
    // The override compiles only if the base's destructor is virtual, and that is what brings a
    // delete through a base pointer here.
    ~counted() override { --alive()[m_kind]; }
    std::string m_kind;
};

using counted_match = counted<db::match>;
using counted_board = counted<db::board>;
using counted_game = counted<db::game>;
using counted_options = counted<db::table_options>;
using counted_category_options = counted<db::table_category_options>;

class Ownership : public testing::Test {
protected:
    void SetUp() override {
        // The reset goes before the clear: destructors of leftover objects would otherwise lower
        // an emptied count to -1.
        store::reset();
        alive().clear();
        m_product = store::add_product(3, "poker");
        m_cash = store::add_cash_game(m_product, 5, "");
        m_table = store::add_table(m_cash, 9, "t9", 2);
    }
    void TearDown() override { store::reset(); }

    // These point into the store and own nothing; a reset leaves them dangling until SetUp fills
    // them again.
    db::product* m_product = nullptr;
    db::cash_game* m_cash = nullptr;
    db::table* m_table = nullptr;
};

}  // namespace

TEST_F(Ownership, ReplacingATablesMatchOrBoardFreesTheOldOneOnce) {
    auto* const first_match = new counted_match("match", m_table, 1, "new");
    m_table->set_match(first_match);
    // A setter that freed the old match without comparing pointers would drop the count to 0 here
    // and leave the table with a dead object.
    m_table->set_match(first_match);  // the same object stays
    EXPECT_EQ(alive()["match"], 1);
    // The new match is built before the call, so the count goes from 1 to 2 and back to 1 as the
    // first one is freed. first_match dangles from here on.
    m_table->set_match(new counted_match("match", m_table, 2, "new"));
    EXPECT_EQ(alive()["match"], 1);
    // The count alone cannot tell which match survived; the id can.
    EXPECT_EQ(m_table->get_match(0)->get_id(), 2u);
    EXPECT_EQ(m_table->get_match(1), nullptr);
    m_table->set_match(nullptr);
    EXPECT_EQ(alive()["match"], 0);

    // The second board is left in place at the end and goes with the table when TearDown resets
    // the store.
    m_table->set_board(new counted_board("board", m_table, 1, "new"));
    m_table->set_board(new counted_board("board", m_table, 2, "new"));
    EXPECT_EQ(alive()["board"], 1);
    EXPECT_EQ(m_table->get_board(0)->get_id(), 2u);
    EXPECT_EQ(m_table->get_board(1), nullptr);
}

TEST_F(Ownership, ReplacingAMatchsGameFreesTheOldOneOnce) {
    auto* const match = new counted_match("match", m_table, 1, "new");
    m_table->set_match(match);
    // Ownership is a chain here: the table holds the match and the match holds the game.
    match->set_game(new counted_game("game", match, 1, "new"));
    match->set_game(new counted_game("game", match, 2, "new"));
    EXPECT_EQ(alive()["game"], 1);
    match->set_game(nullptr);
    EXPECT_EQ(alive()["game"], 0);
    // The game slot is empty again at this point, so a third game is needed to show that freeing
    // the match frees what it holds.
    match->set_game(new counted_game("game", match, 3, "new"));
    m_table->set_match(nullptr);  // the match takes its game along
    EXPECT_EQ(alive()["game"], 0);
    EXPECT_EQ(alive()["match"], 0);
}

TEST_F(Ownership, ReplacingAContainersOptionsFreesTheOldOnesOnce) {
    db::cash_game_options* const options = m_cash->get_cash_game_options();
    // Both objects are built from equal arguments, so a setter that compared contents could keep
    // the first and leak the second, leaving the count at 2.
    options->set_table_options(new counted_options("options", m_cash, 5));
    options->set_table_options(new counted_options("options", m_cash, 5));
    EXPECT_EQ(alive()["options"], 1);
    options->set_table_options(nullptr);
    EXPECT_EQ(alive()["options"], 0);
}

// A copy of a cash game's options holds none: the options stay owned once.
TEST_F(Ownership, ACopyOfCashGameOptionsHoldsNoTableOptions) {
    db::cash_game_options value;
    // This object has no owner in the model; value alone holds it, and it has to outlive the inner
    // block.
    value.set_table_options(new counted_options("options", nullptr, 0));
    {
        db::cash_game_options copy(value);
        EXPECT_EQ(copy.get_table_options(), nullptr);
        // The copy gets an object of its own first, so that the assignment below meets a target
        // that is already holding something.
        copy.set_table_options(new counted_options("options", nullptr, 0));
        copy = value;
        EXPECT_NE(copy.get_table_options(), value.get_table_options());
        // Two are alive: the one in value and the one the copy had before the assignment. Leaving
        // the block destroys the copy with its own, which brings the count to 1.
        EXPECT_EQ(alive()["options"], 2);
    }
    EXPECT_EQ(alive()["options"], 1);
}

// The store's reset frees every table with its match, board and game, and every
// container with the options it holds.
TEST_F(Ownership, TheStoreFreesEverythingTheTablesAndContainersHold) {
    auto* const match = new counted_match("match", m_table, 1, "new");
    m_table->set_match(match);
    match->set_game(new counted_game("game", match, 1, "new"));
    m_table->set_board(new counted_board("board", m_table, 1, "new"));
    m_cash->get_cash_game_options()->set_table_options(new counted_options("options", m_cash, 5));
    db::tournament* const tournament = store::add_tournament(m_product, 6, "");
    // Tournament options keep a list, so the second entry does not replace the first. With one
    // each from the cash game and the distributor, "options" stands at 4 before the reset.
    tournament->get_tournament_options()->add_table_options(
        new counted_options("options", tournament, 0));
    tournament->get_tournament_options()->add_table_options(
        new counted_options("options", tournament, 1));
    db::cyclone_distributor* const cyclone = store::add_cyclone_distributor(m_product, 7, "");
    cyclone->get_cyclone_options()->set_table_options(new counted_options("options", cyclone, 7));
    db::table_category* const category = store::add_table_category(m_product, 2, "lobby");
    category->add_table_category_options(
        new counted_category_options("category options", category, 0));

    // The fixture's pointers and the local ones dangle after this; TearDown then resets a store
    // that is already empty.
    store::reset();
    // A leak leaves a count above 0 and a second free takes it below, so comparing with 0 catches
    // both.
    for (auto const& [kind, count] : alive()) {
        EXPECT_EQ(count, 0) << kind;
    }
    EXPECT_EQ(store::count(db::kind::table), 0u);
}

TEST_F(Ownership, RemovingATableFreesWhatItHolds) {
    m_table->set_match(new counted_match("match", m_table, 1, "new"));
    m_table->set_board(new counted_board("board", m_table, 1, "new"));
    // The table must not be touched after this call, so its absence is checked through the cash
    // game.
    store::remove_table(m_table);
    EXPECT_EQ(alive()["match"], 0);
    EXPECT_EQ(alive()["board"], 0);
    EXPECT_EQ(m_cash->get_table(9), nullptr);
}

TEST_F(Ownership, ListsOfOptionsReadNullOutsideAndKeepTheCurrentIndexAsSet) {
    db::table_category* const category = store::add_table_category(m_product, 2, "lobby");
    // One object stands between the category and its product, hence the two steps up.
    EXPECT_EQ(category->get_owner()->get_owner(), m_product);
    // A null entry is ignored and does not take up an index.
    category->add_table_category_options(nullptr);
    EXPECT_EQ(category->get_size(), 0);
    auto* const options = new counted_category_options("category options", category, 0);
    category->add_table_category_options(options);
    // The size is 1 now, so the current index becomes 0, the one valid position; -1 and 1 below
    // lie just outside it on either side.
    category->set_current_index(category->get_size() - 1);
    EXPECT_EQ(category->get_table_category_options(category->get_current_index()), options);
    EXPECT_EQ(category->get_table_category_options(-1), nullptr);
    EXPECT_EQ(category->get_table_category_options(1), nullptr);
    // The index is stored without being held to the size, so it can point past the single entry.
    category->set_current_index(5);
    EXPECT_EQ(category->get_current_index(), 5);
}
