#pragma once

#include <database/kinds.h>
#include <director_design/manager_members.h>

namespace poker::holdem_director {

// The poker director's way in from the framework: the one instance, made by
// create(), registers the poker events and joins the common object model's
// creation events, on which it builds the poker match, board and options of poker
// tables (product 3), and the players' table actions: taking a seat, seat state,
// fold and watch, straddle and deck cut. destroy() leaves its joins and deletes it;
// the registrations stay for the life of the process.
//
// One thread, the framework's. The action handlers that refuse a player throw
// globals::exception and change nothing; the others throw nothing.
class manager {
public:
    DIRECTOR_DESIGN_MANAGER_LIFE;

    // Creation handlers: each acts on objects of product 3 only.
    DIRECTOR_DESIGN_CREATION_HANDLERS;
    void cyclone_table_options_create(vantorin::database::cyclone_distributor* cyclone) noexcept;

    // A change of seat state at every table but a seka one, where the seka director
    // applies it. A player who holds no seat throws.
    void table_player_change_state(vantorin::database::table* table,
                                   vantorin::database::player const* player, unsigned state);
    // Fold and watch at a cyclone table, for a player of its poker match.
    void fold_and_watch(vantorin::database::table* table, vantorin::database::player const* player,
                        unsigned state);
    // A seated player's straddle; a value above 2 is recorded and stored all the same.
    void straddle(vantorin::database::table* table, vantorin::database::player const* player,
                  unsigned value);
    // A player's cut of the deck at a position from 4 to 48.
    void deck_cut_position(vantorin::database::table* table,
                           vantorin::database::player const* player, int position);
    // A player taking a seat at a poker table; joined at priority 1, after the other
    // listeners.
    void table_sit(vantorin::database::table* table, vantorin::database::player const* player,
                   unsigned unused) noexcept;
};

}  // namespace poker::holdem_director
