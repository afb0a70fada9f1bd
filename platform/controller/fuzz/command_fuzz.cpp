// Server commands for a table slave: the input is the command's bytes. Two table
// actions are allowed (one with a player and a number, one step-like with a text);
// the store holds tables of every container kind. A refused command throws
// globals::exception and must have raised nothing.
#include <cstddef>
#include <cstdint>
#include <string>

#include <controller/command_events.h>
#include <controller/slave.h>
#include <database/client_info.h>
#include <database/finder.h>
#include <database/kinds.h>
#include <database/multi_parent_finder.h>
#include <events/manager.h>
#include <fuzz_support/reading.h>
#include <globals/exception.h>
#include <session/table_session.h>

namespace db = vantorin::database;

namespace {

// Counts what reaches the actions' listeners.
struct action_listener {
    void take_action(db::table*, db::player const*, unsigned) { ++calls; }
    void take_step(db::table const*, std::string const&) { ++calls; }
    int calls = 0;
};

void register_actions() {
    events::manager::register_event<db::table*, db::player const*, unsigned>("e_fuzz_action");
    events::manager::register_event<db::table const*, std::string>("e_fuzz_step");
    vantorin::controller::allow_command_event("e_fuzz_action");
    vantorin::controller::allow_command_event("e_fuzz_step");
}

void open_tables(session::table_session& tables) {
    session::container_kind const kinds[] = {session::container_kind::cash_game,
                                             session::container_kind::tournament,
                                             session::container_kind::cyclone};
    unsigned table_id = 1;
    for (unsigned product = 1; product <= 4; ++product) {
        for (session::container_kind const kind : kinds) {
            session::table_setup setup;
            setup.product = product;
            setup.container = kind;
            setup.table_id = table_id++;
            setup.seats = {{11, true}, {12, true}};
            tables.open_table(setup);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    static session::table_session* const tables = [] {
        auto* made = new session::table_session;
        register_actions();
        open_tables(*made);
        return made;
    }();
    (void)tables;
    static action_listener listener;
    static bool const is_joined = [] {
        using events::manager;
        using quillon::generic::int_to_type;
        manager::join(manager::event_type_coordinator<int_to_type<3>>("e_fuzz_action"),
                      &action_listener::take_action, &listener, manager::normal);
        manager::join(manager::event_type_coordinator<int_to_type<2>>("e_fuzz_step"),
                      &action_listener::take_step, &listener, manager::normal);
        return true;
    }();
    (void)is_joined;

    int connection = 0;
    vantorin::controller::slave slave(&connection, "fuzz_table_slave", "", db::client_info{});
    globals::byte_array command = fuzz_support::bytes_of(data, size);
    listener.calls = 0;
    try {
        slave.handle_command(command);
    } catch (globals::exception const&) {
        if (listener.calls != 0) {
            fuzz_support::fail("a refused command raised its event");
        }
    }
    return 0;
}
