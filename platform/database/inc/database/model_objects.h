#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <database/object.h>

namespace vantorin::database {

// The bases of the games' model objects, as far as the framework's events and game
// creation reach them. Each is owned by whoever it was handed to.

class game : public object {
public:
    game(object* owner, unsigned id, std::string const& name);
    ~game() override;
};

// A match owns its game: replacing the game frees the one it replaces.
class match : public object {
public:
    match(object* owner, unsigned id, std::string const& mode);
    ~match() override;
    match(match const&) = delete;
    match& operator=(match const&) = delete;

    // The game at index 0, or null.
    game* get_game(unsigned index) const;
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

class board : public object {
public:
    board(object* owner, unsigned id, std::string const& name);
    ~board() override;

    // Called by the session once the board's data is set.
    virtual void initialize_ended();
};

// A product's category of tables; its owner is a plain object under the product.
class table_category : public object {
public:
    table_category(object* owner, unsigned id, std::string const& name);
    ~table_category() override;
};

}  // namespace vantorin::database
