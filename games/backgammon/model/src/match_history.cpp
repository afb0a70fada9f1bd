/*
 * Records the finished games of a match step by step and replays them with two cursors, one for
 * the game and one for the step within it. Recording fills a current game, which joins the list
 * only when it is finished; replay sees that list alone. Each game therefore needs game_started,
 * then its steps, then game_finished. Choosing a game or rewinding puts the step cursor back to 0.
 * Readers find their game through selected_game and have a fallback for when the game cursor is
 * outside the list.
 */
#include <tavla_ledger/match_history.h>

#include <algorithm>

#include <database/settings.h>

#include "source_traces.h"

namespace backgammon::tavla_ledger {

match_history::match_history(unsigned match_id)
    : vantorin::database::match_history(nullptr, match_id, "") {}

match_history::~match_history() = default;

std::string match_history::get_type_name() {
    return "backgammon::tavla_ledger::backgammon_match_history";
}

// Uses the same template file as the match itself, so a change to that file affects both.
void match_history::register_properties() {
    auto const scope = match_history_trace.scope(__LINE__, "register_properties");
    set_template_file(vantorin::database::xml_path + "/" + "backgammon_match.xml");
}

// Discards whatever the current game holds, including steps of a game that was never finished.
void match_history::game_started() {
    auto const scope = match_history_trace.scope(__LINE__, "game_started");
    m_current_game = game_history();
}

void match_history::add_step(step const& played) {
    auto const scope = match_history_trace.scope(__LINE__, "add_step");
    // Steps of type pips are dropped without a trace entry, so they take no index in replay and do
    // not count in get_number_of_steps.
    if (played.get_type() != step::pips) {
        m_current_game.steps.push_back(played);
    }
}

void match_history::game_finished(std::string const& score) {
    auto const scope = match_history_trace.scope(__LINE__, "game_finished");
    m_current_game.score = score;
    // Stores a copy and leaves the current game filled. Without a game_started before the next
    // game, its steps would be added after these.
    m_games.push_back(m_current_game);
}

void match_history::rewind() {
    auto const scope = match_history_trace.scope(__LINE__, "rewind");
    m_game_cursor = 0;
    set_cursor(0);
}

// An index outside the list is recorded but still stored; selected_game then returns null until a
// valid game is chosen or added.
void match_history::set_game(unsigned index) {
    auto const scope = match_history_trace.scope(__LINE__, "set_game");
    if (m_games.empty()) {
        match_history_trace.entry(__LINE__, "set_game");
    }
    if (index >= m_games.size()) {
        match_history_trace.entry(__LINE__, "set_game");
    }
    m_game_cursor = index;
    set_cursor(0);
}

unsigned match_history::get_game_index() const {
    auto const scope = match_history_trace.scope(__LINE__, "get_game_index");
    return m_game_cursor;
}

unsigned match_history::get_number_of_games() const {
    auto const scope = match_history_trace.scope(__LINE__, "get_number_of_games");
    return static_cast<unsigned>(m_games.size());
}

// Returns the game under the game cursor, or null with an entry under the caller's name. An empty
// list needs no case of its own, since a cursor of 0 is already not below a size of 0.
match_history::game_history const* match_history::selected_game(char const* function) const {
    if (m_game_cursor >= m_games.size()) {
        match_history_trace.entry(__LINE__, function);
        return nullptr;
    }
    return &m_games[m_game_cursor];
}

unsigned match_history::get_number_of_steps() const {
    auto const scope = match_history_trace.scope(__LINE__, "get_number_of_steps");
    if (m_games.empty()) {
        match_history_trace.entry(__LINE__, "get_number_of_steps");
    }
    game_history const* const selected = selected_game("get_number_of_steps");
    return selected != nullptr ? static_cast<unsigned>(selected->steps.size()) : 0;
}

std::string match_history::get_score(unsigned index) const {
    auto const scope = match_history_trace.scope(__LINE__, "get_score");
    if (m_games.empty()) {
        match_history_trace.entry(__LINE__, "get_score");
    }
    if (index >= m_games.size()) {
        match_history_trace.entry(__LINE__, "get_score");
        return "";
    }
    return m_games[index].score;
}

bool match_history::is_first_step() const {
    auto const scope = match_history_trace.scope(__LINE__, "is_first_step");
    return get_cursor() == 0;
}

// With no game selected the answer is true, so a loop that runs until the last step can end.
bool match_history::is_last_step() const {
    auto const scope = match_history_trace.scope(__LINE__, "is_last_step");
    game_history const* const selected = selected_game("is_last_step");
    if (selected == nullptr) {
        return true;
    }
    // Widened before adding 1, so a cursor at the top of its own type cannot wrap to 0. In a game
    // of 5 steps, cursor 4 is the last.
    return std::size_t{get_cursor()} + 1 == selected->steps.size();
}

// The result points into the stored game, not to a copy, so it must not be used after this history
// is gone.
step const* match_history::get_current_step() const {
    auto const scope = match_history_trace.scope(__LINE__, "get_current_step");
    game_history const* const selected = selected_game("get_current_step");
    if (selected == nullptr) {
        return nullptr;
    }
    if (get_cursor() >= selected->steps.size()) {
        match_history_trace.entry(__LINE__, "get_current_step");
        return nullptr;
    }
    return &selected->steps[get_cursor()];
}

// Moves only if a step follows, and otherwise returns false with the cursor unchanged. With 3
// steps, cursor 1 moves to 2, and from 2 the call fails.
bool match_history::forward() {
    auto const scope = match_history_trace.scope(__LINE__, "forward");
    game_history const* const selected = selected_game("forward");
    if (selected == nullptr || std::size_t{get_cursor()} + 1 >= selected->steps.size()) {
        return false;
    }
    set_cursor(get_cursor() + 1);
    return true;
}

bool match_history::backward() {
    auto const scope = match_history_trace.scope(__LINE__, "backward");
    game_history const* const selected = selected_game("backward");
    if (selected == nullptr || get_cursor() == 0) {
        return false;
    }
    set_cursor(get_cursor() - 1);
    return true;
}

// Returns the steps before the cursor, oldest first, and then moves the cursor back by one. With
// the cursor at 3 the result is steps 0, 1 and 2 and the cursor becomes 2, so a repeated call
// returns one step fewer.
std::vector<step const*> match_history::get_prev_steps() {
    auto const scope = match_history_trace.scope(__LINE__, "get_prev_steps");
    if (m_games.empty()) {
        match_history_trace.entry(__LINE__, "get_prev_steps");
    }
    game_history const* const selected = selected_game("get_prev_steps");
    if (selected == nullptr) {
        return {};
    }
    if (get_cursor() >= selected->steps.size()) {
        match_history_trace.entry(__LINE__, "get_prev_steps");
    }
    // Taken before the cursor moves, and limited to the game's length in case the cursor is past
    // its end.
    std::size_t const count = std::min<std::size_t>(get_cursor(), selected->steps.size());
    std::vector<step const*> before;
    for (std::size_t index = 0; index < count; ++index) {
        before.push_back(&selected->steps[index]);
    }
    // At 0 the cursor stays, as an unsigned value would wrap.
    if (get_cursor() > 0) {
        set_cursor(get_cursor() - 1);
    }
    return before;
}

// Returns the first count steps and puts the cursor on the last of them. In a game of 5 steps, 3
// gives steps 0 to 2 and cursor 2, while 9 is recorded, gives all 5 and sets cursor 4.
std::vector<step const*> match_history::get_steps(unsigned count) {
    auto const scope = match_history_trace.scope(__LINE__, "get_steps");
    if (m_games.empty()) {
        match_history_trace.entry(__LINE__, "get_steps");
    }
    game_history const* const selected = selected_game("get_steps");
    if (count == 0) {
        match_history_trace.entry(__LINE__, "get_steps");
    }
    if (selected == nullptr) {
        return {};
    }
    if (count > selected->steps.size()) {
        match_history_trace.entry(__LINE__, "get_steps");
    }
    std::size_t const taken = std::min<std::size_t>(count, selected->steps.size());
    std::vector<step const*> first;
    for (std::size_t index = 0; index < taken; ++index) {
        first.push_back(&selected->steps[index]);
    }
    // Nothing taken leaves the cursor where it was; taken - 1 would wrap at 0.
    if (taken > 0) {
        set_cursor(static_cast<std::uint32_t>(taken - 1));
    }
    return first;
}

}  // namespace backgammon::tavla_ledger
