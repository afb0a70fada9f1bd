/*
 * Forwards the framework's plain calls: binding allows the seka commands and then creates the
 * manager, unbinding destroys that manager, and a slave is made per call for the given connection.
 * No state is kept here between calls.
 */
#include <trinka_director/binding.h>

#include <director_design/binding.h>
#include <director_design/products.h>
#include <director_design/table_slave.h>
#include <trinka_director/manager.h>
#include <trinka_director/seka_table_slave.h>

void trinka_director_bind() noexcept {
    // The state change is the framework's; seka applies it at its tables, even unaided.
    director_design::allow_commands(
        director_design::seka_product,
        {"e_seka_step", "e_seka_individual_step", "e_table_player_change_state"});
    // Runs last, so the manager joins its events only once the three commands are allowed.
    seka::trinka_director::manager::create();
}

void trinka_director_unbind() noexcept {
    seka::trinka_director::manager::destroy();
}

vantorin::controller::slave* trinka_director_make_slave(void* connection,
                                                        char const* slave_name) noexcept {
    return director_design::make_slave<seka::trinka_director::seka_table_slave>(connection,
                                                                                slave_name);
}
