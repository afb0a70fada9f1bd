#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <database/history.h>
#include <database/player_result.h>
#include <database/seat.h>
#include <globals/date_time.h>
#include <trinka_ledger/step.h>

namespace seka::trinka_ledger {

// The replayable record of one seka hand: its steps in arrival order, copies of the
// table's seats and the tournament's results as they stood when the hand began, the time
// the record was opened, and a replay cursor naming the step last shown. Its own seats
// and cursor hide the base's.
//
// The step pointers handed out point into the history and stay valid until the next
// add_step or the history's end; none ever points outside the steps.
class match_history : public vantorin::database::match_history {
public:
    static constexpr std::uint32_t outside = 0xFFFFFFFFU;

    explicit match_history(unsigned id);
    ~match_history() override;

    // Keeps a copy, except of a collect-pot step without pots.
    void add_step(trinka_ledger::step const& added);
    // Replace the copies; null changes nothing after a call-trace entry.
    void set_seats(std::vector<vantorin::database::table::seat> const* seats);
    void set_tournament_results(
        std::vector<vantorin::database::tournament_structures::player_result> const* results);

    std::vector<vantorin::database::table::seat>& get_seats() { return m_seats; }
    std::vector<vantorin::database::table::seat> const& get_seats() const { return m_seats; }
    std::vector<vantorin::database::tournament_structures::player_result>&
    get_tournament_results() {
        return m_tournament_results;
    }
    std::vector<vantorin::database::tournament_structures::player_result> const&
    get_tournament_results() const {
        return m_tournament_results;
    }
    globals::date_time const& get_start_time() const { return m_start_time; }
    std::uint32_t get_count_of_steps() const { return static_cast<std::uint32_t>(m_steps.size()); }
    std::uint32_t get_index() const { return m_index; }

    // Replay. The cursor is within while it is below the number of steps.
    bool is_first_step() const;
    bool is_last_step() const;
    trinka_ledger::step* get_current_step();
    bool forward();
    bool backward();
    // The steps to replay to show the step before the current one; the cursor moves
    // back to it.
    std::vector<trinka_ledger::step*> get_prev_steps();
    // The first n steps (those there are); the cursor names the last one handed back, or
    // lies outside when none is.
    std::vector<trinka_ledger::step*> get_steps(std::uint32_t n);

    // The "seats" property; the history registers it only when asked.
    void register_properties();
    static std::string get_type_name();

private:
    bool is_within() const { return m_index < m_steps.size(); }
    std::vector<vantorin::database::table::seat>* seats_list() { return &m_seats; }

    std::vector<trinka_ledger::step> m_steps;
    std::vector<vantorin::database::table::seat> m_seats;
    std::uint32_t m_index = 0;
    globals::date_time m_start_time;
    std::vector<vantorin::database::tournament_structures::player_result> m_tournament_results;
};

}  // namespace seka::trinka_ledger
