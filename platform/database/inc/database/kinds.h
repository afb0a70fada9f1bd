#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <database/model_objects.h>
#include <database/object.h>
#include <database/options.h>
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
    // The options its tables play by now, as its director built them; null before
    // any were built. The base has none.
    virtual table_options* get_current_table_options() const;
};

class cash_game : public table_container, public events::listener<cash_game> {
public:
    class finder;

    cash_game(product* owner, unsigned id, std::string const& name);
    ~cash_game() override;

    // Never null; owner the cash game, id the cash game's.
    cash_game_options* get_cash_game_options() { return &m_options; }
    table_options* get_current_table_options() const override;

    finder const& generate_finder() const { return *m_finder; }
    static cash_game* get_by_finder(finder const& key);
    static cash_game* create_by_finder(finder const& key);
    static cash_game* creating_by_finder(finder const& key);

private:
    std::unique_ptr<finder> m_finder;
    cash_game_options m_options;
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

    // Never null: the tournament owns its result, its options and its current
    // tour's stakes.
    tournament_result* get_result() { return &m_result; }
    tournament_options* get_tournament_options() { return &m_options; }
    tour_options* get_current_tour_options() { return &m_current_tour; }
    // The options at the tournament options' current index.
    table_options* get_current_table_options() const override;

    finder const& generate_finder() const { return *m_finder; }
    static tournament* get_by_finder(finder const& key);
    static tournament* create_by_finder(finder const& key);
    static tournament* creating_by_finder(finder const& key);

private:
    std::unique_ptr<finder> m_finder;
    tournament_result m_result;
    tournament_options m_options;
    tour_options m_current_tour;
};

class cyclone_distributor : public table_container, public events::listener<cyclone_distributor> {
public:
    class finder;

    cyclone_distributor(product* owner, unsigned id, std::string const& name);
    ~cyclone_distributor() override;

    // Never null; owner the distributor, id the distributor's.
    cyclone_options* get_cyclone_options() { return &m_options; }
    table_options* get_current_table_options() const override;

    finder const& generate_finder() const { return *m_finder; }
    static cyclone_distributor* get_by_finder(finder const& key);
    static cyclone_distributor* create_by_finder(finder const& key);
    static cyclone_distributor* creating_by_finder(finder const& key);

private:
    std::unique_ptr<finder> m_finder;
    cyclone_options m_options;
};

// A table under its container: a cash game, a tournament or a cyclone distributor.
// It keeps the table's accounts (its seats), owns its match and its board, and
// reads its options from its container.
//
// Seats count from 1. Seat 0 or a seat past the end reads 0, false or null and
// writes nothing, as does a player who holds no seat.
class table : public object {
public:
    class finder;
    class seat;  // <database/seat.h>

    // As the server numbers them; the games use 0, 2, 3, 4 and 5.
    enum seat_state : std::uint32_t {};

    table(table_container* owner, unsigned id, std::string const& name);
    ~table() override;
    table(table const&) = delete;
    table& operator=(table const&) = delete;

    finder const& generate_finder() const { return *m_finder; }
    static table* get_by_finder(finder const& key);
    static table* create_by_finder(finder const& key);
    static table* creating_by_finder(finder const& key);

    // The id of the container's product; 0 without one.
    unsigned get_product_id() const;
    bool is_tournament_table() const;
    bool is_cyclone_table() const;
    // The container as that kind, or null.
    tournament* get_tournament() const;
    cyclone_distributor* get_cyclone_distributor() const;

    // The table's seat records in seat order: seat number n is at index n - 1.
    // Never null; empty until the session fills it.
    std::vector<seat>* get_seats() { return &m_seats; }
    std::vector<seat> const* get_seats() const { return &m_seats; }

    player const* get_player(unsigned seat) const;
    // The seat the player holds; 0 for none and for null.
    unsigned get_position(player const* candidate) const;
    bool is_sit(player const* candidate) const;
    double get_balance(unsigned seat) const;
    void set_balance(unsigned seat, double balance);
    void set_reserve_time(unsigned seat, unsigned time);
    void set_state(unsigned seat, seat_state state);
    void set_player_state(player const* candidate, seat_state state);
    // The straddle is a number, not a flag.
    unsigned get_straddle(unsigned seat) const;
    void set_straddle(unsigned seat, unsigned straddle);
    bool get_apply_penalty(unsigned seat) const;
    // Stored as the seat record's unsigned number.
    void set_deck_cut_position(unsigned seat, int position);

    // Index 0 gives the table's match or board; any other index null.
    match* get_match(unsigned index) const;
    board* get_board(unsigned index) const;
    // Each frees the object it replaces; null frees the one held.
    void set_match(match* replacement);
    void set_board(board* replacement);
    std::uint32_t get_number_of_matches() const { return m_number_of_matches; }
    void increase_number_of_matches() { ++m_number_of_matches; }

    // Index 0: the container's current table options; otherwise, or without any,
    // null.
    table_options* get_table_options(unsigned index) const;

    void set_rearrangement(bool is_on) { m_is_rearrangement = is_on; }
    bool is_rearrangement() const { return m_is_rearrangement; }

private:
    // The record of a seat number, or null.
    seat* seat_at(unsigned number);
    seat const* seat_at(unsigned number) const;

    std::unique_ptr<finder> m_finder;
    std::vector<seat> m_seats;
    std::unique_ptr<board> m_board;
    std::unique_ptr<match> m_match;
    std::uint32_t m_number_of_matches = 0;
    bool m_is_rearrangement = false;
};

}  // namespace vantorin::database
