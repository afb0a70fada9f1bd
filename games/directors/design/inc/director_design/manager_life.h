#pragma once

#include <cstddef>

#include <director_design/event_tables.h>
#include <director_design/logging.h>
#include <director_design/traces.h>

// The life of a director's manager, the one instance its static `m_manager` holds:
// built by create(), which registers and joins through the constructor, and taken
// down by destroy(). Every function here runs on the framework's one thread.
namespace director_design {

// A second create() returns the manager that exists, after its entry: a second
// manager would have every joined event handled twice. `m_manager` changes only
// once the constructor has registered and joined everything.
template <typename Manager>
Manager* create(bool holds_scopes) noexcept {
    scope const running(holds_scopes, __LINE__, "create");
    if (Manager::m_manager != nullptr) {
        record(__LINE__, "create");
        return Manager::m_manager;
    }
    Manager* made = nullptr;
    runs_without_throwing("creating the director's manager", [&made] { made = new Manager(); });
    Manager::m_manager = made;
    return made;
}

template <typename Manager>
Manager* get(bool holds_scopes) noexcept {
    scope const running(holds_scopes, __LINE__, "get");
    return Manager::m_manager;
}

// Leaves every join of the join table before the manager goes, so that no
// notification reaches a deleted manager; the registrations stay.
template <typename Manager, std::size_t N>
void destroy(bool holds_scopes, join_row<Manager> const (&joins)[N]) noexcept {
    scope const running(holds_scopes, __LINE__, "destroy");
    Manager* const existing = Manager::m_manager;
    if (existing == nullptr) {
        record(__LINE__, "destroy");
        return;
    }
    leave_all(existing, joins);
    Manager::m_manager = nullptr;
    delete existing;
}

// The constructor's work inside its scope entry: `first`, which must not throw (the
// backgammon manager writes a line there), then register_events() and
// join_to_events().
template <typename Manager, typename First>
void construct(Manager& made, bool holds_scopes, First const& first) noexcept {
    scope const running(holds_scopes, __LINE__, "manager");
    first();
    made.register_events();
    made.join_to_events();
}

template <typename Manager>
void construct(Manager& made, bool holds_scopes) noexcept {
    construct(made, holds_scopes, [] {});
}

}  // namespace director_design

// Defines, in a director's manager.cpp inside its namespace, the members of
// DIRECTOR_DESIGN_MANAGER_LIFE but the constructor, which each director writes with
// construct(): `Game` gives holds_scopes, `registrations` and `joins` are the
// director's event tables. Their entries carry the line the list is used on.
#define DIRECTOR_DESIGN_DEFINE_MANAGER_LIFE(Game, registrations, joins)                        \
    manager* manager::m_manager = nullptr;                                                     \
                                                                                               \
    manager* manager::create() noexcept {                                                      \
        return director_design::create<manager>(Game::holds_scopes);                           \
    }                                                                                          \
    manager* manager::get() noexcept {                                                         \
        return director_design::get<manager>(Game::holds_scopes);                              \
    }                                                                                          \
    void manager::destroy() noexcept {                                                         \
        director_design::destroy(Game::holds_scopes, joins);                                   \
    }                                                                                          \
                                                                                               \
    manager::~manager() {                                                                      \
        director_design::scope const running(Game::holds_scopes, __LINE__, "~manager");        \
    }                                                                                          \
    void manager::register_events() noexcept {                                                 \
        director_design::scope const running(Game::holds_scopes, __LINE__, "register_events"); \
        director_design::register_all(registrations);                                          \
    }                                                                                          \
    void manager::join_to_events() noexcept {                                                  \
        director_design::scope const running(Game::holds_scopes, __LINE__, "join_to_events");  \
        director_design::join_all(this, joins);                                                \
    }
