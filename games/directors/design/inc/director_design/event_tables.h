#pragma once

#include <string>

#include <director_design/logging.h>
#include <events/base_wrapper.h>
#include <events/manager.h>
#include <globals/int_to_type.h>

// A director's two event tables as data: the names its manager registers and the
// handlers it joins, each in its order. The join table is also what destroy()
// leaves, so that no handler runs on a deleted manager.
namespace director_design {

// One name of a registration table with the event's argument types.
struct registration_row {
    char const* event;
    void (*register_event)(std::string const& name);
};

template <typename... Arguments>
void register_as(std::string const& name) {
    events::manager::register_event<Arguments...>(name);
}

namespace detail {

// The listener class, the number of arguments and the plain member type of a
// handler; a handler declared noexcept joins as the plain member it converts to.
template <typename Member>
struct handler_shape;
template <typename C, typename... Parameters>
struct handler_shape<void (C::*)(Parameters...)> {
    using listener = C;
    using plain = void (C::*)(Parameters...);
    static constexpr int arity = sizeof...(Parameters);
};
template <typename C, typename... Parameters>
struct handler_shape<void (C::*)(Parameters...) noexcept>
    : handler_shape<void (C::*)(Parameters...)> {};

}  // namespace detail

// One row of a join table: the event, the priority and the join of its handler.
template <typename Manager>
struct join_row {
    char const* event;
    events::manager::priority at;
    void (*join)(Manager* listener, char const* event, events::manager::priority at);
};

// Joins the handler to every notification of the event, without a filter.
template <auto Handler>
void join_handler(typename detail::handler_shape<decltype(Handler)>::listener* listener,
                  char const* event, events::manager::priority at) {
    using shape = detail::handler_shape<decltype(Handler)>;
    typename shape::plain const method = Handler;
    events::manager::join(
        events::manager::event_type_coordinator<quillon::generic::int_to_type<shape::arity>>(event),
        method, listener, at);
}

// Registers every name in order. A failure is logged and the next name goes on.
template <std::size_t N>
void register_all(registration_row const (&rows)[N]) noexcept {
    for (registration_row const& row : rows) {
        runs_without_throwing("registering an event", [&row] { row.register_event(row.event); });
    }
}

// Joins every row in order. A join the registry refuses (a name not registered, or
// of another number of arguments) is logged and the next row goes on.
template <typename Manager, std::size_t N>
void join_all(Manager* listener, join_row<Manager> const (&rows)[N]) noexcept {
    for (join_row<Manager> const& row : rows) {
        runs_without_throwing("joining an event", [&] { row.join(listener, row.event, row.at); });
    }
}

// Leaves the manager's join of every row at the row's priority; the registrations
// stay. A row it never joined is passed over.
template <typename Manager, std::size_t N>
void leave_all(Manager const* listener, join_row<Manager> const (&rows)[N]) noexcept {
    for (join_row<Manager> const& row : rows) {
        runs_without_throwing("leaving an event", [&] {
            auto const found = events::manager::m_event_wrappers_map.find(row.event);
            if (found == events::manager::m_event_wrappers_map.end() ||
                row.at >= found->second.size() || found->second[row.at] == nullptr) {
                return;
            }
            found->second[row.at]->leave(listener);
        });
    }
}

// The join rows of the creation handlers every director has (creation.h), at the
// normal priority, for a director's join table, which lists them in its own order.
template <typename Manager>
struct creation_joins {
    static constexpr join_row<Manager> table_category_options{
        "e_table_category_options_create", events::manager::normal,
        &join_handler<&Manager::table_category_options_create>};
    static constexpr join_row<Manager> cash_game_table_options{
        "e_cash_game_table_options_create", events::manager::normal,
        &join_handler<&Manager::cash_game_table_options_create>};
    static constexpr join_row<Manager> tournament_table_options{
        "e_tournament_table_options_create", events::manager::normal,
        &join_handler<&Manager::tournament_table_options_create>};
    static constexpr join_row<Manager> board{"e_board_create", events::manager::normal,
                                             &join_handler<&Manager::board_create>};
    static constexpr join_row<Manager> match{"e_match_create", events::manager::normal,
                                             &join_handler<&Manager::match_create>};
};

// The join rows of the seat actions of the poker and seka directors (table_actions.h):
// a seat taken is handled at priority 1, after the other listeners.
template <typename Manager>
struct table_action_joins {
    static constexpr join_row<Manager> player_change_state{
        "e_table_player_change_state", events::manager::normal,
        &join_handler<&Manager::table_player_change_state>};
    static constexpr join_row<Manager> sit{"e_table_sit", events::manager::low,
                                           &join_handler<&Manager::table_sit>};
};

}  // namespace director_design
