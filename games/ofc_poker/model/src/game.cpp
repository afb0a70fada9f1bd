/*
 * Records one open-face game: the steps received, the activity states and reserve time of each
 * seat, and a square table of score records, one per pair of seats. The constructor sizes that
 * table from the match that owns the game, then joins the step event under the match's table; the
 * destructor leaves it. Score setters write a value for one seat and its negative for the
 * opponent. Sums run in long long and are saturated when they are handed out as int. The public
 * accessors leave trace entries for bad seats, while relative_sum and store_pair give up silently.
 */
#include <pineapple_ledger/game.h>

#include <iostream>

#include <database/kinds.h>
#include <database/settings.h>
#include <events/manager.h>
#include <game_kit/event_joining.h>
#include <game_kit/seats.h>
#include <pineapple_ledger/match.h>
#include <protocol/collection_wrapper.h>

#include "player_walk.h"
#include "saturation.h"
#include "source_traces.h"

namespace ofc_poker::pineapple_ledger {

namespace {

// The eight fields of a score record in their order.
constexpr std::int32_t game::score_values::*score_fields[] = {
    &game::score_values::front_point,    &game::score_values::middle_point,
    &game::score_values::back_point,     &game::score_values::front_royalty,
    &game::score_values::middle_royalty, &game::score_values::back_royalty,
    &game::score_values::scoop,          &game::score_values::compensation,
};

// Eight 32-bit fields can add up to about 17 thousand million, beyond int, so the caller narrows
// the result. A field missing from score_fields would be left out here and in get_score.
long long sum_of_fields(game::score_values const& record) {
    long long total = 0;
    for (auto const field : score_fields) {
        total += record.*field;
    }
    return total;
}

// The table the game follows: its match's owner.
vantorin::database::table const* table_of(vantorin::database::object const* owner,
                                          char const* function) {
    // Each pointer is tested before it is followed, and each failure has its own line in the
    // trace. That tells a missing match from a match without an owner and from an owner that is no
    // table.
    if (owner == nullptr) {
        game_trace.entry(__LINE__, function);
        return nullptr;
    }
    if (owner->get_owner() == nullptr) {
        game_trace.entry(__LINE__, function);
        return nullptr;
    }
    auto const* const table = dynamic_cast<vantorin::database::table const*>(owner->get_owner());
    if (table == nullptr) {
        game_trace.entry(__LINE__, function);
    }
    return table;
}

}  // namespace

// The fields are registered by address, so the serializer reaches them directly and past the
// setters: a received record changes one seat's side and does not mirror itself to the opponent.
void game::score_values::register_fields(protocol::serializer& record) {
    record.add_property("front_point", &front_point);
    record.add_property("middle_point", &middle_point);
    record.add_property("back_point", &back_point);
    record.add_property("front_royalty", &front_royalty);
    record.add_property("middle_royalty", &middle_royalty);
    record.add_property("back_royalty", &back_royalty);
    record.add_property("scoop", &scoop);
    record.add_property("compensation", &compensation);
}

void game::seat_values::register_fields(protocol::serializer& record) {
    record.add_property("discard_activity", &discard_activity);
    record.add_property("submit_activity", &submit_activity);
    record.add_property("auto_move_activity", &auto_move_activity);
    record.add_property("undo_activity", &undo_activity);
    record.add_property("surrender_activity", &surrender_activity);
    record.add_property("reserve_time", &reserve_time);
    record.add_property("initial_deal", &initial_deal);
    games::kit::add_list(record, "scores", this, &seat_values::get_scores);
}

game::game(vantorin::database::object* owner, unsigned id, std::string const& name)
    : vantorin::database::game(owner, id, name) {
    // The seats are sized before the game joins, so no step reaches a game that is half built. The
    // owning match must have its own seats by now, since their number is read here once.
    register_properties();
    fill_seats();
    join_to_events();
}

game::~game() {
    // The registry was given this object's address, so the leave has to happen before the object
    // is gone.
    leave_from_events();
}

std::string game::get_type_name() {
    return "ofc_poker::pineapple_ledger::ofc_poker_game";
}

void game::register_properties() {
    set_template_file(vantorin::database::xml_path + "/" + "ofc_poker_game.xml");
    add_collection("seats", &std::vector<seat>::begin, &std::vector<seat>::end, &game::get_seats,
                   true);
    add_collection("steps", &std::vector<pineapple_ledger::step>::begin,
                   &std::vector<pineapple_ledger::step>::end, &game::get_steps, true);
}

// Each seat of the match, empty ones included, gets one record per seat. Three seats make nine
// records, three of which pair a seat with itself and stay out of the totals. Without a match the
// game has no seats, and lookups by seat number find nothing.
void game::fill_seats() {
    auto const* const owner = dynamic_cast<match const*>(get_owner());
    if (owner == nullptr) {
        game_trace.entry(__LINE__, "fill_seats");
        return;
    }
    std::size_t const count = owner->get_seats()->size();
    m_seats.resize(count);
    for (seat& each : m_seats) {
        each.scores.resize(count);
    }
}

void game::join_to_events() {
    vantorin::database::table const* const table = table_of(get_owner(), "join_to_events");
    // Stored because the leave must name the same table as the join.
    m_joined_table = table;
    m_is_joined = games::kit::run_logged("Joining the open-face game to its steps", [&] {
        // The table is the first of the event's two arguments and serves as the key; the handler
        // receives the step.
        events::manager::join1(games::kit::event_name<2>("e_ofc_poker_step"), &game::step, this,
                               table, events::manager::normal);
    });
}

void game::leave_from_events() {
    // Called for its trace entry; the table it returns is dropped.
    table_of(get_owner(), "leave_from_events");
    if (!m_is_joined) {
        return;
    }
    // A leave that went through clears the flag, so a second call does nothing. A failed one keeps
    // it set.
    m_is_joined = !games::kit::run_logged("Leaving the open-face game's steps", [&] {
        events::manager::leave1("e_ofc_poker_step", this, m_joined_table, events::manager::normal);
    });
}

void game::step(pineapple_ledger::step const& received) {
    // A copy of each step is appended in order of arrival, whatever its type or validity. Steps of
    // the individual event, which the board joins as well, do not come here.
    m_steps.push_back(received);
}

game::seat const* game::seat_at(unsigned seat_number, char const* function) const {
    return games::kit::numbered(m_seats, seat_number, game_trace.at(__LINE__, function));
}

game::seat* game::seat_at(unsigned seat_number, char const* function) {
    return games::kit::numbered(m_seats, seat_number, game_trace.at(__LINE__, function));
}

// One reader for the six unsigned fields: the caller passes the member to read and its own name
// for the trace. The seat handed to the helper may be null.
unsigned game::get_seat_field(unsigned seat_number, std::uint32_t seat_values::*field,
                              char const* function) const {
    return games::kit::field_of(seat_at(seat_number, function), field);
}

void game::set_seat_field(unsigned seat_number, std::uint32_t seat_values::*field, unsigned value,
                          char const* function) {
    // The braces make the compiler reject this conversion on a platform where unsigned is wider
    // than 32 bits.
    games::kit::set_field(seat_at(seat_number, function), field, std::uint32_t{value});
}

// The accessors from here to the reserve time differ only in the member and the name they pass.
// The two belong together: a wrong name would send a reader of the trace to another method.
unsigned game::get_discard_activity(unsigned seat_number) const {
    return get_seat_field(seat_number, &seat_values::discard_activity, "get_discard_activity");
}

void game::set_discard_activity(unsigned seat_number, unsigned value) {
    set_seat_field(seat_number, &seat_values::discard_activity, value, "set_discard_activity");
}

unsigned game::get_submit_activity(unsigned seat_number) const {
    return get_seat_field(seat_number, &seat_values::submit_activity, "get_submit_activity");
}

void game::set_submit_activity(unsigned seat_number, unsigned value) {
    set_seat_field(seat_number, &seat_values::submit_activity, value, "set_submit_activity");
}

unsigned game::get_auto_move_activity(unsigned seat_number) const {
    return get_seat_field(seat_number, &seat_values::auto_move_activity, "get_auto_move_activity");
}

void game::set_auto_move_activity(unsigned seat_number, unsigned value) {
    set_seat_field(seat_number, &seat_values::auto_move_activity, value, "set_auto_move_activity");
}

unsigned game::get_undo_activity(unsigned seat_number) const {
    return get_seat_field(seat_number, &seat_values::undo_activity, "get_undo_activity");
}

void game::set_undo_activity(unsigned seat_number, unsigned value) {
    set_seat_field(seat_number, &seat_values::undo_activity, value, "set_undo_activity");
}

unsigned game::get_surrender_activity(unsigned seat_number) const {
    return get_seat_field(seat_number, &seat_values::surrender_activity, "get_surrender_activity");
}

void game::set_surrender_activity(unsigned seat_number, unsigned value) {
    set_seat_field(seat_number, &seat_values::surrender_activity, value, "set_surrender_activity");
}

unsigned game::get_reserve_time(unsigned seat_number) const {
    return get_seat_field(seat_number, &seat_values::reserve_time, "get_reserve_time");
}

void game::set_reserve_time(unsigned seat_number, unsigned value) {
    set_seat_field(seat_number, &seat_values::reserve_time, value, "set_reserve_time");
}

// Clears the five activities and the initial deal flag. The reserve time and the score records are
// kept.
void game::reset_seat_state(unsigned seat_number) {
    seat* const found = seat_at(seat_number, "reset_seat_state");
    if (found == nullptr) {
        return;
    }
    found->discard_activity = 0;
    found->submit_activity = 0;
    found->auto_move_activity = 0;
    found->undo_activity = 0;
    found->surrender_activity = 0;
    found->initial_deal = false;
}

bool game::is_active(unsigned seat_number) const {
    seat const* const found = seat_at(seat_number, "is_active");
    if (found == nullptr) {
        return false;
    }
    // 2 is the one value that counts. A seat with submit_activity 2 is active whatever the others
    // hold; a seat whose activities are 0, 1 or 3 is not. The reserve time and the initial deal
    // flag have no say.
    constexpr unsigned open = 2;
    return found->discard_activity == open || found->submit_activity == open ||
           found->auto_move_activity == open || found->undo_activity == open ||
           found->surrender_activity == open;
}

// The entries in the order: seat above the count, opponent above, seat 0, opponent 0.
// A "scores" list from the server may be shorter than the seat count.
game::score const* game::record_at(unsigned seat_number, unsigned opponent,
                                   char const* function) const {
    std::size_t const count = m_seats.size();
    if (seat_number > count) {
        game_trace.entry(__LINE__, function);
    }
    if (opponent > count) {
        game_trace.entry(__LINE__, function);
    }
    if (seat_number == 0) {
        game_trace.entry(__LINE__, function);
    }
    if (opponent == 0) {
        game_trace.entry(__LINE__, function);
    }
    // Tested together after the entries, so a call that is wrong on both sides leaves one for
    // each: with three seats, seat 4 against opponent 0 records two.
    if (seat_number == 0 || opponent == 0 || seat_number > count || opponent > count) {
        return nullptr;
    }
    std::vector<score> const& records = m_seats[seat_number - 1].scores;
    if (opponent > records.size()) {
        game_trace.entry(__LINE__, function);
        return nullptr;
    }
    // A seat against itself gets its record as well. The pointer holds only until a scores list or
    // the seat list changes its size.
    return &records[opponent - 1];
}

int game::get_pair_field(unsigned seat_number, unsigned opponent, std::int32_t score_values::*field,
                         char const* function) const {
    score const* const record = record_at(seat_number, opponent, function);
    // 0 stands for a missing record as well as for a score of zero; only the trace entry tells
    // them apart.
    return record != nullptr ? record->*field : 0;
}

void game::set_pair_field(unsigned seat_number, unsigned opponent, long long value,
                          std::int32_t score_values::*field, char const* function) {
    // record_at runs first for its entries. A seat against itself is then turned away silently,
    // because both writes of the pair would land on one record and the second would undo the
    // first.
    if (record_at(seat_number, opponent, function) == nullptr || seat_number == opponent) {
        return;
    }
    // The opponent's list can be shorter than the seat's own. It is checked before anything is
    // stored, so a pair is not left half written.
    if (seat_number > m_seats[opponent - 1].scores.size()) {
        game_trace.entry(__LINE__, function);
        return;
    }
    store_pair(seat_number, opponent, value, field);
}

// Writes both sides of a pair and repeats the range checks without entries. A value of 6 for seat
// 1 against opponent 3 puts 6 into scores[2] of seat 1 and -6 into scores[0] of seat 3. The two
// seat numbers must differ.
void game::store_pair(unsigned seat_number, unsigned opponent, long long value,
                      std::int32_t score_values::*field) {
    std::size_t const count = m_seats.size();
    if (seat_number == 0 || opponent == 0 || seat_number > count || opponent > count) {
        return;
    }
    std::vector<score>& records = m_seats[seat_number - 1].scores;
    std::vector<score>& mirrored = m_seats[opponent - 1].scores;
    if (opponent > records.size() || seat_number > mirrored.size()) {
        return;
    }
    // Narrowed once and then negated, so both sides come from the same number.
    std::int32_t const stored = detail::saturate(value);
    records[opponent - 1].*field = stored;
    mirrored[seat_number - 1].*field = -stored;
}

// Pair values are seen from the first seat: after set_front_point(2, 1, 3), get_front_point(2, 1)
// gives 3 and get_front_point(1, 2) gives -3. The other pair accessors work alike on their own
// field.
int game::get_front_point(unsigned seat_number, unsigned opponent) const {
    return get_pair_field(seat_number, opponent, &score_values::front_point, "get_front_point");
}

void game::set_front_point(unsigned seat_number, unsigned opponent, int value) {
    set_pair_field(seat_number, opponent, value, &score_values::front_point, "set_front_point");
}

int game::get_middle_point(unsigned seat_number, unsigned opponent) const {
    return get_pair_field(seat_number, opponent, &score_values::middle_point, "get_middle_point");
}

void game::set_middle_point(unsigned seat_number, unsigned opponent, int value) {
    set_pair_field(seat_number, opponent, value, &score_values::middle_point, "set_middle_point");
}

int game::get_back_point(unsigned seat_number, unsigned opponent) const {
    return get_pair_field(seat_number, opponent, &score_values::back_point, "get_back_point");
}

void game::set_back_point(unsigned seat_number, unsigned opponent, int value) {
    set_pair_field(seat_number, opponent, value, &score_values::back_point, "set_back_point");
}

int game::get_scoop(unsigned seat_number, unsigned opponent) const {
    return get_pair_field(seat_number, opponent, &score_values::scoop, "get_scoop");
}

void game::set_scoop(unsigned seat_number, unsigned opponent, int value) {
    set_pair_field(seat_number, opponent, value, &score_values::scoop, "set_scoop");
}

int game::get_front_royalty(unsigned seat_number, unsigned opponent) const {
    return get_pair_field(seat_number, opponent, &score_values::front_royalty, "get_front_royalty");
}

void game::set_front_royalty(unsigned seat_number, unsigned opponent, int value) {
    set_pair_field(seat_number, opponent, value, &score_values::front_royalty, "set_front_royalty");
}

int game::get_middle_royalty(unsigned seat_number, unsigned opponent) const {
    return get_pair_field(seat_number, opponent, &score_values::middle_royalty,
                          "get_middle_royalty");
}

void game::set_middle_royalty(unsigned seat_number, unsigned opponent, int value) {
    set_pair_field(seat_number, opponent, value, &score_values::middle_royalty,
                   "set_middle_royalty");
}

int game::get_back_royalty(unsigned seat_number, unsigned opponent) const {
    return get_pair_field(seat_number, opponent, &score_values::back_royalty, "get_back_royalty");
}

void game::set_back_royalty(unsigned seat_number, unsigned opponent, int value) {
    set_pair_field(seat_number, opponent, value, &score_values::back_royalty, "set_back_royalty");
}

int game::get_compensation(unsigned seat_number, unsigned opponent) const {
    return get_pair_field(seat_number, opponent, &score_values::compensation, "get_compensation");
}

// A seat's compensation against itself is left alone without an entry.
void game::set_compensation(unsigned seat_number, unsigned opponent, int value) {
    // Returning here keeps record_at from running: at three seats, seat 9 against itself would
    // otherwise leave two entries.
    if (seat_number == opponent) {
        return;
    }
    set_pair_field(seat_number, opponent, value, &score_values::compensation, "set_compensation");
}

// The silent, unsaturated counterpart of get_relative_score, which total_of needs to add without
// losing range. A seat out of range or a list too short for the opponent counts as 0.
long long game::relative_sum(unsigned seat_number, unsigned opponent) const {
    std::size_t const count = m_seats.size();
    if (seat_number == 0 || opponent == 0 || seat_number > count || opponent > count) {
        return 0;
    }
    std::vector<score> const& records = m_seats[seat_number - 1].scores;
    return opponent <= records.size() ? sum_of_fields(records[opponent - 1]) : 0;
}

int game::get_relative_score(unsigned seat_number, unsigned opponent) const {
    score const* const record = record_at(seat_number, opponent, "get_relative_score");
    // The fields are added first and saturated once, so large values of opposite sign can cancel.
    // Points of 1, -1 and 1 with a back royalty of 4 and zeros elsewhere give 5.
    return record != nullptr ? detail::saturate(sum_of_fields(*record)) : 0;
}

// Adds each field over the opponents and gives a record of totals in place of one number. A seat
// out of range gets a default record.
game::score game::get_score(unsigned seat_number) const {
    score totals;
    std::size_t const count = m_seats.size();
    if (seat_number > count) {
        game_trace.entry(__LINE__, "get_score");
    }
    if (seat_number == 0) {
        game_trace.entry(__LINE__, "get_score");
    }
    if (seat_number == 0 || seat_number > count) {
        return totals;
    }
    std::vector<score> const& records = m_seats[seat_number - 1].scores;
    for (auto const field : score_fields) {
        long long total = 0;
        for (std::size_t index = 0; index < records.size(); ++index) {
            // The seat's own record is skipped: for seat 2 that is index 1. The loop is bounded by
            // the list's own length, so a short list is summed as far as it goes.
            if (index != seat_number - 1) {
                total += records[index].*field;
            }
        }
        // Each field is saturated by itself, so the fields of this record can add up to something
        // else than total_of once one of them leaves the int range.
        totals.*field = detail::saturate(total);
    }
    return totals;
}

// The total stays in long long. A seat out of range comes to 0 without an entry, since
// relative_sum gives 0 for each opponent.
long long game::total_of(unsigned seat_number) const {
    long long total = 0;
    for (unsigned opponent = 1; opponent <= m_seats.size(); ++opponent) {
        if (opponent != seat_number) {
            total += relative_sum(seat_number, opponent);
        }
    }
    return total;
}

int game::sum(std::vector<int> const& values) const {
    // The running total may leave the int range and come back: 2000000000 twice and -2000000000
    // once give 2000000000. An empty list adds up to 0.
    long long total = 0;
    for (int value : values) {
        total += value;
    }
    return detail::saturate(total);
}

void game::print_scores() const {
    auto const* const owner = dynamic_cast<match const*>(get_owner());
    if (owner == nullptr) {
        game_trace.entry(__LINE__, "print_scores");
        return;
    }
    // Position 0 lies before seat 1, so this finds the first seated player, and 0 comes back when
    // nobody is seated. The filter is not read by the match.
    unsigned const first = owner->get_next_player(0, -1);
    if (first == 0) {
        game_trace.entry(__LINE__, "print_scores");
        return;
    }
    for (unsigned const player : detail::walk_players(*owner, first)) {
        score const totals = get_score(player);
        std::cout << std::endl;
        std::cout << "-------------- player : " << player << " -----------------------"
                  << std::endl;
        std::cout << "front_point - " << totals.front_point << std::endl;
        std::cout << "middle_point - " << totals.middle_point << std::endl;
        std::cout << "back_point - " << totals.back_point << std::endl;
        std::cout << "front_royalty - " << totals.front_royalty << std::endl;
        std::cout << "middle_royalty - " << totals.middle_royalty << std::endl;
        std::cout << "back_royalty - " << totals.back_royalty << std::endl;
        std::cout << "scoop - " << totals.scoop << std::endl;
        std::cout << "compensation - " << totals.compensation << std::endl;
        // The sum of totals that were already saturated field by field, brought into the int range
        // once more.
        std::cout << "result - " << detail::saturate(sum_of_fields(totals)) << std::endl;
        std::cout << std::endl;
    }
}

}  // namespace ofc_poker::pineapple_ledger
