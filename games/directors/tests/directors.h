#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <database/kinds.h>
#include <holdem_director/binding.h>
#include <holdem_director/manager.h>
#include <holdem_director/poker_table_slave.h>
#include <holdem_ledger/step.h>
#include <pineapple_director/binding.h>
#include <pineapple_director/manager.h>
#include <pineapple_director/ofc_poker_table_slave.h>
#include <pineapple_ledger/step.h>
#include <session/table_session.h>
#include <tavla_director/backgammon_table_slave.h>
#include <tavla_director/binding.h>
#include <tavla_director/manager.h>
#include <tavla_ledger/step.h>
#include <trinka_director/binding.h>
#include <trinka_director/manager.h>
#include <trinka_director/seka_table_slave.h>
#include <trinka_ledger/step.h>

// What the tests know of each director: its manager and slave, its binding, its
// product, its step and step event, and whether its functions hold scope entries
// while they run.
namespace director_tests {

// A seat state no action sets: a seat that keeps it was left alone.
inline constexpr std::uint32_t untouched = 5;

struct poker {
    using manager = ::poker::holdem_director::manager;
    using slave = ::poker::holdem_director::poker_table_slave;
    using step = ::poker::holdem_ledger::step;
    static constexpr char const* step_event = "e_poker_step";
    static constexpr unsigned product = 3;
    static constexpr bool holds_scopes = true;
    static session::director_binding binding() { return SESSION_LINKED_DIRECTOR(holdem_director); }
};

struct backgammon {
    using manager = ::backgammon::tavla_director::manager;
    using slave = ::backgammon::tavla_director::backgammon_table_slave;
    using step = ::backgammon::tavla_ledger::step;
    static constexpr char const* step_event = "e_backgammon_step";
    static constexpr unsigned product = 2;
    static constexpr bool holds_scopes = true;
    static session::director_binding binding() { return SESSION_LINKED_DIRECTOR(tavla_director); }
};

struct seka {
    using manager = ::seka::trinka_director::manager;
    using slave = ::seka::trinka_director::seka_table_slave;
    using step = ::seka::trinka_ledger::step;
    static constexpr char const* step_event = "e_seka_step";
    static constexpr unsigned product = 4;
    static constexpr bool holds_scopes = false;
    static session::director_binding binding() { return SESSION_LINKED_DIRECTOR(trinka_director); }
};

struct open_face {
    using manager = ::ofc_poker::pineapple_director::manager;
    using slave = ::ofc_poker::pineapple_director::ofc_poker_table_slave;
    using step = ::ofc_poker::pineapple_ledger::step;
    static constexpr char const* step_event = "e_ofc_poker_step";
    static constexpr unsigned product = 1;
    static constexpr bool holds_scopes = false;
    static session::director_binding binding() {
        return SESSION_LINKED_DIRECTOR(pineapple_director);
    }
};

using all_director_types = testing::Types<poker, backgammon, seka, open_face>;

// Every director, in the order the framework binds them.
std::vector<session::director_binding> all_directors();

// A table of the product: two players (11 and 12) with 100.0 each, its first game
// type, in the product's container of that kind.
session::table_setup table_of(
    unsigned product, unsigned table_id = 7,
    session::container_kind container = session::container_kind::cash_game);

// How often `entry` ("file function") stands among the entries.
std::size_t count_of(std::vector<std::string> const& entries, std::string const& entry);

}  // namespace director_tests
