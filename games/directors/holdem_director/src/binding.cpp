/*
 * Connects the poker director to the framework: binding allows the director's commands and then
 * creates the manager, unbinding destroys the manager, and each slave is built as a
 * poker_table_slave for the connection and name given.
 */
#include <holdem_director/binding.h>

#include <director_design/binding.h>
#include <director_design/products.h>
#include <director_design/table_slave.h>
#include <holdem_director/manager.h>
#include <holdem_director/poker_table_slave.h>

void holdem_director_bind() noexcept {
    director_design::allow_commands(
        director_design::poker_product,
        {"e_poker_step", "e_poker_individual_step", "e_poker_run_it_twice"});
    // The poker director's table actions do not ask the table's product.
    director_design::allow_commands(vantorin::controller::every_product,
                                    {"e_poker_straddle", "e_poker_deck_cut_position",
                                     "e_table_player_change_state", "e_fold_and_watch"});
    // Comes after both allow_commands calls, so the commands are already allowed when the manager
    // is created.
    poker::holdem_director::manager::create();
}

void holdem_director_unbind() noexcept {
    // Only the manager goes here; this function withdraws none of the commands allowed at binding.
    poker::holdem_director::manager::destroy();
}

vantorin::controller::slave* holdem_director_make_slave(void* connection,
                                                        char const* slave_name) noexcept {
    return director_design::make_slave<poker::holdem_director::poker_table_slave>(connection,
                                                                                  slave_name);
}
