#pragma once

#include <memory>
#include <string>
#include <vector>

#include <database/object.h>
#include <events/listener.h>

namespace vantorin::database {

// The object kinds of the common object model and their identity tree: root;
// partner and product under the root; player under a partner; cash game,
// tournament and cyclone distributor under a product; table under one of those.
//
// Each kind has its finder as the nested class `finder` (completed in
// <database/finder.h>, the table's in <database/multi_parent_finder.h>) and four
// look-ups over the store (<database/store.h>):
// generate_finder() gives the object's own finder; get_by_finder the existing
// object a finder denotes; create_by_finder and creating_by_finder an object made
// for it when the store may make one. Every pointer returned stays the store's.
// Objects are made and freed by the store only.

class root : public object {
public:
    class finder;

    root();
    ~root() override;
    root(root const&) = delete;
    root& operator=(root const&) = delete;

    finder const& generate_finder() const { return *m_finder; }
    static root* get_by_finder(finder const& key);
    static root* create_by_finder(finder const& key);
    static root* creating_by_finder(finder const& key);

private:
    std::unique_ptr<finder> m_finder;
};

class partner : public object {
public:
    class finder;

    partner(root* owner, unsigned id, std::string const& name);
    ~partner() override;
    partner(partner const&) = delete;
    partner& operator=(partner const&) = delete;

    finder const& generate_finder() const { return *m_finder; }
    static partner* get_by_finder(finder const& key);
    static partner* create_by_finder(finder const& key);
    static partner* creating_by_finder(finder const& key);

private:
    std::unique_ptr<finder> m_finder;
};

// Product ids: 1 open-face Chinese poker, 2 backgammon, 3 poker, 4 seka.
class product : public object {
public:
    class finder;

    product(root* owner, unsigned id, std::string const& name);
    ~product() override;
    product(product const&) = delete;
    product& operator=(product const&) = delete;

    finder const& generate_finder() const { return *m_finder; }
    static product* get_by_finder(finder const& key);
    static product* create_by_finder(finder const& key);
    static product* creating_by_finder(finder const& key);

private:
    std::unique_ptr<finder> m_finder;
};

class player : public object {
public:
    class finder;

    player(partner* owner, unsigned id, std::string const& name);
    ~player() override;
    player(player const&) = delete;
    player& operator=(player const&) = delete;

    finder const& generate_finder() const { return *m_finder; }
    static player* get_by_finder(finder const& key);
    static player* create_by_finder(finder const& key);
    static player* creating_by_finder(finder const& key);

private:
    std::unique_ptr<finder> m_finder;
};

class table;

// An owner of tables under a product. Its kinds listen to events through
// events::listener and leave them when they go.
class table_container : public object {
public:
    table_container(product* owner, unsigned id, std::string const& name);
    ~table_container() override;
    table_container(table_container const&) = delete;
    table_container& operator=(table_container const&) = delete;

    // The table of that id that the store holds under this container, or null.
    table* get_table(unsigned id) const;
};

class cash_game : public table_container, public events::listener<cash_game> {
public:
    class finder;

    cash_game(product* owner, unsigned id, std::string const& name);
    ~cash_game() override;

    finder const& generate_finder() const { return *m_finder; }
    static cash_game* get_by_finder(finder const& key);
    static cash_game* create_by_finder(finder const& key);
    static cash_game* creating_by_finder(finder const& key);

private:
    std::unique_ptr<finder> m_finder;
};

namespace tournament_structures {
class player_result;  // <database/player_result.h>
}

// What a tournament has settled so far: one result row per player.
class tournament_result {
public:
    tournament_result();
    ~tournament_result();
    tournament_result(tournament_result const&) = delete;
    tournament_result& operator=(tournament_result const&) = delete;

    // Never null; empty at the start.
    std::vector<tournament_structures::player_result>* get_player_results() {
        return &m_player_results;
    }

private:
    std::vector<tournament_structures::player_result> m_player_results;
};

class tournament : public table_container, public events::listener<tournament> {
public:
    class finder;

    tournament(product* owner, unsigned id, std::string const& name);
    ~tournament() override;

    // Never null: the tournament owns its result.
    tournament_result* get_result() { return &m_result; }

    finder const& generate_finder() const { return *m_finder; }
    static tournament* get_by_finder(finder const& key);
    static tournament* create_by_finder(finder const& key);
    static tournament* creating_by_finder(finder const& key);

private:
    std::unique_ptr<finder> m_finder;
    tournament_result m_result;
};

class cyclone_distributor : public table_container, public events::listener<cyclone_distributor> {
public:
    class finder;

    cyclone_distributor(product* owner, unsigned id, std::string const& name);
    ~cyclone_distributor() override;

    finder const& generate_finder() const { return *m_finder; }
    static cyclone_distributor* get_by_finder(finder const& key);
    static cyclone_distributor* create_by_finder(finder const& key);
    static cyclone_distributor* creating_by_finder(finder const& key);

private:
    std::unique_ptr<finder> m_finder;
};

// A table under its container: a cash game, a tournament or a cyclone distributor.
class table : public object {
public:
    class finder;
    class seat;  // <database/seat.h>

    table(table_container* owner, unsigned id, std::string const& name);
    ~table() override;
    table(table const&) = delete;
    table& operator=(table const&) = delete;

    finder const& generate_finder() const { return *m_finder; }
    static table* get_by_finder(finder const& key);
    static table* create_by_finder(finder const& key);
    static table* creating_by_finder(finder const& key);

    // The table's seat records in seat order: seat number n is at index n - 1.
    // Never null; empty until the session fills it.
    std::vector<seat>* get_seats() { return &m_seats; }

private:
    std::unique_ptr<finder> m_finder;
    std::vector<seat> m_seats;
};

}  // namespace vantorin::database
