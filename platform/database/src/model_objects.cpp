#include <database/model_objects.h>

namespace vantorin::database {

game::game(object* owner, unsigned id, std::string const& name) : object(owner, id, name) {}
game::~game() = default;

match::match(object* owner, unsigned id, std::string const& mode) : object(owner, id, mode) {}
match::~match() = default;

game* match::get_game(unsigned index) const {
    return index == 0 ? m_game.get() : nullptr;
}

void match::set_game(game* replacement) {
    if (replacement != m_game.get()) {
        m_game.reset(replacement);
    }
}

board::board(object* owner, unsigned id, std::string const& name) : object(owner, id, name) {}
board::~board() = default;
void board::initialize_ended() {}

table_category::table_category(object* owner, unsigned id, std::string const& name)
    : object(owner, id, name) {}
table_category::~table_category() = default;

}  // namespace vantorin::database
