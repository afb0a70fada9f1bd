// A director library as the games' are, reduced to what the session drives: its
// bind registers a table action, allows commands to raise it and joins the match
// creation; its unbind leaves that join; its factory builds table slaves whose
// names start with "test_".
#include <memory>
#include <string>

#include <controller/command_events.h>
#include <controller/slave.h>
#include <database/client_info.h>
#include <database/finder.h>
#include <database/kinds.h>
#include <database/multi_parent_finder.h>
#include <events/listener.h>
#include <events/manager.h>
#include <globals/byte_array.h>
#include <globals/exception.h>
#include <globals/int_to_type.h>
#include <session/director_binding.h>

SESSION_DIRECTOR_FUNCTIONS(session_test_director);

namespace {

namespace db = vantorin::database;
using events::manager;
using two = manager::event_type_coordinator<quillon::generic::int_to_type<2>>;
using three = manager::event_type_coordinator<quillon::generic::int_to_type<3>>;

// Joins the match creation as a director does; it builds nothing.
class manager_stand_in {
public:
    manager_stand_in() {
        manager::register_event<db::table const*, db::player const*, unsigned>(
            "e_session_test_action");
        vantorin::controller::allow_command_event("e_session_test_action");
        manager::join(three("e_match_create"), &manager_stand_in::match_create, this,
                      manager::normal);
    }
    ~manager_stand_in() {
        manager::m_event_wrappers_map.at("e_match_create").at(manager::normal)->leave(this);
    }

    void match_create(db::table*, int, std::string const&) {}
};

std::unique_ptr<manager_stand_in>& the_manager() {
    static std::unique_ptr<manager_stand_in> made;
    return made;
}

class test_slave : public vantorin::controller::slave, public events::listener<test_slave> {
public:
    test_slave(void* connection, std::string const& name)
        : slave(connection, name, "", db::client_info{}) {
        join1(two("e_handle_command"), &test_slave::command, get_name(), manager::normal);
        join12(two("e_connecting"), &test_slave::connecting, connection, get_name(),
               manager::normal);
        join12(two("e_connected"), &test_slave::connected, connection, get_name(), manager::normal);
        for (char const* request : {"e_table_open_request", "e_table_close_request",
                                    "e_table_sit_request", "e_table_stand_request"}) {
            subscribe_to_event(request);
        }
    }

    // A refused command is dropped, as the games' slaves drop it.
    void command(globals::byte_array const& bytes) {
        globals::byte_array received(bytes);
        try {
            handle_command(received);
        } catch (globals::exception const&) {
        }
    }
};

}  // namespace

void session_test_director_bind() noexcept {
    if (the_manager() == nullptr) {
        the_manager() = std::make_unique<manager_stand_in>();
    }
}

void session_test_director_unbind() noexcept {
    the_manager().reset();
}

vantorin::controller::slave* session_test_director_make_slave(void* connection,
                                                              char const* slave_name) noexcept {
    std::string const name = slave_name != nullptr ? slave_name : "";
    if (name.rfind("test_", 0) != 0) {
        return nullptr;
    }
    return new test_slave(connection, name);
}
