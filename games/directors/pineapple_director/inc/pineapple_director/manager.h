#pragma once

#include <string>

#include <database/kinds.h>
#include <director_design/manager_members.h>

namespace ofc_poker::pineapple_director {

// The open-face poker director's way in from the framework: the one instance, made
// by create(), registers the open-face step events and joins the common object
// model's creation events, on which it builds the open-face match, board and
// options of open-face tables (product 1). destroy() leaves its joins and deletes
// it; the registrations stay for the life of the process.
//
// One thread, the framework's; nothing here throws.
class manager {
public:
    DIRECTOR_DESIGN_MANAGER_LIFE;

    // Creation handlers: each acts on objects of product 1 only.
    void cash_game_table_options_create(vantorin::database::cash_game* cash) noexcept;
    void tournament_table_options_create(vantorin::database::tournament* tournament, int index,
                                         std::string const& mode) noexcept;
    void table_category_options_create(vantorin::database::table_category* category, int index,
                                       std::string const& mode) noexcept;
    void board_create(vantorin::database::table* table, int id, std::string const& mode) noexcept;
    void match_create(vantorin::database::table* table, int id, std::string const& mode) noexcept;
};

}  // namespace ofc_poker::pineapple_director
