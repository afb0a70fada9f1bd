#pragma once

#include <string>

#include <database/kinds.h>
#include <director_design/manager_members.h>

namespace backgammon::tavla_director {

// The backgammon director's way in from the framework: the one instance, made by
// create(), registers the backgammon events and joins the common object model's
// creation events, on which it builds the backgammon match, board and options of
// backgammon tables (product 2), and the end of a match, on which it settles a
// tournament table's balances. destroy() leaves its joins and deletes it; the
// registrations stay for the life of the process.
//
// One thread, the framework's; nothing here throws.
class manager {
public:
    DIRECTOR_DESIGN_MANAGER_LIFE;

    // Creation handlers: each acts on objects of product 2 only.
    DIRECTOR_DESIGN_CREATION_HANDLERS;
    // Switches rearrangement on for the new table of a backgammon cash game; joined at
    // priority 1, after the other listeners.
    void cash_game_table_create(vantorin::database::cash_game* cash, int id,
                                std::string const& mode) noexcept;

    // The end of a match at a backgammon tournament table: the winner's seat gets
    // 2.0 and the other seat 0.0. Joined at priority 3, while the table still holds
    // the finished match.
    void match_delete(vantorin::database::table* table, int id) noexcept;
};

}  // namespace backgammon::tavla_director
