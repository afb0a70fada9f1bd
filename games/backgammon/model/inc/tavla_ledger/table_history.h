#pragma once

#include <memory>
#include <string>

#include <database/history.h>
#include <database/kinds.h>
#include <database/model_objects.h>
#include <tavla_ledger/match_history.h>
#include <tavla_ledger/step.h>

namespace backgammon::tavla_ledger {

// Follows one backgammon table in memory: when the table gets a match it opens a match
// history and records the table's steps into it (after the model has applied them), closes a
// game with its score text when the game is deleted, and hands the finished match history to
// the base's list when the match is deleted.
//
// While recording it is joined to "e_match_delete" and "e_backgammon_step" of its table and to
// "e_game_create" and "e_game_delete" of the match it began with; it leaves all four with the
// table and match it joined with, on the match's deletion and in its destructor, so that an
// event of an old match never reaches it. It owns its current match history until it hands it
// over. Nothing throws: a failed join or leave is logged at critical. Every operation but the
// constructor and destructor holds a call-trace scope ("table_history", its name).
class table_history : public vantorin::database::table_history {
public:
    explicit table_history(vantorin::database::table* table);
    table_history(table_history const&) = delete;
    table_history& operator=(table_history const&) = delete;
    ~table_history() override;

    // A new match of the table: opens its history, unless one is open.
    void handle_match_create(int id, std::string const& mode) override;
    void create_match();
    void join_to_events() override;
    void leave_from_events() override;

    // The listeners.
    void game_create(unsigned id, std::string const& mode);
    void match_step(step const& played);
    void game_delete(unsigned id);
    void handle_match_delete(int id);

    void persist_current_state() override;
    // Hands the current match history to the base's list.
    void finish_match();
    bool does_current_match_exist() const override;
    void reset_current_match_data() override;
    // From now on game creation and deletion are ignored; steps are still recorded.
    void delete_later();

private:
    std::unique_ptr<match_history> m_current_match;
    bool m_is_deleting_later = false;
    // The keys it joined with, null while it is joined to nothing.
    vantorin::database::table* m_joined_table = nullptr;
    vantorin::database::match* m_joined_match = nullptr;
};

}  // namespace backgammon::tavla_ledger
