/*
 * Keeps the state of an open-face match seat by seat: the player, the fantasy land flag and one
 * score per game. The constructor copies the seats from the owning table, and from then on seat
 * numbers, counted from 1, are the key to everything else. The scores added here make up the match
 * score, which is_finished combines with the table options to decide whether play goes on. Game
 * creation arrives through an event that is joined in the constructor and left in the destructor.
 */
#include <pineapple_ledger/match.h>

#include <cstdlib>

#include <database/finder.h>
#include <database/kinds.h>
#include <database/match.h>
#include <database/seat.h>
#include <database/settings.h>
#include <events/manager.h>
#include <game_kit/event_joining.h>
#include <game_kit/seats.h>
#include <pineapple_ledger/game.h>
#include <pineapple_ledger/table_options.h>
#include <protocol/collection_wrapper.h>

#include "player_walk.h"
#include "saturation.h"
#include "source_traces.h"

namespace ofc_poker::pineapple_ledger {

void match::seat_values::register_fields(protocol::serializer& record) {
    record.add_property("player", &m_player, false);
    record.add_property("is_in_fantasy_land", &m_is_in_fantasy_land);
    games::kit::add_list(record, "scores", this, &seat_values::get_scores);
}

// The base class must receive the owner first, because fill_seats reads the table through
// get_owner. With an owner that is not a table, the match is still built but has no seats.
match::match(vantorin::database::object* owner, unsigned id, std::string const& mode)
    : vantorin::database::match(owner, id, mode) {
    register_properties();
    join_to_events();
    fill_seats();
}

match::~match() {
    // Leaves only what was joined: m_is_joined holds the result of the join. The event, the match
    // pointer and the mode here mirror join_to_events, so change them together.
    if (m_is_joined) {
        games::kit::run_logged("Leaving the open-face match's game creation", [&] {
            events::manager::leave1("e_game_create", this,
                                    static_cast<vantorin::database::match*>(this),
                                    events::manager::normal);
        });
    }
}

std::string match::get_type_name() {
    return "ofc_poker::pineapple_ledger::ofc_poker_match";
}

void match::register_properties() {
    set_template_file(vantorin::database::xml_path + "/" + "ofc_poker_match.xml");
    add_collection("seats", &std::vector<seat>::begin, &std::vector<seat>::end, &match::get_seats,
                   true);
}

void match::join_to_events() {
    m_is_joined = games::kit::run_logged("Joining the open-face match to its game creation", [&] {
        events::manager::join1(games::kit::event_name<3>("e_game_create"), &match::create_ofc_game,
                               this, static_cast<vantorin::database::match*>(this),
                               events::manager::normal);
    });
}

// Handler of the joined event; it makes the new game one of this namespace's game type.
void match::create_ofc_game(unsigned id, std::string const& name) {
    create_game<game>(id, name);
}

// Adds one entry per table seat, empty ones included, so that seat numbers here equal those at the
// table. It appends without clearing, so a second call would double the seats. The returned count
// covers empty seats as well.
unsigned match::fill_seats() {
    auto* const table = dynamic_cast<vantorin::database::table*>(get_owner());
    if (table == nullptr) {
        match_trace.entry(__LINE__, "fill_seats");
        return 0;
    }
    std::vector<vantorin::database::table::seat> const& table_seats = *table->get_seats();
    for (vantorin::database::table::seat const& table_seat : table_seats) {
        // A player who is not ready is stored as null and so counts as not seated for the whole
        // class.
        m_seats.emplace_back(table_seat.is_ready ? table_seat.player : nullptr);
    }
    return static_cast<unsigned>(table_seats.size());
}

// The seat number must lie between 1 and the number of seats; nothing is checked here, and 0 would
// wrap around to a huge index.
bool match::is_seated(unsigned seat_number) const {
    return m_seats[seat_number - 1].m_player != nullptr;
}

// The second argument is ignored. The result of check_position is not used either, so the search
// runs whatever the position is. Callers take a result of 0 to mean that nobody is seated.
unsigned match::get_next_player(unsigned position, int) const {
    unsigned const count = static_cast<unsigned>(m_seats.size());
    games::kit::check_position(position, count, match_trace.at(__LINE__, "get_next_player"));
    return games::kit::next_seat(position, count,
                                 [this](unsigned candidate) { return is_seated(candidate); });
}

unsigned match::get_previous_player(unsigned position, int) const {
    unsigned const count = static_cast<unsigned>(m_seats.size());
    games::kit::check_position(position, count, match_trace.at(__LINE__, "get_previous_player"));
    return games::kit::previous_seat(position, count,
                                     [this](unsigned candidate) { return is_seated(candidate); });
}

// A null player is looked up like any other, so it finds an empty seat.
bool match::is_in_match(vantorin::database::player const* candidate) const {
    if (candidate == nullptr) {
        match_trace.entry(__LINE__, "is_in_match");
    }
    return get_position(candidate) != 0;
}

// Returns the first matching seat counted from 1, which leaves 0 free to mean not found.
unsigned match::get_position(vantorin::database::player const* candidate) const {
    if (candidate == nullptr) {
        match_trace.entry(__LINE__, "get_position");
    }
    for (std::size_t index = 0; index < m_seats.size(); ++index) {
        if (m_seats[index].m_player == candidate) {
            return static_cast<unsigned>(index + 1);
        }
    }
    return 0;
}

// Counts occupied seats only, so it can be below m_seats.size(); players whose stack is spent are
// still included.
unsigned match::get_players_count() const {
    unsigned count = 0;
    for (seat const& each : m_seats) {
        if (each.m_player != nullptr) {
            ++count;
        }
    }
    return count;
}

// Shared lookup for the accessors below, which pass their own name for the trace and test the
// result for null before using it.
match::seat const* match::seat_at(unsigned seat_number, char const* function) const {
    return games::kit::numbered(m_seats, seat_number, match_trace.at(__LINE__, function));
}

match::seat* match::seat_at(unsigned seat_number, char const* function) {
    return games::kit::numbered(m_seats, seat_number, match_trace.at(__LINE__, function));
}

// Returns a copy, so later scores do not show up in it; an unknown seat gives an empty list.
std::vector<int> match::get_game_scores(unsigned seat_number) const {
    seat const* const found = seat_at(seat_number, "get_game_scores");
    return found != nullptr ? found->m_scores : std::vector<int>();
}

int match::get_score(unsigned seat_number) const {
    seat const* const found = seat_at(seat_number, "get_score");
    if (found == nullptr) {
        return 0;
    }
    long long total = 0;
    for (int score : found->m_scores) {
        total += score;
    }
    // Clamping happens once, after the whole sum, so large scores of opposite sign can still
    // cancel out: 2147483647 + 2147483647 - 2147483647 gives exactly 2147483647.
    return detail::saturate(total);
}

void match::add_game_score(unsigned seat_number, int score) {
    if (seat* const found = seat_at(seat_number, "add_game_score")) {
        // The length of this list matters too: is_finished reads it as the number of games played,
        // so add exactly one score per seated player and game.
        found->m_scores.push_back(score);
    }
}

bool match::is_in_fantasy_land(unsigned seat_number) const {
    seat const* const found = seat_at(seat_number, "is_in_fantasy_land");
    return found != nullptr && found->m_is_in_fantasy_land;
}

void match::set_fantasy_land(unsigned seat_number, bool value) {
    if (seat* const found = seat_at(seat_number, "set_fantasy_land")) {
        found->m_is_in_fantasy_land = value;
    }
}

// Empties the seat but keeps its entry, because erasing it would renumber all the seats after it.
void match::reset_seat_state(unsigned seat_number) {
    if (seat* const found = seat_at(seat_number, "reset_seat_state")) {
        found->m_player = nullptr;
        found->m_is_in_fantasy_land = false;
        found->m_scores.clear();
    }
}

// A player is out when the stack, the shallow stack's magnitude plus the match score,
// is spent: one rule whichever sign the shallow stack reaches the client with.
bool match::is_finished() const {
    auto const* const table = dynamic_cast<vantorin::database::table const*>(get_owner());
    if (table == nullptr) {
        match_trace.entry(__LINE__, "is_finished");
        return false;
    }
    auto const* const options = dynamic_cast<table_options const*>(table->get_table_options(0));
    if (options == nullptr) {
        match_trace.entry(__LINE__, "is_finished");
        return false;
    }
    // Any seated player will do here, as the number of games is taken from this one player's score
    // list.
    unsigned const first = get_next_player(1, -1);
    if (first == 0 || first > m_seats.size()) {
        match_trace.entry(__LINE__, "is_finished");
        return false;
    }
    std::size_t const games_played = m_seats[first - 1].m_scores.size();
    // At the game limit an ordinary table ends at once, whatever the scores are.
    if (games_played >= options->get_number_of_games()) {
        if (!table->is_tournament_table()) {
            return true;
        }
        // A tournament needs a decision: while the first seated player's score is 0 the match is
        // treated as level and goes on past the limit, unless the stacks end it below. A player
        // count other than two is traced but still ends the match.
        if (get_score(get_next_player(0, -1)) != 0) {
            if (get_players_count() != 2) {
                match_trace.entry(__LINE__, "is_finished");
            }
            return true;
        }
    }
    long long const shallow_stack = std::llabs(options->get_shallow_stack());
    unsigned out = 0;
    for (unsigned const player : detail::walk_players(*this, first)) {
        // With a shallow stack of 200 or -200, a match score of -200 leaves 0 and the player is
        // out.
        if (shallow_stack + get_score(player) <= 0) {
            ++out;
        }
    }
    // True when at most one player still has a stack: with three seated, two out gives 3 <= 3 and
    // ends the match, while one out gives 3 <= 2 and does not. A player left alone at the table
    // also ends it.
    return get_players_count() <= out + 1;
}

}  // namespace ofc_poker::pineapple_ledger
