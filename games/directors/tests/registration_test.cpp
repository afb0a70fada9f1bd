/*
 * Checks under which names and argument types the directors' events are registered. A test first
 * binds directors to a table session, then looks a name up in the static map of events::manager,
 * lets the wrappers found there create events and compares their class with the expected one. The
 * second test binds just seka and poker, in that order, and also raises the state change they
 * share to see it applied at a table of each.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <database/kinds.h>
#include <database/seat.h>
#include <events/base_event.h>
#include <events/binary_event.h>
#include <events/manager.h>
#include <events/registration.h>
#include <events/ternary_event.h>
#include <holdem_ledger/step.h>
#include <pineapple_ledger/step.h>
#include <session/table_session.h>
#include <tavla_ledger/step.h>
#include <tavla_ledger/user_cash_game_create_request_options.h>
#include <trinka_ledger/step.h>

#include "directors.h"

namespace {

namespace db = vantorin::database;
using table_ref = db::table const*;
using player_ref = db::player const*;

// Whether `name` is registered with the argument types of the event class E: an
// event of each of its five priorities is one.
template <typename E>
bool is_registered_as(std::string const& name) {
    auto const found = events::manager::m_event_wrappers_map.find(name);
    // An unknown name gives false instead of an error. The size check also rules out an empty
    // list, for which the loop below would never run and the answer would be true.
    if (found == events::manager::m_event_wrappers_map.end() || found->second.size() != 5) {
        return false;
    }
    for (events::base_wrapper* const wrapper : found->second) {
        // A wrapper shows its argument types only through the event it creates, so one is made
        // from each wrapper just to be examined. The unique_ptr frees it at the end of the round.
        std::unique_ptr<events::base_event> const made(wrapper->create_event(name, false));
        // Event classes that differ in a single argument are unrelated types, so the cast tells
        // even constness apart: an event made for db::table const* does not pass as one for
        // db::table*.
        if (dynamic_cast<E*>(made.get()) == nullptr) {
            return false;
        }
    }
    return true;
}

// The general template is declared but not defined, so a list of other than two or three argument
// types fails to compile.
template <typename... Arguments>
struct event_of;
template <typename A1, typename A2>
struct event_of<A1, A2> {
    using type = events::binary_event<A1, A2>;
};
template <typename A1, typename A2, typename A3>
struct event_of<A1, A2, A3> {
    using type = events::ternary_event<A1, A2, A3>;
};

// Gives each list of types a function of the same signature, so that its address can stand in a
// table.
template <typename... Arguments>
bool registered(std::string const& name) {
    return is_registered_as<typename event_of<Arguments...>::type>(name);
}

// What the bound directors registered, name by name with its argument types.
TEST(Registration, EachDirectorRegistersItsEventsWithTheirTypes) {
    session::table_session tables;
    for (session::director_binding const& director : director_tests::all_directors()) {
        tables.bind(director);
    }
    using poker_step = poker::holdem_ledger::step;
    using changed_table = db::table*;
    using backgammon_step = backgammon::tavla_ledger::step;
    using seka_step = seka::trinka_ledger::step;
    using open_face_step = ofc_poker::pineapple_ledger::step;
    // The function pointer carries the expected types, which lets rows with different types share
    // one array. A row with two types, such as e_backgammon_step, checks for a binary_event, one
    // with three for a ternary_event.
    struct registration {
        char const* name;
        bool (*is_registered)(std::string const&);
    };
    // The poker actions its own handlers take get the table they change.
    registration const expected[] = {
        {"e_poker_step_request", &registered<table_ref, player_ref, poker_step>},
        {"e_poker_straddle_request", &registered<table_ref, player_ref, unsigned>},
        {"e_poker_straddle", &registered<changed_table, player_ref, unsigned>},
        {"e_poker_deck_cut_position_request", &registered<table_ref, player_ref, int>},
        {"e_poker_deck_cut_position", &registered<changed_table, player_ref, int>},
        {"e_poker_run_it_twice_request", &registered<table_ref, player_ref, bool>},
        {"e_poker_run_it_twice", &registered<table_ref, player_ref, bool>},
        {"e_poker_step", &registered<table_ref, poker_step>},
        {"e_poker_individual_step", &registered<table_ref, player_ref, poker_step>},
        {"e_table_player_change_state_request", &registered<table_ref, player_ref, unsigned>},
        {"e_table_player_change_state", &registered<changed_table, player_ref, unsigned>},
        {"e_fold_and_watch_request", &registered<table_ref, player_ref, unsigned>},
        {"e_fold_and_watch", &registered<changed_table, player_ref, unsigned>},
        {"e_opponent_confirmation", &registered<table_ref, player_ref, bool>},
        {"e_backgammon_step_request", &registered<table_ref, player_ref, backgammon_step>},
        {"e_backgammon_step", &registered<table_ref, backgammon_step>},
        {"e_backgammon_step_canceled", &registered<table_ref, player_ref, backgammon_step>},
        {"e_backgammon_table_create_request",
         &registered<backgammon::tavla_ledger::user_cash_game_create_request_options, player_ref>},
        {"e_free_table_request", &registered<db::product const*, player_ref>},
        {"e_free_table", &registered<db::product const*, player_ref, db::object>},
        {"e_backgammon_table_create_request_expected_cash_game_id",
         &registered<player_ref, unsigned>},
        {"e_seka_step_request", &registered<table_ref, player_ref, seka_step>},
        {"e_seka_step", &registered<table_ref, seka_step>},
        {"e_seka_individual_step", &registered<table_ref, player_ref, seka_step>},
        {"e_ofc_poker_step_request", &registered<table_ref, player_ref, open_face_step>},
        {"e_ofc_poker_step", &registered<table_ref, open_face_step>},
        {"e_ofc_poker_individual_step", &registered<table_ref, player_ref, open_face_step>},
    };
    // Names outside the list are not looked at, so a new event needs its own row to be covered.
    for (registration const& each : expected) {
        SCOPED_TRACE(each.name);
        EXPECT_TRUE(each.is_registered(each.name));
    }
}

// Seka may be bound before poker: the framework registers the state change both
// join, and each director applies it at its own tables, once.
TEST(Registration, SekaBoundBeforePokerChangesStatesOnce) {
    session::table_session tables;
    tables.bind(director_tests::seka::binding());
    tables.bind(director_tests::poker::binding());
    // The lookup accepts exactly five wrappers, so a second set added under this name by the later
    // binding would fail here.
    EXPECT_TRUE((registered<db::table*, player_ref, unsigned>("e_table_player_change_state")));
    unsigned table_id = 1;
    for (unsigned product : {3U, 4U}) {
        SCOPED_TRACE(product);
        session::table_setup setup = director_tests::table_of(product, table_id++);
        // Element 1 is player 12 in seat 2, the one whose state is changed below. Starting at 5
        // makes the expected 2 a visible change at both tables.
        setup.seats[1].state = 5;
        db::table* const table = tables.open_table(setup);
        events::utilities::raise<db::table*, player_ref, unsigned>("e_table_player_change_state",
                                                                   table, tables.get_player(12), 2);
        EXPECT_EQ((*table->get_seats())[1].state, 2u);
    }
}

}  // namespace
