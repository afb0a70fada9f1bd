#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <database/object.h>

namespace vantorin::database {

class player;

// The bases of the games' model objects, as far as the framework's events and game
// creation reach them. Each is owned by whoever it was handed to: a table owns its
// match and board, a match its game.

// One game of a match; the base adds nothing to the object.
class game : public object {
public:
    game(object* owner, unsigned id, std::string const& name);
    ~game() override;
};

// A match of a table. It owns its game: replacing the game frees the one it
// replaces. The questions about the match's players are the game's to answer: the
// base knows no players and gives the neutral answers.
class match : public object {
public:
    // The mode is kept as the object's name.
    match(object* owner, unsigned id, std::string const& mode);
    ~match() override;
    match(match const&) = delete;
    match& operator=(match const&) = delete;

    // The next and the previous seat after `position` that holds a player passing the
    // game's `filter`; 0 when there is none.
    virtual unsigned get_next_player(unsigned position, int filter) const;
    virtual unsigned get_previous_player(unsigned position, int filter) const;
    virtual bool is_in_match(player const* candidate) const;
    // The seat of the player, counted from 1; 0 when the player holds none.
    virtual unsigned get_position(player const* candidate) const;
    virtual double get_balance(unsigned seat) const;
    // Static, as the games' own are, which hide it.
    static std::string get_type_name();

    // The game at index 0, or null.
    game* get_game(unsigned index) const;
    // Frees the game it replaces; null frees the game held.
    void set_game(game* replacement);
    std::uint32_t get_number_of_games() const { return m_number_of_games; }
    void increase_number_of_games() { ++m_number_of_games; }

    // A new G(this, id, name) as the match's game (defined in <database/match.h>).
    template <typename G>
    G* create_game(unsigned id, std::string const& name);

private:
    std::unique_ptr<game> m_game;
    std::uint32_t m_number_of_games = 0;
};

// The board of a table.
class board : public object {
public:
    board(object* owner, unsigned id, std::string const& name);
    ~board() override;

    // Called by the session once the board's data is set; the base does nothing.
    virtual void initialize_ended();
};

}  // namespace vantorin::database
