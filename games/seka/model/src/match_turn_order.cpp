/*
 * Answers who sits where, who can still act and who comes next around the table, without changing
 * the match. Seats are numbered from 1, so seat s lies at m_seats[s - 1], and 0 stands for no
 * seat. The walks pass a filter to the kit's seat search, and is_all_in_hand is built on those
 * walks. Folding is read from the match's own seats, but being all-in is read from the balance at
 * the owner's table, so the two come from different places.
 */
#include <trinka_ledger/match.h>

#include <database/seat.h>
#include <game_kit/seats.h>
#include <globals/money.h>

#include "source_traces.h"

namespace seka::trinka_ledger {

bool match::is_seated(unsigned seat_number) const {
    // The range is tested before the lookup: for seat 0 the index would wrap around.
    return seat_number >= 1 && seat_number <= m_seats.size() &&
           m_seats[seat_number - 1].player != nullptr;
}

bool match::passes_walk_filter(unsigned seat_number, int filter) const {
    if (!is_seated(seat_number)) {
        return false;
    }
    bool const folded = m_seats[seat_number - 1].is_folded;
    // A folded player with money left passes filter 1 but not 0 or 2. Any other number accepts
    // everyone seated.
    switch (filter) {
        case 0:
            return !folded;
        case 1:
            return !is_all_in(seat_number);
        case 2:
            return !folded && !is_all_in(seat_number);
        default:
            return true;
    }
}

bool match::passes_sit_out_filter(unsigned seat_number, int filter) const {
    if (!is_seated(seat_number)) {
        return false;
    }
    // The numbers do not match the walk filter throughout: 0 lets folded players pass here, and 3
    // leaves out those whose sit_out_state is 1.
    switch (filter) {
        case 1:
            return !is_all_in(seat_number);
        case 2:
            return !m_seats[seat_number - 1].is_folded && !is_all_in(seat_number);
        case 3:
            return m_seats[seat_number - 1].sit_out_state != 1;
        default:
            return true;
    }
}

unsigned match::get_next_player(unsigned position, int filter) const {
    auto const n = static_cast<unsigned>(m_seats.size());
    games::kit::check_position(position, n, match_trace.at(__LINE__, "get_next_player"));
    return games::kit::next_seat(
        position, n, [&](unsigned candidate) { return passes_walk_filter(candidate, filter); });
}

unsigned match::get_previous_player(unsigned position, int filter) const {
    auto const n = static_cast<unsigned>(m_seats.size());
    games::kit::check_position(position, n, match_trace.at(__LINE__, "get_previous_player"));
    return games::kit::previous_seat(
        position, n, [&](unsigned candidate) { return passes_walk_filter(candidate, filter); });
}

unsigned match::get_next_sit_out_player(unsigned position, int filter) const {
    auto const n = static_cast<unsigned>(m_seats.size());
    games::kit::check_position(position, n, match_trace.at(__LINE__, "get_next_sit_out_player"));
    // A seat that is sitting out answers too, seated or not.
    return games::kit::next_seat(position, n, [&](unsigned candidate) {
        return passes_sit_out_filter(candidate, filter) ||
               m_seats[candidate - 1].sit_out_state == 1;
    });
}

bool match::is_in_match(vantorin::database::player const* player) const {
    if (player == nullptr) {
        match_trace.entry(__LINE__, "is_in_match");
    }
    return get_position(player) != 0;
}

// The index is answered plus one, so the player at index 0 gives 1 and 0 is left to mean that
// nobody matched.
unsigned match::get_position(vantorin::database::player const* player) const {
    if (player == nullptr) {
        match_trace.entry(__LINE__, "get_position");
    }
    // A null player finds the first seat without one, as the caller searched for it.
    for (std::size_t i = 0; i < m_seats.size(); ++i) {
        if (m_seats[i].player == player) {
            return static_cast<unsigned>(i + 1);
        }
    }
    return 0;
}

bool match::is_all_in(unsigned seat_number) const {
    if (seat_number == 0) {
        match_trace.entry(__LINE__, "is_all_in");
    }
    // When the table, its seats or the seat number can't be had, the answer is false, so a walk
    // that skips all-in players keeps that seat.
    vantorin::database::table* const table = table_of_owner("is_all_in");
    if (table == nullptr) {
        return false;
    }
    std::vector<vantorin::database::table::seat> const* const table_seats = table->get_seats();
    if (table_seats == nullptr) {
        match_trace.entry(__LINE__, "is_all_in");
        return false;
    }
    // The table's seats may have changed since the match copied them.
    if (seat_number == 0 || seat_number > table_seats->size()) {
        match_trace.entry(__LINE__, "is_all_in");
        return false;
    }
    return globals::is_equal(0.0, (*table_seats)[seat_number - 1].balance);
}

bool match::is_all_in_hand() const {
    // Until the cards are shown the hand does not count as all-in, even if nobody can bet any
    // more.
    if (!m_cards_shown) {
        return false;
    }
    unsigned const first_active = get_next_player(1, 2);
    // Nobody is both unfolded and in possession of money, so no one is left to act.
    if (first_active == 0) {
        return true;
    }
    unsigned const second_active = get_next_player(first_active, 2);
    // A different seat means that at least two players can still act. Getting the same seat back
    // means that first_active is alone.
    if (second_active != first_active) {
        return false;
    }
    // One player can act: the hand is all-in when someone else still holds cards.
    return get_next_player(second_active, 0) != second_active;
}

bool match::are_there_winners() const {
    for (seat const& s : m_seats) {
        if (globals::is_less(0.0, s.win)) {
            return true;
        }
    }
    return false;
}

// Counts seated players, so one who has folded still counts towards the two.
bool match::is_heads_up() const {
    return get_number_of_players() == 2;
}

unsigned match::get_number_of_players() const {
    unsigned seated = 0;
    for (seat const& s : m_seats) {
        if (s.player != nullptr) {
            ++seated;
        }
    }
    return seated;
}

bool match::is_active(unsigned seat_number) const {
    // Any single possible action makes the seat active; an amount counts only when it is above
    // zero.
    return get_fold_activity(seat_number) || get_check_activity(seat_number) ||
           get_discard_cards_activity(seat_number) || get_call(seat_number) > 0.0 ||
           get_min_bet(seat_number) > 0.0 || get_min_raise(seat_number) > 0.0;
}

}  // namespace seka::trinka_ledger
