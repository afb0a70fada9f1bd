#pragma once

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
