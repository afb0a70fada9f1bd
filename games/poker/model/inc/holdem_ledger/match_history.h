#pragma once

#include <memory>
#include <string>
#include <vector>

#include <database/history.h>
#include <database/player_result.h>
#include <database/seat.h>
#include <holdem_ledger/step.h>

namespace poker::holdem_ledger {

// The replayable record of one poker hand: its steps grouped into the moments a user
// steps through, the table's name and seats, and tournament results for outside users.
// The table history feeds it every step and hands it over to the table's history list;
// the replay walks it with a cursor (the base's), which never leaves the steps.
class match_history : public vantorin::database::match_history {
public:
    // One moment of the replay: the step that opened it and the steps applied right after
    // it (win percents, discards), in the order they came.
    struct history_step {
        holdem_ledger::step main_step;
        std::vector<holdem_ledger::step> attached_steps;
    };

    // No owner, no name; the properties are registered only on request.
    explicit match_history(unsigned int match_id);
    ~match_history() override;

    static std::string get_type_name();
    void register_properties();

    // Drops a collect-pot step without triplets; gives the rest to add_history_step.
    void add_step(holdem_ledger::step const& added);
    // Attaches win percents and discards to the moment before; any other step, or one
    // of those before the first moment, opens a moment of its own.
    void add_history_step(holdem_ledger::step const& added);

    unsigned int get_count_of_steps() const;
    // The moment under the cursor; null for an empty history or a cursor past the last.
    history_step* get_current_step();
    bool is_first_step() const;
    bool is_last_step() const;
    bool forward();
    bool backward();
    // The first k moments, the cursor on the last of them; k beyond the moments gives
    // them all. The moments stay the history's.
    std::vector<history_step*> get_steps(unsigned int k);
    // The moments before the cursor, the cursor moved back one.
    std::vector<history_step*> get_prev_steps();

    std::vector<vantorin::database::tournament_structures::player_result>& get_tournament_results();
    // A copy of the results given; null changes nothing.
    void set_tournament_results(
        std::vector<vantorin::database::tournament_structures::player_result> const* results);

private:
    std::vector<std::unique_ptr<history_step>> m_history_steps;
    std::vector<vantorin::database::tournament_structures::player_result> m_tournament_results;
};

}  // namespace poker::holdem_ledger
