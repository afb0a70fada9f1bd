#pragma once

#include <database/kinds.h>
#include <director_design/manager_members.h>

namespace seka::trinka_director {

// The seka director's way in from the framework: the one instance, made by
// create(), registers the seka step events and joins the common object model's
// creation events, on which it builds the seka match, board and options of seka
// tables (product 4), and the players' table actions at seka tables. destroy()
// leaves its joins and deletes it; the registrations stay for the life of the
// process.
//
// One thread, the framework's. Only table_player_change_state throws.
class manager {
public:
    DIRECTOR_DESIGN_MANAGER_LIFE;

    // Creation handlers: each acts on objects of product 4 only.
    DIRECTOR_DESIGN_CREATION_HANDLERS;

    // A change of seat state at a seka table; the poker director applies it at
    // every other table. A player who holds no seat throws globals::exception.
    void table_player_change_state(vantorin::database::table* table,
                                   vantorin::database::player const* player, unsigned state);
    // A player taking a seat at a seka table; joined at priority 1, after the other
    // listeners.
    void table_sit(vantorin::database::table* table, vantorin::database::player const* player,
                   unsigned unused) noexcept;
};

}  // namespace seka::trinka_director
