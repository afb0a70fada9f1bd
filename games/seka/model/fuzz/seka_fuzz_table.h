#pragma once

#include <database/finder.h>
#include <database/framework_events.h>
#include <database/multi_parent_finder.h>
#include <events/manager.h>
#include <session/table_session.h>
#include <trinka_ledger/board.h>
#include <trinka_ledger/match.h>
#include <trinka_ledger/step.h>
#include <trinka_ledger/table_category_options.h>
#include <trinka_ledger/table_options.h>

// What both seka fuzz targets set up as the seka director would.
namespace seka_fuzz {

// The framework's events and the seka step events with the director's argument types;
// once per process.
inline void register_events() {
    namespace db = vantorin::database;
    using seka::trinka_ledger::step;
    static bool const is_registered = [] {
        db::register_framework_events();
        events::manager::register_event<db::table const*, db::player const*, step>(
            "e_seka_step_request");
        events::manager::register_event<db::table const*, step>("e_seka_step");
        events::manager::register_event<db::table const*, db::player const*, step>(
            "e_seka_individual_step");
        return true;
    }();
    (void)is_registered;
}

// The seka board, match and options, built on the creation events of product 4.
inline session::game_models models() {
    namespace trinka = seka::trinka_ledger;
    return session::models_of<trinka::match, trinka::board, trinka::table_options,
                              trinka::table_category_options>();
}

}  // namespace seka_fuzz
