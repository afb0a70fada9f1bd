/*
 * Keeps the running record of a backgammon table's current match and hands it to the base history
 * when the match goes away. create_match opens the record and joins the events; from then on
 * game_create, match_step and game_delete feed it, and handle_match_delete closes it by way of
 * persist_current_state and finish_match. The open record is m_current_match, and null there means
 * that nothing is being recorded. m_joined_table and m_joined_match remember the keys of the
 * joins, so that leave_from_events can undo them before this object goes away.
 */
#include <tavla_ledger/table_history.h>

#include <database/finder.h>
#include <database/multi_parent_finder.h>
#include <database/seat.h>
#include <events/manager.h>
#include <game_kit/event_joining.h>
#include <tavla_ledger/match.h>
#include <tavla_ledger/table_options.h>

#include "backgammon_events.h"
#include "source_traces.h"

namespace backgammon::tavla_ledger {

namespace {

using detail::game_create_event;
using detail::game_delete_event;
using detail::match_delete_event;
using detail::step_event;

// It records what the model has applied (steps, a new game) after the others, and reads what
// it needs before a game or match goes away.
constexpr auto after_the_model = events::manager::lowest;
constexpr auto before_the_model = events::manager::high;

}  // namespace

// This constructor joins nothing itself; the joins wait for create_match, which needs a table with
// a match at index 0.
table_history::table_history(vantorin::database::table* table)
    : vantorin::database::table_history(table) {}

// The base leaves nothing of its own: stop_persisting_current_match calls our
// leave_from_events while this is still a backgammon table history.
table_history::~table_history() {
    stop_persisting_current_match();
}

// Both arguments are ignored, since create_match takes the match from the table.
void table_history::handle_match_create(int, std::string const&) {
    auto const scope = table_history_trace.scope(__LINE__, "handle_match_create");
    create_match();
}

void table_history::create_match() {
    auto const scope = table_history_trace.scope(__LINE__, "create_match");
    // With a record open this does nothing, so a repeated call neither loses recorded steps nor
    // joins the events twice.
    if (m_current_match != nullptr) {
        return;
    }
    vantorin::database::table* const table = get_table();
    if (table == nullptr) {
        table_history_trace.entry(__LINE__, "create_match");
        return;
    }
    vantorin::database::match* const match = table->get_match(0);
    if (match == nullptr) {
        table_history_trace.entry(__LINE__, "create_match");
        return;
    }
    m_current_match = std::make_unique<match_history>(match->get_id());
    m_current_match->set_seats(table->get_seats());
    // Kept before joining, so leave_from_events has the key even if the join below is cut short.
    m_joined_table = table;
    games::kit::run_logged("The table history could not join \"e_match_delete\"", [&] {
        // Keyed by the table, while the game events in join_to_events are keyed by the match.
        events::manager::join1(games::kit::event_name<2>(match_delete_event),
                               &table_history::handle_match_delete, this, table, before_the_model);
    });
    join_to_events();
}

void table_history::join_to_events() {
    auto const scope = table_history_trace.scope(__LINE__, "join_to_events");
    vantorin::database::table* const table = get_table();
    if (table == nullptr) {
        table_history_trace.entry(__LINE__, "join_to_events");
        return;
    }
    vantorin::database::match* const match = table->get_match(0);
    if (match == nullptr) {
        table_history_trace.entry(__LINE__, "join_to_events");
        return;
    }
    m_joined_table = table;
    m_joined_match = match;
    games::kit::run_logged("The table history could not join its match's events", [&] {
        events::manager::join1(games::kit::event_name<3>(game_create_event),
                               &table_history::game_create, this, match, after_the_model);
        events::manager::join1(games::kit::event_name<2>(game_delete_event),
                               &table_history::game_delete, this, match, before_the_model);
        // The step event is keyed by a pointer to a const table, so the key is cast to that type;
        // leave_from_events repeats the cast to name the same join.
        events::manager::join1(games::kit::event_name<2>(step_event), &table_history::match_step,
                               this, static_cast<vantorin::database::table const*>(table),
                               after_the_model);
    });
}

// Leaves with the keys it joined with, never the table's match of now, which may already be
// the next one.
void table_history::leave_from_events() {
    auto const scope = table_history_trace.scope(__LINE__, "leave_from_events");
    vantorin::database::table_history::leave_from_events();
    // A missing table is only traced, because the leaves below rely on the remembered keys and not
    // on get_table.
    if (get_table() == nullptr) {
        table_history_trace.entry(__LINE__, "leave_from_events");
    }
    if (m_joined_table != nullptr) {
        vantorin::database::table* const table = m_joined_table;
        games::kit::run_logged("The table history could not leave its table's events", [&] {
            // These undo the join made in create_match and the step join made in join_to_events,
            // with the same key and priority as each was joined with.
            events::manager::leave1(match_delete_event, this, table, before_the_model);
            events::manager::leave1(step_event, this,
                                    static_cast<vantorin::database::table const*>(table),
                                    after_the_model);
        });
    }
    if (m_joined_match != nullptr) {
        vantorin::database::match* const match = m_joined_match;
        games::kit::run_logged("The table history could not leave its match's events", [&] {
            events::manager::leave1(game_create_event, this, match, after_the_model);
            events::manager::leave1(game_delete_event, this, match, before_the_model);
        });
    }
    // With both keys cleared a second call skips the leaves, so the destructor may follow
    // handle_match_delete.
    m_joined_table = nullptr;
    m_joined_match = nullptr;
}

void table_history::game_create(unsigned, std::string const&) {
    auto const scope = table_history_trace.scope(__LINE__, "game_create");
    // A game begun after delete_later, or while no record is open, is passed over without a trace.
    if (!m_is_deleting_later && m_current_match != nullptr) {
        m_current_match->game_started();
    }
}

void table_history::match_step(step const& played) {
    auto const scope = table_history_trace.scope(__LINE__, "match_step");
    if (m_current_match == nullptr) {
        table_history_trace.entry(__LINE__, "match_step");
        return;
    }
    m_current_match->add_step(played);
}

// The score text of the game: the match's normalized scores of seats 1 and 2, as "7 : 3".
void table_history::game_delete(unsigned) {
    auto const scope = table_history_trace.scope(__LINE__, "game_delete");
    if (m_is_deleting_later) {
        return;
    }
    vantorin::database::table* const table = get_table();
    if (table == nullptr) {
        table_history_trace.entry(__LINE__, "game_delete");
        return;
    }
    // The handler is joined at before_the_model, so that the match can still give its scores here.
    vantorin::database::match* const held = table->get_match(0);
    if (held == nullptr) {
        return;
    }
    auto const* const backgammon_match = dynamic_cast<match const*>(held);
    if (backgammon_match == nullptr) {
        table_history_trace.entry(__LINE__, "game_delete");
        return;
    }
    // Options of another kind are traced only; the score is still recorded, since it comes from
    // the match alone.
    if (dynamic_cast<table_options const*>(table->get_table_options(0)) == nullptr) {
        table_history_trace.entry(__LINE__, "game_delete");
    }
    if (m_current_match == nullptr) {
        table_history_trace.entry(__LINE__, "game_delete");
        return;
    }
    m_current_match->game_finished(std::to_string(backgammon_match->get_normalized_score(1)) +
                                   " : " +
                                   std::to_string(backgammon_match->get_normalized_score(2)));
}

void table_history::handle_match_delete(int) {
    auto const scope = table_history_trace.scope(__LINE__, "handle_match_delete");
    // The record is handed over first; stopping then leaves the events through leave_from_events.
    persist_current_state();
    stop_persisting_current_match();
}

void table_history::persist_current_state() {
    auto const scope = table_history_trace.scope(__LINE__, "persist_current_state");
    finish_match();
}

void table_history::finish_match() {
    auto const scope = table_history_trace.scope(__LINE__, "finish_match");
    if (m_current_match == nullptr) {
        table_history_trace.entry(__LINE__, "finish_match");
        return;
    }
    // release gives up ownership and empties m_current_match, so a second finish only traces, and
    // create_match can open the next record.
    add_match(m_current_match.release());
    // Tested after the hand-over, so a missing table or match is traced but does not cost the
    // record.
    if (get_table() == nullptr || get_table()->get_match(0) == nullptr) {
        table_history_trace.entry(__LINE__, "finish_match");
    }
}

bool table_history::does_current_match_exist() const {
    auto const scope = table_history_trace.scope(__LINE__, "does_current_match_exist");
    return m_current_match != nullptr;
}

// Destroys the open record without adding it to the history, unlike finish_match, and leaves the
// event joins as they are.
void table_history::reset_current_match_data() {
    auto const scope = table_history_trace.scope(__LINE__, "reset_current_match_data");
    m_current_match.reset();
}

// Only sets a flag: game_create and game_delete then do nothing, while a match deletion still
// hands over the open record.
void table_history::delete_later() {
    auto const scope = table_history_trace.scope(__LINE__, "delete_later");
    m_is_deleting_later = true;
}

}  // namespace backgammon::tavla_ledger
