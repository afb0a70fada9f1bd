/*
 * Checks that a creation event, which reaches every bound director, is answered by the one whose
 * product the object belongs to. A table of expected model classes drives most tests: each product
 * gets a table, and the exact classes of its board, match and options are compared. Other tests
 * cover replacement, the match counter, the order of listeners and the appending of options. The
 * last group binds one director at a time and raises events whose objects lack an owner or are
 * null.
 */
#include <iterator>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include <database/kinds.h>
#include <database/options.h>
#include <database/store.h>
#include <events/manager.h>
#include <events/registration.h>
#include <holdem_ledger/board.h>
#include <holdem_ledger/match.h>
#include <holdem_ledger/table_options.h>
#include <pineapple_ledger/board.h>
#include <pineapple_ledger/match.h>
#include <pineapple_ledger/table_options.h>
#include <session/table_session.h>
#include <tavla_ledger/board.h>
#include <tavla_ledger/match.h>
#include <tavla_ledger/table_category_options.h>
#include <tavla_ledger/table_options.h>
#include <test_support/records_traces.h>
#include <trinka_ledger/board.h>
#include <trinka_ledger/match.h>
#include <trinka_ledger/step.h>
#include <trinka_ledger/table_category_options.h>
#include <trinka_ledger/table_options.h>

#include "directors.h"

namespace {

namespace db = vantorin::database;
using director_tests::count_of;
using director_tests::table_of;
using events::utilities::raise;
using session::container_kind;

// Every director bound to one table session, as the framework binds them.
class Creation : public test_support::RecordsTraces {
protected:
    void SetUp() override {
        RecordsTraces::SetUp();
        for (session::director_binding const& director : director_tests::all_directors()) {
            m_session.bind(director);
        }
    }

    db::table* open(unsigned product, unsigned table_id = 7,
                    container_kind container = container_kind::cash_game) {
        return m_session.open_table(table_of(product, table_id, container));
    }

    session::table_session m_session;
};

// Which model classes are a product's own.
struct product_models {
    char const* name;
    unsigned product;
    bool (*is_own_board)(db::board const*);
    bool (*is_own_match)(db::match const*);
    bool (*is_own_options)(db::table_options const*);
    bool (*is_own_category_options)(db::table_category_options const*);
};

// Compares the exact class of the object, so a class derived from Own does not count, as it would
// with dynamic_cast. Null gives false. Base needs a virtual function, or typeid would name Base
// itself.
template <typename Own, typename Base>
bool is_of(Base const* object) {
    return object != nullptr && typeid(*object) == typeid(Own);
}

product_models const products[] = {
    {"open-face", 1, &is_of<ofc_poker::pineapple_ledger::board>,
     &is_of<ofc_poker::pineapple_ledger::match>, &is_of<ofc_poker::pineapple_ledger::table_options>,
     &is_of<ofc_poker::pineapple_ledger::table_category_options>},
    {"backgammon", 2, &is_of<backgammon::tavla_ledger::board>,
     &is_of<backgammon::tavla_ledger::match>, &is_of<backgammon::tavla_ledger::table_options>,
     &is_of<backgammon::tavla_ledger::table_category_options>},
    {"poker", 3, &is_of<poker::holdem_ledger::board>, &is_of<poker::holdem_ledger::match>,
     &is_of<poker::holdem_ledger::table_options>,
     &is_of<poker::holdem_ledger::table_category_options>},
    {"seka", 4, &is_of<seka::trinka_ledger::board>, &is_of<seka::trinka_ledger::match>,
     &is_of<seka::trinka_ledger::table_options>,
     &is_of<seka::trinka_ledger::table_category_options>},
};

// Finds a product's table category in two lookups, first the category owner under the product and
// then the category under that owner. The product's id serves as the id at both levels. A failed
// first lookup gives null, so callers test the result.
db::table_category* category_of(session::table_session& tables, unsigned product) {
    auto* const owner =
        db::store::find(db::kind::category_owner, tables.get_product(product), product);
    return owner != nullptr ? static_cast<db::table_category*>(
                                  db::store::find(db::kind::table_category, owner, product))
                            : nullptr;
}

// Every creation event reaches every director; the product's own builds its objects
// and hands them over, once.
TEST_F(Creation, EachProductGetsItsOwnModelsOnce) {
    // The id grows with each product because the tables all stay open in one session.
    unsigned table_id = 1;
    for (product_models const& own : products) {
        SCOPED_TRACE(own.name);
        db::table* const table = open(own.product, table_id++);
        m_session.start_match(table, 1, "new");
        EXPECT_TRUE(own.is_own_board(table->get_board(0)));
        EXPECT_TRUE(own.is_own_match(table->get_match(0)));
        // A second director answering the same event would add a match of its own, so a count of 1
        // shows that one director built it.
        EXPECT_EQ(table->get_number_of_matches(), 1u);
        EXPECT_TRUE(own.is_own_options(table->get_table_options(0)));
        db::table_category* const category = category_of(m_session, own.product);
        ASSERT_NE(category, nullptr);
        // Opening one table of a product leaves its category with one set of options, which is
        // current at index 0.
        ASSERT_EQ(category->get_size(), 1);
        EXPECT_EQ(category->get_current_index(), 0);
        EXPECT_TRUE(own.is_own_category_options(category->get_table_category_options(0)));
    }
}

TEST_F(Creation, OnlyTheExactModeLoadKeepsTheMatchCounter) {
    struct mode_case {
        char const* mode;
        std::uint32_t added;
    };
    // The comparison heeds case and takes the whole word: "Load" and the empty mode count as new
    // matches, so the four rows add 0, 1, 1 and 1.
    mode_case const cases[] = {{"load", 0}, {"Load", 1}, {"", 1}, {"new", 1}};
    for (product_models const& own : products) {
        db::table* const table = open(own.product);
        for (mode_case const& c : cases) {
            SCOPED_TRACE(std::string(own.name) + " \"" + c.mode + "\"");
            // Read again for each mode, because the cases share one table and its counter keeps
            // growing: from n it goes to n, n + 1, n + 2 and n + 3.
            std::uint32_t const before = table->get_number_of_matches();
            m_session.start_match(table, 1, c.mode);
            EXPECT_TRUE(own.is_own_match(table->get_match(0)));
            EXPECT_EQ(table->get_number_of_matches(), before + c.added);
        }
        // The next product opens its table under the same default id, 7, so this one must be
        // closed first.
        m_session.close_table(table);
    }
}

// A match or board already held is replaced, after its entry; the table frees the
// old one, which leaves its events.
TEST_F(Creation, ASecondMatchOrBoardReplacesTheFirstAfterItsEntry) {
    db::table* const table = open(2);
    m_session.start_match(table, 1);
    // Opening the table and starting the first match may leave entries of their own, which must
    // not mix with those of the replacement.
    take_entries();
    // Raised directly and with id 2, so that the new objects can be told from the first ones by
    // their ids.
    raise<db::table*, int, std::string>("e_match_create", table, 2, "new");
    raise<db::table*, int, std::string>("e_board_create", table, 2, "new");
    // The filter keeps the table's own entries and leaves out those of the manager. The order of
    // the two follows the order of the events.
    std::vector<std::string> const entries = take_entries("vantorin/inc/database/table");
    EXPECT_EQ(entries, (std::vector<std::string>{"vantorin/inc/database/table create_match",
                                                 "vantorin/inc/database/table create_board"}));
    EXPECT_EQ(table->get_match(0)->get_id(), 2u);
    EXPECT_EQ(table->get_board(0)->get_id(), 2u);
    // Replacing a match in mode "new" counts as one more match: 1 from the start and 1 from the
    // replacement.
    EXPECT_EQ(table->get_number_of_matches(), 2u);
}

// The replaced seka board is freed and leaves the step events of its table, so a
// wager reaches one board and takes the money once.
TEST_F(Creation, AReplacedSekaBoardTakesNoMoreSteps) {
    db::table* const table = open(4);
    // Opening the table has already made a board, so no match is needed here. This pointer must
    // not be used once the second board is created, because the table frees the first.
    auto* const first = dynamic_cast<seka::trinka_ledger::board*>(table->get_board(0));
    ASSERT_NE(first, nullptr);
    first->reset();
    raise<db::table*, int, std::string>("e_board_create", table, 2, "new");
    auto* const board = dynamic_cast<seka::trinka_ledger::board*>(table->get_board(0));
    ASSERT_NE(board, nullptr);
    board->reset();
    seka::trinka_ledger::step wager;
    wager.set_type(seka::trinka_ledger::step::wager);
    wager.set_current_player(1);
    wager.set_bet_type(seka::trinka_ledger::step::new_total_bet);
    wager.set_wager(10.0);
    raise<db::table const*, seka::trinka_ledger::step>("e_seka_step", table, wager);
    // The seat starts with 100.0 and one board takes 10.0, which leaves 90.0. Had the first board
    // stayed joined to the step event, the same wager could have been taken twice, leaving 80.0.
    EXPECT_DOUBLE_EQ(table->get_balance(1), 90.0);
    EXPECT_DOUBLE_EQ(board->get_bet(1), 10.0);
}

// The new options go at the end of the list whatever the index, and become current.
TEST_F(Creation, TournamentOptionsAreAppendedWhateverTheIndex) {
    db::table* const table = open(2, 7, container_kind::tournament);
    db::tournament* const tournament = table->get_tournament();
    ASSERT_NE(tournament, nullptr);
    db::tournament_options* const options = tournament->get_tournament_options();
    // Opening the tournament table has already made one set of options, so the next one lands at
    // index 1.
    ASSERT_EQ(options->get_size(), 1);
    take_entries();
    // Index 0 is already taken, which tells appending apart from placing by index.
    raise<db::tournament*, int, std::string>("e_tournament_table_options_create", tournament, 0,
                                             "new");
    EXPECT_EQ(count_of(take_entries("vantorin"),
                       "vantorin/inc/database/tournament_options create_table_options"),
              1u);
    ASSERT_EQ(options->get_size(), 2);
    EXPECT_EQ(options->get_current_index(), 1);
    auto const* const added =
        dynamic_cast<backgammon::tavla_ledger::table_options const*>(options->get_table_options(1));
    ASSERT_NE(added, nullptr);
    // The new options have id 0 although they stand at place 1, so an id must not be used as a
    // position in the list.
    EXPECT_EQ(added->get_id(), 0u);
    // The owner is the tournament itself, not the options object whose list holds them.
    EXPECT_EQ(added->get_owner(), tournament);
}

// Only the backgammon director switches rearrangement on, after the other listeners
// of the new table.
class RearrangementWatch {
public:
    // Notes whether the new table was already rearranged when listeners at normal priority were
    // called, and counts the calls. A table that cannot be found counts as not rearranged.
    void cash_game_table_create(db::cash_game* cash, int id, std::string const&) {
        db::table const* const table = cash->get_table(static_cast<unsigned>(id));
        was_on_before_director = table != nullptr && table->is_rearrangement();
        ++calls;
    }
    // Starts as true so that a watch that is not called fails the test instead of passing it.
    bool was_on_before_director = true;
    int calls = 0;
};

TEST_F(Creation, OnlyBackgammonTablesAreRearrangedAfterTheOtherListeners) {
    RearrangementWatch watch;
    events::manager::join(events::manager::event_type_coordinator<quillon::generic::int_to_type<3>>(
                              "e_cash_game_table_create"),
                          &RearrangementWatch::cash_game_table_create, &watch,
                          events::manager::normal);
    unsigned table_id = 1;
    for (product_models const& own : products) {
        SCOPED_TRACE(own.name);
        db::table const* const table = open(own.product, table_id++);
        EXPECT_EQ(table->is_rearrangement(), own.product == 2);
        // Holds for backgammon too, though its table is rearranged by now: the director joined at
        // low priority and so acted after the watch.
        EXPECT_FALSE(watch.was_on_before_director);
    }
    // One cash game table is opened per product, so four products give four calls.
    EXPECT_EQ(watch.calls, static_cast<int>(std::size(products)));
    // The registry would otherwise keep the address of a local object after the test ends.
    events::manager::m_event_wrappers_map.at("e_cash_game_table_create")
        .at(events::manager::normal)
        ->leave(&watch);
}

// Cyclone options are the poker director's only: the other directors leave the
// session's base options in place.
TEST_F(Creation, OnlyPokerBuildsCycloneOptions) {
    unsigned table_id = 1;
    for (product_models const& own : products) {
        SCOPED_TRACE(own.name);
        db::table const* const table = open(own.product, table_id++, container_kind::cyclone);
        db::table_options const* const options = table->get_table_options(0);
        // The check for the other products asks for the base class exactly, so options built by
        // any director, being of a derived class, would fail it.
        EXPECT_TRUE(own.product == 3 ? own.is_own_options(options)
                                     : is_of<db::table_options>(options));
    }
}

// Objects the framework could announce without their owners, or under a product of
// id 0: each director records its entry and builds nothing.
class MissingOwners : public test_support::RecordsTraces {
protected:
    // The root comes before the product that takes its address, since members are built in the
    // order they are declared.
    db::root m_root;
    db::product m_no_product{&m_root, 0, "none"};
    db::object m_plain{nullptr, 3, "plain"};
};

// A template on the director, so the test below runs once for each type in the list, with that
// director alone bound.
template <typename Director>
class MissingOwnersOf : public MissingOwners {};

TYPED_TEST_SUITE(MissingOwnersOf, director_tests::all_director_types);

TYPED_TEST(MissingOwnersOf, RecordOneEntryEachAndBuildNothing) {
    session::table_session tables;
    tables.bind(TypeParam::binding());
    // A director that holds scopes writes one entry for the scope beside the one for the missing
    // owner, so 2 are expected from it and 1 from the others.
    std::size_t const scope = TypeParam::holds_scopes ? 1 : 0;
    // Taking the entries also empties the record, so each count covers the event raised just
    // before it. The this-> is needed because the base class depends on the template parameter.
    auto const entries_of = [this](std::string const& function) {
        return count_of(this->take_entries("manager"), "manager " + function);
    };

    db::cash_game orphan_cash(nullptr, 5, "cash");
    this->take_entries();
    raise<db::cash_game*>("e_cash_game_table_options_create", &orphan_cash);
    EXPECT_EQ(entries_of("cash_game_table_options_create"), 1 + scope);
    EXPECT_EQ(orphan_cash.get_cash_game_options()->get_table_options(), nullptr);
    // A null object is recorded just as one without an owner is, and the handler must test for it
    // before asking for the owner.
    raise<db::cash_game*>("e_cash_game_table_options_create", nullptr);
    EXPECT_EQ(entries_of("cash_game_table_options_create"), 1 + scope);

    db::tournament orphan_tournament(nullptr, 5, "tournament");
    db::tournament zero_tournament(&this->m_no_product, 5, "tournament");
    // The first has no product at all; the second has one whose id is 0. Both give the same
    // entries and leave the list of options empty.
    for (db::tournament* tournament : {&orphan_tournament, &zero_tournament}) {
        raise<db::tournament*, int, std::string>("e_tournament_table_options_create", tournament, 0,
                                                 "new");
        EXPECT_EQ(entries_of("tournament_table_options_create"), 1 + scope);
        EXPECT_EQ(tournament->get_tournament_options()->get_size(), 0);
    }

    db::table_category orphan_category(nullptr, 5, "category");
    db::table_category ownerless_owner(&this->m_plain, 5, "category");
    // A category lies two steps below its product. The first breaks the chain at once; the second
    // has an owner, but that owner, m_plain, has none itself.
    for (db::table_category* category : {&orphan_category, &ownerless_owner}) {
        raise<db::table_category*, int, std::string>("e_table_category_options_create", category, 0,
                                                     "new");
        EXPECT_EQ(entries_of("table_category_options_create"), 1 + scope);
        EXPECT_EQ(category->get_size(), 0);
    }

    // The bare name serves twice: with "e_" in front it is the event, and as it stands it is the
    // handler's name in the entry. The null table leaves nothing to inspect, so the entries are
    // the whole check.
    for (char const* event : {"match_create", "board_create"}) {
        raise<db::table*, int, std::string>(std::string("e_") + event, nullptr, 1, "new");
        EXPECT_EQ(entries_of(event), 1 + scope);
    }
}

}  // namespace
