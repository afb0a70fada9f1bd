/*
 * Links the framework to the open-face director through three plain functions. Binding first
 * allows the two step commands for the open-face product and then creates the manager; unbinding
 * does no more than destroy the manager. The slave function names the class and leaves the making
 * to a shared template.
 */
#include <pineapple_director/binding.h>

#include <director_design/binding.h>
#include <director_design/products.h>
#include <director_design/table_slave.h>
#include <pineapple_director/manager.h>
#include <pineapple_director/ofc_poker_table_slave.h>

void pineapple_director_bind() noexcept {
    director_design::allow_commands(director_design::open_face_product,
                                    {"e_ofc_poker_step", "e_ofc_poker_individual_step"});
    ofc_poker::pineapple_director::manager::create();
}

void pineapple_director_unbind() noexcept {
    ofc_poker::pineapple_director::manager::destroy();
}

vantorin::controller::slave* pineapple_director_make_slave(void* connection,
                                                           char const* slave_name) noexcept {
    return director_design::make_slave<ofc_poker::pineapple_director::ofc_poker_table_slave>(
        connection, slave_name);
}
