#pragma once

#include <string>

#include <database/kinds.h>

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
    static manager* create() noexcept;
    static manager* get() noexcept;
    static void destroy() noexcept;

    manager() noexcept;
    virtual ~manager();
    manager(manager const&) = delete;
    manager& operator=(manager const&) = delete;

    void register_events() noexcept;
    void join_to_events() noexcept;

    // Creation handlers: each acts on objects of product 1 only.
    void cash_game_table_options_create(vantorin::database::cash_game* cash) noexcept;
    void tournament_table_options_create(vantorin::database::tournament* tournament, int index,
                                         std::string const& mode) noexcept;
    void table_category_options_create(vantorin::database::table_category* category, int index,
                                       std::string const& mode) noexcept;
    void board_create(vantorin::database::table* table, int id, std::string const& mode) noexcept;
    void match_create(vantorin::database::table* table, int id, std::string const& mode) noexcept;

    // The manager create() made; null before it and after destroy().
    static manager* m_manager;
};

}  // namespace ofc_poker::pineapple_director
