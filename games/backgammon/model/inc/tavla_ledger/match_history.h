#pragma once

#include <string>
#include <vector>

#include <database/history.h>
#include <tavla_ledger/step.h>

namespace backgammon::tavla_ledger {

// One backgammon match as it was played, kept in memory for replay: its finished games, each
// with its score text and its steps, a cursor over the games and one over the steps of the
// selected game (the base's cursor). The steps are held by value; the pointers it returns stay
// valid until the match history changes.
//
// Every cursor, index and count stays inside the lists: one outside records a call-trace entry
// and the operation answers as if the list ended there. Every operation holds a call-trace
// scope ("match_history", its name) while it runs.
class match_history : public vantorin::database::match_history {
public:
    struct game_history {
        unsigned id = 0;
        std::string score;
        std::vector<step> steps;
    };

    explicit match_history(unsigned match_id);
    ~match_history() override;

    static std::string get_type_name();
    // Names the template; the constructor does not call it.
    void register_properties();

    // Recording: the current game starts afresh, takes every step but the pip counts, and is
    // appended to the games, a copy with its score text, when it finishes.
    void game_started();
    void add_step(step const& played);
    void game_finished(std::string const& score);

    // Replay.
    void rewind();
    void set_game(unsigned index);
    unsigned get_game_index() const;
    unsigned get_number_of_games() const;
    unsigned get_number_of_steps() const;
    // "" for a game that does not exist.
    std::string get_score(unsigned index) const;
    bool is_first_step() const;
    bool is_last_step() const;
    // Null without a step under the cursor.
    step const* get_current_step() const;
    bool forward();
    bool backward();
    // The steps before the cursor; the cursor then goes back by one.
    std::vector<step const*> get_prev_steps();
    // The first `count` steps (all when there are fewer); the cursor then stands on the last
    // of them. A count of 0 gives none and leaves the cursor.
    std::vector<step const*> get_steps(unsigned count);

private:
    // The game under the game cursor, or null after the entries when there is none.
    game_history const* selected_game(char const* function) const;

    std::vector<game_history> m_games;
    unsigned m_game_cursor = 0;
    game_history m_current_game;
};

}  // namespace backgammon::tavla_ledger
