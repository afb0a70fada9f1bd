/*
 * Keeps the steps of a match and replays them through a cursor, m_index, which stands on a step or
 * at `outside`. Steps come in through add_step, while seats and tournament results are copied
 * whole from the caller. forward and backward move the cursor by one step; get_steps and
 * get_prev_steps hand over a run from the start and move it too. Steps are handed out as pointers
 * into m_steps, so a change made through one changes the history.
 */
#include <trinka_ledger/match_history.h>

#include <algorithm>

#include <database/settings.h>
#include <protocol/serializer.h>

#include "source_traces.h"

namespace seka::trinka_ledger {

match_history::match_history(unsigned id)
    : vantorin::database::match_history(nullptr, id, ""),
      m_start_time(globals::date_time::current_time()) {}

match_history::~match_history() = default;

void match_history::register_properties() {
    set_template_file(vantorin::database::xml_path + "/" + "seka_match.xml");
    using seat_list = std::vector<vantorin::database::table::seat>;
    add_collection("seats", &seat_list::begin, &seat_list::end, &match_history::seats_list, true);
}

std::string match_history::get_type_name() {
    return "seka::trinka_ledger::seka_match_history";
}

void match_history::add_step(trinka_ledger::step const& added) {
    // The type is tested first because get_number_of_pots traces an entry for a step of any other
    // type. A pot takes three values, so a collect_pot step with only one or two is dropped as
    // well.
    if (added.get_type() == trinka_ledger::step::collect_pot && added.get_number_of_pots() == 0) {
        return;
    }
    m_steps.push_back(added);
}

void match_history::set_seats(std::vector<vantorin::database::table::seat> const* seats) {
    // Null leaves the seats already stored as they were; it does not clear them.
    if (seats == nullptr) {
        match_history_trace.entry(__LINE__, "set_seats");
        return;
    }
    m_seats.assign(seats->begin(), seats->end());
}

void match_history::set_tournament_results(
    std::vector<vantorin::database::tournament_structures::player_result> const* results) {
    if (results == nullptr) {
        match_history_trace.entry(__LINE__, "set_tournament_results");
        return;
    }
    m_tournament_results = *results;
}

bool match_history::is_first_step() const {
    return is_within() && m_index == 0;
}

bool match_history::is_last_step() const {
    // Without this return, size() - 1 below would wrap around on an empty list.
    if (m_steps.empty()) {
        return m_index == outside;
    }
    return is_within() && m_index == m_steps.size() - 1;
}

trinka_ledger::step* match_history::get_current_step() {
    if (m_steps.empty()) {
        return nullptr;
    }
    if (!is_within()) {
        match_history_trace.entry(__LINE__, "get_current_step");
        return nullptr;
    }
    return &m_steps[m_index];
}

bool match_history::forward() {
    if (m_steps.empty()) {
        return false;
    }
    if (!is_within()) {
        match_history_trace.entry(__LINE__, "forward");
        return false;
    }
    // The cursor stops on the last step: with 3 steps it moves from 1 to 2, then stays at 2 and
    // answers false.
    if (m_index + 1 < m_steps.size()) {
        ++m_index;
        return true;
    }
    return false;
}

bool match_history::backward() {
    if (m_steps.empty()) {
        return false;
    }
    if (!is_within()) {
        match_history_trace.entry(__LINE__, "backward");
    }
    if (m_index > 0) {
        --m_index;
        return true;
    }
    return false;
}

std::vector<trinka_ledger::step*> match_history::get_prev_steps() {
    if (m_steps.empty()) {
        match_history_trace.entry(__LINE__, "get_prev_steps");
    }
    if (!is_within()) {
        match_history_trace.entry(__LINE__, "get_prev_steps");
    }
    std::vector<trinka_ledger::step*> replayed;
    // The current step is left out: with the cursor at 3 the caller gets steps 0, 1 and 2, and the
    // cursor then drops to 2. The minimum keeps the loop inside the list.
    std::size_t const before = std::min<std::size_t>(m_index, m_steps.size());
    for (std::size_t i = 0; i < before; ++i) {
        replayed.push_back(&m_steps[i]);
    }
    if (m_index > 0) {
        --m_index;
    }
    return replayed;
}

std::vector<trinka_ledger::step*> match_history::get_steps(std::uint32_t n) {
    if (m_steps.empty()) {
        match_history_trace.entry(__LINE__, "get_steps");
    }
    std::vector<trinka_ledger::step*> replayed;
    if (n == 0) {
        match_history_trace.entry(__LINE__, "get_steps");
        m_index = outside;
        return replayed;
    }
    if (n > m_steps.size()) {
        match_history_trace.entry(__LINE__, "get_steps");
    }
    // Asking for too many hands over what there is: n = 5 with 3 steps gives all 3 and puts the
    // cursor at 2, the last one handed over.
    std::size_t const handed = std::min<std::size_t>(n, m_steps.size());
    for (std::size_t i = 0; i < handed; ++i) {
        replayed.push_back(&m_steps[i]);
    }
    m_index = handed == 0 ? outside : static_cast<std::uint32_t>(handed - 1);
    return replayed;
}

}  // namespace seka::trinka_ledger
