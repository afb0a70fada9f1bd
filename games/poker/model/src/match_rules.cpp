/*
 * Holds the match-wide values and works out answers about the hand from the seat list. Seats are
 * numbered from 1, and 0 stands for no seat. The turn-order walks join a test for an occupied seat
 * with a numbered filter, and the all-in questions are built on those walks. The run-it-twice
 * decision is worked out once from the seats and stored, and later questions read only the stored
 * value, so it has to be determined before it is asked for.
 */
#include <holdem_ledger/match.h>

#include <game_kit/seats.h>
#include <game_kit/trace.h>
#include <globals/money.h>

#include "source_traces.h"

// The match-wide values, the seat look-ups, the turn order and the questions the user
// interface asks of a match.
namespace poker::holdem_ledger {

namespace {

namespace db = vantorin::database;
using games::kit::trace_entry;
using games::kit::trace_scope;

// A plain read or write of one match-wide field, under the operation's scope.
template <typename T>
T read_value(T const& field, int line, char const* function) {
    // The line and function name come from the accessor, so the trace shows that accessor and not
    // this shared helper. The scope is opened before the field is read.
    auto scope = trace_scope(line, match_source, function);
    return field;
}

// T is deduced from both the field and the value, so the two types must agree exactly; a signed
// literal passed for an unsigned field does not compile.
template <typename T>
void write_value(T& field, T value, int line, char const* function) {
    auto scope = trace_scope(line, match_source, function);
    field = value;
}

}  // namespace

std::uint32_t match::get_small_blind() const {
    return read_value(m_small_blind, __LINE__, "get_small_blind");
}

// The number is stored as given, without a check against the seat list. The other seat-number
// setters of the match work the same way.
void match::set_small_blind(std::uint32_t seat_number) {
    write_value(m_small_blind, seat_number, __LINE__, "set_small_blind");
}

std::uint32_t match::get_big_blind() const {
    return read_value(m_big_blind, __LINE__, "get_big_blind");
}

void match::set_big_blind(std::uint32_t seat_number) {
    write_value(m_big_blind, seat_number, __LINE__, "set_big_blind");
}

std::uint32_t match::get_current_player() const {
    return read_value(m_current_player, __LINE__, "get_current_player");
}

void match::set_current_player(std::uint32_t seat_number) {
    write_value(m_current_player, seat_number, __LINE__, "set_current_player");
}

std::uint32_t match::get_run_it_twice_approval() const {
    return read_value(m_run_it_twice_approval, __LINE__, "get_run_it_twice_approval");
}

void match::set_run_it_twice_approval(std::uint32_t approval) {
    write_value(m_run_it_twice_approval, approval, __LINE__, "set_run_it_twice_approval");
}

// Reads m_call, the match-wide amount. The call held in each seat is a separate value with its own
// accessors, and changing one leaves the other alone.
double match::get_current_bet() const {
    return read_value(m_call, __LINE__, "get_current_bet");
}

void match::set_current_bet(double bet) {
    write_value(m_call, bet, __LINE__, "set_current_bet");
}

double match::get_raise() const {
    return read_value(m_raise, __LINE__, "get_raise");
}

void match::set_raise(double raise) {
    write_value(m_raise, raise, __LINE__, "set_raise");
}

std::uint32_t match::get_last_player() const {
    return read_value(m_last_player, __LINE__, "get_last_player");
}

void match::set_last_player(std::uint32_t seat_number) {
    write_value(m_last_player, seat_number, __LINE__, "set_last_player");
}

std::uint32_t match::get_raund_count() const {
    return read_value(m_raund_count, __LINE__, "get_raund_count");
}

void match::set_raund_count(std::uint32_t count) {
    write_value(m_raund_count, count, __LINE__, "set_raund_count");
}

std::uint32_t match::get_tournament_tour() const {
    return read_value(m_tournament_tour, __LINE__, "get_tournament_tour");
}

// The first value other than 0 stays: after 3 has been stored, a later 5 is ignored. Passing 0 to
// a fresh match leaves it open for a later call.
void match::set_tournament_tour(std::uint32_t tour) {
    auto scope = trace_scope(__LINE__, match_source, "set_tournament_tour");
    if (m_tournament_tour == 0) {
        m_tournament_tour = tour;
    }
}

bool match::get_trn_knokout_sp_call_done() const {
    return read_value(m_trn_knockout_sp_call_done, __LINE__, "get_trn_knokout_sp_call_done");
}

void match::set_trn_knokout_sp_call_done(bool is_done) {
    write_value(m_trn_knockout_sp_call_done, is_done, __LINE__, "set_trn_knokout_sp_call_done");
}

std::uint32_t match::get_first_player() const {
    return read_value(m_first_player, __LINE__, "get_first_player");
}

void match::set_first_player(std::uint32_t seat_number) {
    write_value(m_first_player, seat_number, __LINE__, "set_first_player");
}

bool match::is_in_match(db::player const* player) const {
    auto scope = trace_scope(__LINE__, match_source, "is_in_match");
    if (player == nullptr) {
        trace_entry(__LINE__, match_source, "is_in_match");
    }
    for (seat const& held : m_seats) {
        if (held.player == player) {
            return true;
        }
    }
    return false;
}

// Turns the list index into a seat number, so a player at index 2 gets 3. The result 0 means that
// the player was not found, and it must not be used as an index.
unsigned match::get_position(db::player const* player) const {
    auto scope = trace_scope(__LINE__, match_source, "get_position");
    if (player == nullptr) {
        trace_entry(__LINE__, match_source, "get_position");
    }
    for (std::size_t index = 0; index < m_seats.size(); ++index) {
        if (m_seats[index].player == player) {
            return static_cast<unsigned>(index + 1);
        }
    }
    return 0;
}

bool match::is_all_in(unsigned seat_number) const {
    auto scope = trace_scope(__LINE__, match_source, "is_all_in");
    if (seat_number == 0) {
        trace_entry(__LINE__, match_source, "is_all_in");
    }
    seat const* const found = games::kit::numbered_quietly(m_seats, seat_number);
    if (found == nullptr) {
        return false;
    }
    // Cash-out state 3 counts as all-in even with a balance left, so filters 1 and 2 skip such a
    // seat. No player is required here: an empty seat with balance 0 also gives true, which is why
    // the walks test the player first.
    return globals::is_equal(0.0, found->balance) || found->is_cashed_out == 3;
}

bool match::is_cashed_out(unsigned seat_number) const {
    auto scope = trace_scope(__LINE__, match_source, "is_cashed_out");
    if (seat_number == 0) {
        trace_entry(__LINE__, match_source, "is_cashed_out");
    }
    seat const* const found = games::kit::numbered_quietly(m_seats, seat_number);
    return found != nullptr && found->is_cashed_out == 3;
}

// Filters 0, 1, 2 and 4 narrow the choice; other numbers, such as the -1 used by
// get_next_all_in_player, let the seat pass. Filter 4 differs from 2 in that a seat with balance 0
// still passes unless it is folded or in cash-out state 3.
bool match::passes_next_filter(unsigned seat_number, int filter) const {
    switch (filter) {
        case 0:
            return !is_folded(seat_number);
        case 1:
            return !is_all_in(seat_number);
        case 2:
            return !is_folded(seat_number) && !is_all_in(seat_number);
        case 4:
            return !is_folded(seat_number) && !is_cashed_out(seat_number);
        default:
            return true;
    }
}

// The previous-player walk knows no filter 4: it lets every seated seat pass.
bool match::passes_previous_filter(unsigned seat_number, int filter) const {
    return filter == 4 || passes_next_filter(seat_number, filter);
}

unsigned match::get_next_player(unsigned position, int filter) const {
    auto scope = trace_scope(__LINE__, match_source, "get_next_player");
    unsigned const count = static_cast<unsigned>(m_seats.size());
    games::kit::check_position(position, count, {__LINE__, match_source, "get_next_player"});
    // Candidates are seat numbers, hence the minus 1 for the index. The player is tested first, so
    // the filter is not asked about empty seats. Callers read a result of 0 as no seat found.
    return games::kit::next_seat(position, count, [&](unsigned candidate) {
        return m_seats[candidate - 1].player != nullptr && passes_next_filter(candidate, filter);
    });
}

unsigned match::get_previous_player(unsigned position, int filter) const {
    auto scope = trace_scope(__LINE__, match_source, "get_previous_player");
    unsigned const count = static_cast<unsigned>(m_seats.size());
    games::kit::check_position(position, count, {__LINE__, match_source, "get_previous_player"});
    return games::kit::previous_seat(position, count, [&](unsigned candidate) {
        return m_seats[candidate - 1].player != nullptr &&
               passes_previous_filter(candidate, filter);
    });
}

// True when the cards are shown and at most one seat can still bet while another remains in the
// hand. Suppose seat 1 has balance 50, seat 3 has 0 and seat 4 is folded: the walk with filter 2
// comes back to 1, the walk with filter 0 finds 3, and the answer is true. Were seat 3 folded too,
// seat 1 would be alone and the answer false.
bool match::is_all_in_hand() const {
    auto scope = trace_scope(__LINE__, match_source, "is_all_in_hand");
    if (!m_cards_shown) {
        return false;
    }
    unsigned const first_able = get_next_player(1, 2);
    if (first_able == 0) {
        return true;
    }
    if (get_next_player(first_able, 2) != first_able) {
        return false;
    }
    return get_next_player(first_able, 0) != first_able;
}

void match::reset_cash_out_amount_for_not_cashed_out_players() {
    auto scope =
        trace_scope(__LINE__, match_source, "reset_cash_out_amount_for_not_cashed_out_players");
    for (seat& held : m_seats) {
        // Seats in cash-out state 3 keep their amount, and empty seats are left untouched. For the
        // others, are_there_winners afterwards compares the win with 0.
        if (held.player != nullptr && held.is_cashed_out != 3) {
            held.cash_out_amount = 0.0;
        }
    }
}

unsigned match::get_number_of_players() const {
    auto scope = trace_scope(__LINE__, match_source, "get_number_of_players");
    unsigned players = 0;
    for (seat const& held : m_seats) {
        if (held.player != nullptr) {
            ++players;
        }
    }
    return players;
}

// Counts occupied seats, folded ones included: three seated players with one folded are still
// three, so the answer is false.
bool match::is_heads_up() const {
    auto scope = trace_scope(__LINE__, match_source, "is_heads_up");
    return get_number_of_players() == 2;
}

bool match::is_active(unsigned seat_number) const {
    auto scope = trace_scope(__LINE__, match_source, "is_active");
    return seat_number == m_current_player;
}

bool match::can_do_straddle(unsigned seat_number) const {
    auto scope = trace_scope(__LINE__, match_source, "can_do_straddle");
    db::table const* const table = owning_table(__LINE__, "can_do_straddle");
    if (table == nullptr) {
        return false;
    }
    // Four conditions must hold together: a straddle value other than 0 for the seat, a player
    // count other than two, a table that is no tournament, and no penalty to apply to the seat.
    return table->get_straddle(seat_number) != 0 && !is_heads_up() &&
           !table->is_tournament_table() && !table->get_apply_penalty(seat_number);
}

// Stores 1 for approved or 2 for not approved. A tournament table gets 2 without looking at the
// seats; without a table the seats decide. A decision already present is traced and then worked
// out afresh.
void match::determine_run_it_twice_approval() {
    auto scope = trace_scope(__LINE__, match_source, "determine_run_it_twice_approval");
    if (m_run_it_twice_approval != 0) {
        trace_entry(__LINE__, match_source, "determine_run_it_twice_approval");
    }
    db::table const* const table = owning_table(__LINE__, "determine_run_it_twice_approval");
    std::uint32_t approval = 2;
    if (table == nullptr || !table->is_tournament_table()) {
        unsigned active = 0;
        bool is_refused = false;
        for (seat const& held : m_seats) {
            if (held.player == nullptr || held.is_folded) {
                continue;
            }
            ++active;
            if (!held.is_run_it_twice) {
                is_refused = true;
                break;
            }
        }
        // Two or three unfolded players who all agree give 1; one player or four give 2. A refusal
        // ends the loop early with an incomplete count, which does no harm because the refusal
        // alone already gives 2.
        approval = !is_refused && (active == 2 || active == 3) ? 1 : 2;
    }
    set_run_it_twice_approval(approval);
}

bool match::is_approved_run_it_twice() const {
    auto scope = trace_scope(__LINE__, match_source, "is_approved_run_it_twice");
    // Both 0, not yet decided, and 2 give false.
    return m_run_it_twice_approval == 1;
}

unsigned match::get_next_all_in_player(unsigned position) const {
    auto scope = trace_scope(__LINE__, match_source, "get_next_all_in_player");
    unsigned const players = get_number_of_players();
    unsigned current = position;
    // The bound ends the walk when position is an empty seat, because current can then never equal
    // it. The starting seat itself is not examined: coming back to it gives 0.
    for (unsigned visited = 0; visited < players; ++visited) {
        current = get_next_player(current, -1);
        if (current == 0 || current == position) {
            return 0;
        }
        if (!is_folded(current) && is_all_in(current)) {
            return current;
        }
    }
    return 0;
}

unsigned match::get_next_sit_out_player(unsigned position, int filter) const {
    auto scope = trace_scope(__LINE__, match_source, "get_next_sit_out_player");
    unsigned const count = static_cast<unsigned>(m_seats.size());
    games::kit::check_position(position, count,
                               {__LINE__, match_source, "get_next_sit_out_player"});
    // Negative filters become 100, which has no branch below, so each occupied seat passes.
    int const used_filter = filter < 0 ? 100 : filter;
    return games::kit::next_seat(position, count, [&](unsigned candidate) {
        seat const& held = m_seats[candidate - 1];
        bool passes = true;
        if (used_filter == 1) {
            passes = !is_all_in(candidate);
        } else if (used_filter == 2) {
            passes = !is_folded(candidate) && !is_all_in(candidate);
        } else if (used_filter == 3) {
            passes = held.sit_out_state != 1;
        }
        // A seat in sit-out state 1 is accepted even when it has no player or the filter turned it
        // down.
        return (held.player != nullptr && passes) || held.sit_out_state == 1;
    });
}

}  // namespace poker::holdem_ledger
