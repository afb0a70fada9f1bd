#pragma once

#include <cstdint>
#include <string>

#include <database/kinds.h>
#include <director_design/traces.h>
#include <globals/exception.h>
#include <globals/number_to_string.h>

// The table actions of the poker and seka directors: a player taking a seat and a
// change of seat state. `Game` gives `product`, `holds_scopes` and
// `changes_state_at(product id)`, whether its director applies a state change at a
// table of that product: every director sees the event, and one applies it.
namespace director_design {

namespace db = vantorin::database;

// "<text>. Table id - T, Player id - P": the start of every refused action's message.
inline std::string refusal(char const* text, db::table const& table, db::player const& player) {
    return std::string(text) + ". Table id - " + globals::number_to_string(table.get_id()) +
           ", Player id - " + globals::number_to_string(player.get_id());
}

inline constexpr std::uint32_t fresh_seat_state = 0;
inline constexpr std::uint32_t joining_seat_state = 3;

// A player who sits at a table where a match was built already joins in state 3,
// at a fresh table in state 0. A player without a seat records an entry, and the
// table writes nothing for seat 0.
template <typename Game>
void table_sit(db::table* table, db::player const* player, unsigned) noexcept {
    scope const running(Game::holds_scopes, __LINE__, "table_sit");
    if (table == nullptr) {
        record(__LINE__, "table_sit");
        return;
    }
    if (table->get_owner() == nullptr) {
        record(__LINE__, "table_sit");
        return;
    }
    if (player == nullptr) {
        record(__LINE__, "table_sit");
        return;
    }
    if (table->get_product_id() != Game::product) {
        return;
    }
    unsigned const seat = table->get_position(player);
    if (seat == 0) {
        record(__LINE__, "table_sit");
    }
    std::uint32_t const state =
        table->get_number_of_matches() != 0 ? joining_seat_state : fresh_seat_state;
    table->set_state(seat, static_cast<db::table::seat_state>(state));
}

// Throws globals::exception for a player who holds no seat; nothing changes then.
template <typename Game>
void table_player_change_state(db::table* table, db::player const* player, unsigned state) {
    scope const running(Game::holds_scopes, __LINE__, "table_player_change_state");
    if (table == nullptr) {
        record(__LINE__, "table_player_change_state");
        return;
    }
    if (player == nullptr) {
        record(__LINE__, "table_player_change_state");
        return;
    }
    if (!Game::changes_state_at(table->get_product_id())) {
        return;
    }
    if (!table->is_sit(player)) {
        throw globals::exception(
            refusal("Can't change player state for not sitting player", *table, *player) +
            ", State - " + globals::number_to_string(state));
    }
    table->set_player_state(player, static_cast<db::table::seat_state>(state));
}

}  // namespace director_design
