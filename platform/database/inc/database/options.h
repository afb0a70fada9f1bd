#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <database/object.h>
#include <database/owned_list.h>

namespace vantorin::database {

class cash_game;
class cyclone_distributor;
class table;
class tournament;

// The variant a table plays: its id names the variant, type() is the game's own
// number for it (poker's 5 is badugi), play_item_count() the cards or checkers in
// play, is_short_deck() poker's 36-card deck. A value: a copy registers its own
// properties "id", "type", "play_item_count" and "is_short_deck".
//
// The server sends game types, so a count above max_play_item_count is refused: the
// constructor records an entry and keeps 0, and a read of such a count fails whole.
class game_type : public object {
public:
    static constexpr unsigned max_play_item_count = 52;

    game_type();
    game_type(unsigned id, unsigned type, unsigned play_item_count, bool is_short_deck);
    game_type(game_type const& other);
    game_type& operator=(game_type const& other);
    ~game_type() override;

    unsigned type() const { return m_type; }
    unsigned play_item_count() const { return m_play_item_count; }
    bool is_short_deck() const { return m_is_short_deck; }

private:
    void register_properties();
    unsigned read_id() const { return get_id(); }
    void write_id(unsigned id) { set_id(id); }
    void write_play_item_count(unsigned count);

    unsigned m_type = 0;
    unsigned m_play_item_count = 0;
    bool m_is_short_deck = false;
};

// The options of a table, which every game's options extend: the number of seats
// and the game type. A value: a copy registers its own properties
// "number_of_seats" and "game_type"; an assignment keeps the target's.
//
// Seat counts come from the server: one above max_number_of_seats is refused, with
// an entry from set_number_of_seats and as a failed read from the property.
class table_options : public object {
public:
    static constexpr unsigned max_number_of_seats = 10;

    table_options();
    table_options(object* owner, unsigned id);
    table_options(table_options const& other);
    table_options& operator=(table_options const& other);
    ~table_options() override;

    // The same number of seats and the same game type id.
    bool operator==(table_options const& other) const;
    // The base compares as operator== does; null is similar to nothing.
    virtual bool is_similar(table_options const* other) const;

    unsigned get_number_of_seats() const { return m_number_of_seats; }
    void set_number_of_seats(unsigned number);
    // Null while the game type's id is 0.
    game_type const* get_game_type() const;
    void set_game_type(game_type const& type) { m_game_type = type; }

private:
    void register_properties();
    void write_number_of_seats(unsigned number);

    unsigned m_number_of_seats = 0;
    game_type m_game_type;
};

// The ranges a lobby category sets on its tables. The base accepts every object
// given and refuses only a missing one.
class table_category_options : public object {
public:
    table_category_options(object* owner, unsigned id);
    ~table_category_options() override;

    virtual bool is_valid_table(table const* candidate) const;
    virtual bool is_valid_tournament(tournament const* candidate) const;
    virtual bool is_valid_cyclone(cyclone_distributor const* candidate) const;
    virtual bool is_valid_cash_game(cash_game const* candidate) const;
    virtual bool is_valid_table_options(table_options const* options) const;
};

// The options object of a cash game or a cyclone distributor: it holds the table
// options its director built, and owns them. Copies hold no table options (each
// options object is owned once) and an assignment keeps the target's.
class container_options : public object {
public:
    container_options(object* owner, unsigned id, std::string const& template_name);
    container_options(container_options const& other);
    container_options& operator=(container_options const& other);
    ~container_options() override;

    table_options* get_table_options() const { return m_table_options.get(); }
    // Frees the options it replaces.
    void set_table_options(table_options* options);

private:
    std::unique_ptr<table_options> m_table_options;
};

// A cash game's options (owner the cash game); also a value with no owner, as a
// user's request for a new cash-game table carries one.
class cash_game_options : public container_options {
public:
    cash_game_options();
    cash_game_options(object* owner, unsigned id);
    ~cash_game_options() override;
};

// A cyclone distributor's options (owner the distributor).
class cyclone_options : public container_options {
public:
    cyclone_options(object* owner, unsigned id);
    ~cyclone_options() override;
};

// The stakes of a tournament's current tour, as the server sends them.
class tour_options : public object {
public:
    tour_options(object* owner, unsigned id);
    ~tour_options() override;
    tour_options(tour_options const&) = delete;
    tour_options& operator=(tour_options const&) = delete;

    std::uint64_t get_min_stake() const { return m_min_stake; }
    void set_min_stake(std::uint64_t stake) { m_min_stake = stake; }
    std::uint64_t get_max_stake() const { return m_max_stake; }
    void set_max_stake(std::uint64_t stake) { m_max_stake = stake; }

private:
    std::uint64_t m_min_stake = 0;
    std::uint64_t m_max_stake = 0;
};

// A tournament's table options, one per tour as its director builds them, owned,
// with the index of the current one.
class tournament_options : public object, public detail::indexed_list<table_options> {
public:
    tournament_options(object* owner, unsigned id);
    ~tournament_options() override;
    tournament_options(tournament_options const&) = delete;
    tournament_options& operator=(tournament_options const&) = delete;

    // Null outside the list.
    table_options* get_table_options(int index) const { return item(index); }
    // Takes ownership at the end of the list.
    void add_table_options(table_options* options) { append(options); }
};

// A lobby category of a product's tables; its owner is a plain object under the
// product. It owns the category options its directors build, with a current index.
class table_category : public object, public detail::indexed_list<table_category_options> {
public:
    table_category(object* owner, unsigned id, std::string const& name);
    ~table_category() override;
    table_category(table_category const&) = delete;
    table_category& operator=(table_category const&) = delete;

    // Null outside the list.
    table_category_options* get_table_category_options(int index) const { return item(index); }
    // Takes ownership at the end of the list.
    void add_table_category_options(table_category_options* options) { append(options); }
};

}  // namespace vantorin::database
