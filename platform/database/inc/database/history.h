#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <database/kinds.h>
#include <database/object.h>

namespace vantorin::database {

// The history of one match of a table, which every game's match history extends:
// the match id (the object's id), the table's name, copies of the table's seats and
// a replay cursor that the game's history moves.
class match_history : public object {
public:
    explicit match_history(object* owner = nullptr, unsigned id = 0, std::string const& name = "");
    ~match_history() override;
    match_history(match_history const&) = delete;
    match_history& operator=(match_history const&) = delete;

    std::string const& get_table_name() const { return m_table_name; }
    void set_table_name(std::string const& name) { m_table_name = name; }

    // The copies; never null.
    std::vector<table::seat>* get_seats() { return &m_seats; }
    std::vector<table::seat> const* get_seats() const { return &m_seats; }
    // Replaces the copies with copies of the given seats; null changes nothing.
    void set_seats(std::vector<table::seat> const* seats);

    std::uint32_t get_cursor() const { return m_cursor; }
    void set_cursor(std::uint32_t cursor) { m_cursor = cursor; }

private:
    std::string m_table_name;
    // The seat record is completed in <database/seat.h>, which users include.
    std::vector<table::seat> m_seats;
    std::uint32_t m_cursor = 0;
};

// The finished match histories of a table, oldest first, and a position among them
// that the user moves back and forth. A new history becomes the current position.
class history {
public:
    history();
    history(history const&) = delete;
    history& operator=(history const&) = delete;

    // Takes ownership; null is not kept.
    void add_match(match_history* finished);
    // The history after and before the current position, which moves there; null at
    // either end, where the position stays.
    virtual std::shared_ptr<match_history> get_next_match();
    virtual std::shared_ptr<match_history> get_previous_match();
    virtual ~history();

    // Test hook: the histories in order.
    std::vector<std::shared_ptr<match_history>> const& matches() const { return m_matches; }

private:
    std::vector<std::shared_ptr<match_history>> m_matches;
    std::size_t m_position = 0;
};

// The history of one table, which the games' table histories extend: the base
// holds the table (not owned) and the finished matches, and joins no event. A
// game's history joins its events in join_to_events and leaves them in
// leave_from_events; stop_persisting_current_match leaves them, so a game's
// destructor calls it first, while its own part still exists.
class table_history : public history {
public:
    explicit table_history(database::table* table);
    ~table_history() override;

    database::table* get_table() const { return m_table; }
    // Leaves the events of the current match (through leave_from_events).
    void stop_persisting_current_match();

    virtual bool does_current_match_exist() const;
    virtual void persist_current_state();
    virtual void join_to_events();
    virtual void leave_from_events();
    virtual void reset_current_match_data();
    // A new match of the table: the session calls it after "e_match_create".
    virtual void handle_match_create(int id, std::string const& mode);

private:
    database::table* m_table;
};

}  // namespace vantorin::database
