/*
 * Stores a match as a list of moments and moves a cursor through them for replay. Steps enter
 * through add_step, which filters them, and add_history_step, which either opens a new moment or
 * attaches the step to the latest one. The cursor is a zero-based index into the moments; forward
 * and backward shift it by one, while get_steps and get_prev_steps also return a run of moments
 * from the start. The moments stay owned by the history, and callers get plain pointers to them.
 */
#include <holdem_ledger/match_history.h>

#include <algorithm>

#include <database/settings.h>
#include <game_kit/trace.h>
#include <protocol/serializer.h>

#include "source_traces.h"

namespace poker::holdem_ledger {

namespace {

namespace db = vantorin::database;
using games::kit::trace_entry;
using games::kit::trace_scope;

}  // namespace

match_history::match_history(unsigned int match_id) : db::match_history(nullptr, match_id, "") {}

match_history::~match_history() = default;

std::string match_history::get_type_name() {
    return "poker::holdem_ledger::poker_match_history";
}

void match_history::register_properties() {
    auto scope = trace_scope(__LINE__, match_history_source, "register_properties");
    set_template_file(db::xml_path + "/" + "poker_match.xml");
    using seat_list = std::vector<db::table::seat>;
    // The written-out type settles which get_seats is registered: the base class's non-const one
    // that returns a pointer.
    std::vector<db::table::seat>* (db::match_history::*seats)() = &db::match_history::get_seats;
    add_collection("seats", &seat_list::begin, &seat_list::end, seats, true);
}

void match_history::add_step(holdem_ledger::step const& added) {
    auto scope = trace_scope(__LINE__, match_history_source, "add_step");
    // A pot collection with no pots would otherwise take up a cursor position of its own. The
    // filter sits only here; add_history_step stores whatever it is given.
    if (added.get_type() == holdem_ledger::step::collect_pot && added.get_number_of_pots() == 0) {
        return;
    }
    add_history_step(added);
}

// win_percents and discard_cards belong to the moment before them. For example, fold,
// win_percents, discard_cards, win gives two moments: the fold with two attached steps, then the
// win.
void match_history::add_history_step(holdem_ledger::step const& added) {
    auto scope = trace_scope(__LINE__, match_history_source, "add_history_step");
    bool const is_attached = added.get_type() == holdem_ledger::step::win_percents ||
                             added.get_type() == holdem_ledger::step::discard_cards;
    if (is_attached && !m_history_steps.empty()) {
        // Attaches to the newest moment, wherever the cursor stands.
        m_history_steps.back()->attached_steps.push_back(added);
        return;
    }
    if (is_attached) {
        // Nothing to attach to: the step opens a moment of its own, so it is not lost.
        trace_entry(__LINE__, match_history_source, "add_history_step");
    }
    // Each moment is allocated on its own, so pointers handed out earlier stay valid when the
    // vector grows.
    m_history_steps.push_back(std::make_unique<history_step>(history_step{added, {}}));
}

unsigned int match_history::get_count_of_steps() const {
    auto scope = trace_scope(__LINE__, match_history_source, "get_count_of_steps");
    // Counts moments; attached steps are not included.
    return static_cast<unsigned int>(m_history_steps.size());
}

// An empty history gives null silently, while a cursor past the end gives null with a trace.
match_history::history_step* match_history::get_current_step() {
    auto scope = trace_scope(__LINE__, match_history_source, "get_current_step");
    if (m_history_steps.empty()) {
        return nullptr;
    }
    if (get_cursor() >= m_history_steps.size()) {
        trace_entry(__LINE__, match_history_source, "get_current_step");
        return nullptr;
    }
    return m_history_steps[get_cursor()].get();
}

bool match_history::is_first_step() const {
    auto scope = trace_scope(__LINE__, match_history_source, "is_first_step");
    return get_cursor() == 0 && !m_history_steps.empty();
}

bool match_history::is_last_step() const {
    auto scope = trace_scope(__LINE__, match_history_source, "is_last_step");
    // The cursor is widened before one is added, so that where size_t is wider the largest cursor
    // cannot wrap to 0 and match an empty list. An empty history is thus neither at its first nor
    // at its last step.
    return m_history_steps.size() == std::size_t{get_cursor()} + 1;
}

bool match_history::forward() {
    auto scope = trace_scope(__LINE__, match_history_source, "forward");
    std::size_t const count = m_history_steps.size();
    // Also protects count - 1 below, which would wrap to a huge number for an empty list.
    if (count == 0) {
        return false;
    }
    if (get_cursor() >= count) {
        trace_entry(__LINE__, match_history_source, "forward");
    }
    // With three moments the cursor goes 0, 1, 2; a further call returns false and leaves it at 2.
    if (get_cursor() < count - 1) {
        set_cursor(get_cursor() + 1);
        return true;
    }
    return false;
}

bool match_history::backward() {
    auto scope = trace_scope(__LINE__, match_history_source, "backward");
    std::size_t const count = m_history_steps.size();
    if (count == 0) {
        return false;
    }
    if (get_cursor() >= count) {
        trace_entry(__LINE__, match_history_source, "backward");
    }
    if (get_cursor() > 0) {
        set_cursor(get_cursor() - 1);
        return true;
    }
    return false;
}

// Returns the first k moments and puts the cursor on the last of them. With three moments, k = 2
// returns two and sets the cursor to 1; k = 5 is cut to three and sets it to 2. For k = 0 the
// cursor stays put.
std::vector<match_history::history_step*> match_history::get_steps(unsigned int k) {
    auto scope = trace_scope(__LINE__, match_history_source, "get_steps");
    std::vector<history_step*> steps;
    std::size_t const count = m_history_steps.size();
    if (count == 0) {
        trace_entry(__LINE__, match_history_source, "get_steps");
    }
    if (k == 0) {
        trace_entry(__LINE__, match_history_source, "get_steps");
        return steps;
    }
    if (k > count) {
        trace_entry(__LINE__, match_history_source, "get_steps");
    }
    std::size_t const taken = std::min<std::size_t>(k, count);
    for (std::size_t i = 0; i < taken; ++i) {
        steps.push_back(m_history_steps[i].get());
    }
    // With nothing taken, taken - 1 would wrap, so the cursor is left alone.
    if (taken != 0) {
        set_cursor(static_cast<std::uint32_t>(taken - 1));
    }
    return steps;
}

// Returns the moments before the cursor and steps back onto the last of them: from cursor 2 it
// returns moments 0 and 1 and leaves the cursor at 1. At cursor 0 the result is empty and the
// cursor stays.
std::vector<match_history::history_step*> match_history::get_prev_steps() {
    auto scope = trace_scope(__LINE__, match_history_source, "get_prev_steps");
    std::vector<history_step*> steps;
    std::size_t const count = m_history_steps.size();
    if (count == 0) {
        trace_entry(__LINE__, match_history_source, "get_prev_steps");
    }
    std::size_t cursor = get_cursor();
    if (cursor >= count) {
        // A cursor past the last moment counts as one past it.
        trace_entry(__LINE__, match_history_source, "get_prev_steps");
        // Keeps the loop below within the list. With three moments a cursor of 7 becomes 3, so all
        // three are returned and the cursor ends at 2.
        cursor = count;
    }
    if (cursor == 0) {
        return steps;
    }
    for (std::size_t i = 0; i < cursor; ++i) {
        steps.push_back(m_history_steps[i].get());
    }
    set_cursor(static_cast<std::uint32_t>(cursor - 1));
    return steps;
}

std::vector<db::tournament_structures::player_result>& match_history::get_tournament_results() {
    auto scope = trace_scope(__LINE__, match_history_source, "get_tournament_results");
    // Hands out the member itself, so a caller's edits change the history, and a later
    // set_tournament_results shows through a reference already held.
    return m_tournament_results;
}

void match_history::set_tournament_results(
    std::vector<db::tournament_structures::player_result> const* results) {
    auto scope = trace_scope(__LINE__, match_history_source, "set_tournament_results");
    // A null pointer keeps the earlier results; an empty vector is what clears them.
    if (results == nullptr) {
        trace_entry(__LINE__, match_history_source, "set_tournament_results");
        return;
    }
    m_tournament_results = *results;
}

}  // namespace poker::holdem_ledger
