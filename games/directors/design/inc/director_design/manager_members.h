#pragma once

#include <string>

#include <database/kinds.h>

// The members every director's `manager` class declares for itself. The four classes
// share no base: each library exports its own manager::create(), get(), destroy()
// and m_manager, so each class names them, through these lists, and its manager.cpp
// defines them with the matching DIRECTOR_DESIGN_DEFINE_... list.

// The manager's life: create() makes the one instance, whose constructor runs
// register_events() and join_to_events(); destroy() leaves its joins and deletes it,
// the registrations staying for the life of the process. m_manager is the manager
// create() made, null before it and after destroy().
#define DIRECTOR_DESIGN_MANAGER_LIFE             \
    static manager* create() noexcept;           \
    static manager* get() noexcept;              \
    static void destroy() noexcept;              \
                                                 \
    manager() noexcept;                          \
    virtual ~manager();                          \
    manager(manager const&) = delete;            \
    manager& operator=(manager const&) = delete; \
                                                 \
    void register_events() noexcept;             \
    void join_to_events() noexcept;              \
                                                 \
    static manager* m_manager

// The creation handlers every director has; each acts on objects of the director's
// own product only (director_design/creation.h).
#define DIRECTOR_DESIGN_CREATION_HANDLERS                                                          \
    void cash_game_table_options_create(vantorin::database::cash_game* cash) noexcept;             \
    void tournament_table_options_create(vantorin::database::tournament* tournament, int index,    \
                                         std::string const& mode) noexcept;                        \
    void table_category_options_create(vantorin::database::table_category* category, int index,    \
                                       std::string const& mode) noexcept;                          \
    void board_create(vantorin::database::table* table, int id, std::string const& mode) noexcept; \
    void match_create(vantorin::database::table* table, int id, std::string const& mode) noexcept
