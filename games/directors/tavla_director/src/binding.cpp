/*
 * Links the framework to the backgammon director: binding allows the product's commands and then
 * creates the manager, unbinding destroys the manager, and table slaves come from the shared
 * template.
 */
#include <tavla_director/binding.h>

#include <director_design/binding.h>
#include <director_design/products.h>
#include <director_design/table_slave.h>
#include <tavla_director/backgammon_table_slave.h>
#include <tavla_director/manager.h>

void tavla_director_bind() noexcept {
    // Three of the events the manager registers are allowed here; the request events are left out,
    // so this call does not open them to commands.
    director_design::allow_commands(
        director_design::backgammon_product,
        {"e_backgammon_step", "e_backgammon_step_canceled", "e_opponent_confirmation"});
    backgammon::tavla_director::manager::create();
}

void tavla_director_unbind() noexcept {
    backgammon::tavla_director::manager::destroy();
}

vantorin::controller::slave* tavla_director_make_slave(void* connection,
                                                       char const* slave_name) noexcept {
    return director_design::make_slave<backgammon::tavla_director::backgammon_table_slave>(
        connection, slave_name);
}
