/*
 * Gives game, match and board their owner, id and name, and lets a match own its single game. The
 * mode of a match is stored in the name that object keeps.
 */
#include <database/model_objects.h>

namespace vantorin::database {

game::game(object* owner, unsigned id, std::string const& name) : object(owner, id, name) {}
game::~game() = default;

match::match(object* owner, unsigned id, std::string const& mode) : object(owner, id, mode) {}
match::~match() = default;

unsigned match::get_next_player(unsigned, int) const {
    return 0;
}

unsigned match::get_previous_player(unsigned, int) const {
    return 0;
}

bool match::is_in_match(player const*) const {
    return false;
}

unsigned match::get_position(player const*) const {
    return 0;
}

double match::get_balance(unsigned) const {
    return 0.0;
}

std::string match::get_type_name() {
    return "vantorin::database::match";
}

// One game per match, so an index above 0 gives null.
game* match::get_game(unsigned index) const {
    return index == 0 ? m_game.get() : nullptr;
}

// Takes ownership and drops the previous game. Resetting to the game already held would free it
// while still pointing at it, hence the comparison.
void match::set_game(game* replacement) {
    if (replacement != m_game.get()) {
        m_game.reset(replacement);
    }
}

board::board(object* owner, unsigned id, std::string const& name) : object(owner, id, name) {}
board::~board() = default;
void board::initialize_ended() {}

}  // namespace vantorin::database
