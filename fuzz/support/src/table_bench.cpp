/*
 * Lends out long-lived tables one input at a time and turns what an input left on one into text. A
 * table is opened on the first request for its address and found again in a map later; renew
 * dresses it for the input, start_match and the played lines change it, and finish strips it
 * again. The pointer to the table in play ties these together: renew sets it, start_match fails
 * without it, and finish does nothing when it is null.
 */
#include <fuzz_support/table_bench.h>

#include <database/kinds.h>
#include <database/model_objects.h>
#include <database/options.h>
#include <database/seat.h>
#include <events/registration.h>
#include <fuzz_support/reading.h>
#include <fuzz_support/same_twice.h>
#include <protocol/protocol_type.h>

namespace fuzz_support {
namespace {

namespace db = vantorin::database;

globals::byte_array serialized(db::table_options const& options) {
    return options.serialize(protocol::utilities::json);
}

db::table_options& options_of(db::table const& table) {
    db::table_options* const options = table.get_table_options(0);
    if (options == nullptr) {
        fail("a kept table lost its options");
    }
    return *options;
}

// A missing object reads as "none", so a play that leaves no match differs from one that leaves a
// match.
std::string text_of(protocol::serializer const* object) {
    return object != nullptr ? object->serialize(protocol::utilities::json).to_string() : "none";
}

}  // namespace

std::string state_of(db::table const& table) {
    db::match const* const match = table.get_match(0);
    std::string state = "board " + text_of(table.get_board(0)) + "\nmatch " + text_of(match) +
                        "\ngame " + text_of(match != nullptr ? match->get_game(0) : nullptr) +
                        "\noptions " + text_of(table.get_table_options(0)) + "\nseats";
    for (db::table::seat const& seat : *table.get_seats()) {
        state += " " + text_of(&seat);
    }
    return without_dates(state);
}

table_bench::table_bench(std::function<void(session::table_session&)> const& prepare) {
    prepare(m_tables);
}

table_bench::~table_bench() {
    if (m_current != nullptr) {
        finish();
    }
}

// Opened with one game type for every kept table, so that the store never holds two
// types of one id; the board made on opening goes, as each input gets a new one.
table_bench::kept& table_bench::open(session::table_setup const& setup) {
    address const at{setup.product, setup.container, setup.container_id, setup.table_id};
    auto const found = m_kept.find(at);
    if (found != m_kept.end()) {
        // The seats are made once, on opening: an address opened with two seats fails here when
        // asked for with three, before renew could index past them.
        if (found->second.table->get_seats()->size() != setup.seats.size()) {
            fail("a kept table was asked for with another number of seats");
        }
        return found->second;
    }
    session::table_setup opening = setup;
    opening.game_type = session::game_type_setup{};
    opening.initialize_board = false;
    kept made;
    made.table = m_tables.open_table(opening);
    made.table->set_board(nullptr);
    // Taken while the game type is still the blank one, as this text is what finish restores and
    // compares with.
    made.options = serialized(options_of(*made.table)).to_string();
    // A map's entries stay where they are as others are added, so the reference given out, and
    // m_current made from it, remain valid.
    return m_kept.emplace(at, std::move(made)).first->second;
}

db::table* table_bench::renew(session::table_setup const& setup) {
    // This also frees a history given for the earlier input, so follow belongs after renew and
    // before start_match.
    if (m_current != nullptr) {
        finish();
    }
    kept& renewed = open(setup);
    db::table* const table = renewed.table;
    session::game_type_setup const& type = setup.game_type;
    options_of(*table).set_game_type(
        db::game_type(type.id, type.type, type.play_item_count, type.is_short_deck));
    for (std::size_t index = 0; index < setup.seats.size(); ++index) {
        session::seat_setup const& wanted = setup.seats[index];
        db::table::seat& seat = (*table->get_seats())[index];
        seat.player = wanted.player_id != 0 ? m_tables.get_player(wanted.player_id) : nullptr;
        seat.is_ready = wanted.is_ready;
        seat.state = wanted.state;
        seat.balance = wanted.balance;
        // A seat without a player is never marked for the match, even if the setup asks: player id
        // 0 gives a null player and false.
        seat.seat_to_be_in_match = wanted.player_id != 0 && wanted.seat_to_be_in_match;
    }
    m_current = &renewed;
    events::utilities::raise<db::table*, int, std::string>("e_board_create", table,
                                                           static_cast<int>(setup.table_id), "new");
    if (setup.initialize_board) {
        m_tables.initialize_board(table);
    }
    return table;
}

db::match* table_bench::start_match(int id, std::string const& mode) {
    if (m_current == nullptr) {
        fail("a match was started without a table in play");
    }
    db::match* const started = m_tables.start_match(m_current->table, id, mode);
    if (m_history != nullptr) {
        m_history->handle_match_create(id, mode);
    }
    return started;
}

void table_bench::finish() {
    if (m_current == nullptr) {
        return;
    }
    db::table* const table = m_current->table;
    // The match ends while the history is still alive; freed first, it would miss the end.
    m_tables.end_match(table);
    m_history.reset();
    table->set_board(nullptr);
    table->set_rearrangement(false);
    for (db::table::seat& seat : *table->get_seats()) {
        // Only the table_seat_values part of the seat is reset.
        static_cast<db::table_seat_values&>(seat) = db::table_seat_values{};
    }
    db::table_options& options = options_of(*table);
    globals::byte_array made(m_current->options);
    options.deserialize(made);
    // Judges the restoring by its outcome, so a refused or incomplete read shows up here and not
    // in a later input.
    if (serialized(options).to_string() != m_current->options) {
        fail("a kept table's options could not be brought back", serialized(options).to_string());
    }
    m_current = nullptr;
}

}  // namespace fuzz_support
