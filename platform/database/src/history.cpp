/*
 * Keeps finished matches in the order they were added, with a position marking the one being
 * looked at. Adding a match moves the position to it, and the next and previous calls step it by
 * one and hand out the match there.
 */
#include <database/history.h>

#include <database/seat.h>
#include <database/settings.h>

namespace vantorin::database {

match_history::match_history(object* owner, unsigned id, std::string const& name)
    : object(owner, id, name) {
    set_template_file(xml_path + "/match_history.xml");
}

match_history::~match_history() = default;

// Copies the seats, so the caller keeps its vector; null leaves the held seats as they are.
void match_history::set_seats(std::vector<table::seat> const* seats) {
    if (seats != nullptr) {
        m_seats = *seats;
    }
}

history::history() = default;
history::~history() = default;

// Takes ownership, so nothing else may own or free the match.
void history::add_match(match_history* finished) {
    if (finished == nullptr) {
        return;
    }
    m_matches.emplace_back(finished);
    // After a third match the position is 2: get_next_match() returns null and
    // get_previous_match() returns the match at index 1.
    m_position = m_matches.size() - 1;
}

std::shared_ptr<match_history> history::get_next_match() {
    // Written as position + 1 because size() - 1 would wrap round on an empty list.
    if (m_position + 1 >= m_matches.size()) {
        return nullptr;
    }
    return m_matches[++m_position];
}

std::shared_ptr<match_history> history::get_previous_match() {
    if (m_position == 0 || m_matches.empty()) {
        return nullptr;
    }
    return m_matches[--m_position];
}

table_history::table_history(database::table* table) : m_table(table) {}

table_history::~table_history() = default;

void table_history::stop_persisting_current_match() {
    leave_from_events();
}

bool table_history::does_current_match_exist() const {
    return false;
}

void table_history::persist_current_state() {}
void table_history::join_to_events() {}
void table_history::leave_from_events() {}
void table_history::reset_current_match_data() {}
void table_history::handle_match_create(int, std::string const&) {}

}  // namespace vantorin::database
