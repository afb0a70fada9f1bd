/*
 * Keeps the state of a poker board (seats, pots, card lists, dealer) and changes it by applying
 * steps. Live table steps, steps for a single player and replayed history all end in step(), which
 * first stores the acting player's reserve time and then passes the step to the handler for its
 * type. The table, its match and its options are looked up through the owner at each use; when the
 * owner is no table, a trace entry is recorded and the work that needs it is skipped. The pointer
 * getters give the fields themselves, and the registered collections use these getters, so writing
 * through either changes the board directly.
 */
#include <holdem_ledger/board.h>

#include <database/seat.h>
#include <database/settings.h>
#include <game_kit/event_joining.h>
#include <game_kit/trace.h>
#include <holdem_ledger/match.h>
#include <holdem_ledger/table_options.h>
#include <protocol/property_method.h>

#include "source_traces.h"

// The board's construction, properties, events, resets, accessors and step dispatcher.
namespace poker::holdem_ledger {

namespace {

namespace db = vantorin::database;
using games::kit::trace_entry;
using games::kit::trace_scope;

}  // namespace

// Seats and pots are not sized here: both lists stay empty until reset() runs or the properties
// fill them.
board::board(db::object* owner, unsigned int id, std::string const& name)
    : db::board(owner, id, name) {
    auto scope = trace_scope(__LINE__, board_source, "board");
    initialize();
    join_to_events();
    register_properties();
}

board::~board() {
    auto scope = trace_scope(__LINE__, board_source, "~board");
    // The result is not used; the call only records an entry when the owner is no table.
    owning_table(__LINE__, "~board");
    // The joins hold this board as their receiver, so they have to be left before its fields are
    // gone.
    m_joins.leave_all({__LINE__, board_source, "~board"});
}

void board::register_properties() {
    auto scope = trace_scope(__LINE__, board_source, "register_properties");
    using protocol::property;
    set_template_file(db::xml_path + "/" + "poker_board.xml");
    using seat_list = std::vector<seat>;
    using card_list = std::vector<card>;
    using pot_list = std::vector<pot>;
    // get_seats has a const and a non-const overload; the typed member pointer picks the non-const
    // one. The flop, second flop, burn cards, pots and deck below need the same step, while
    // get_outside_of_deck can be passed directly.
    std::vector<seat>* (board::*seats)() = &board::get_seats;
    add_collection("seats", &seat_list::begin, &seat_list::end, seats, true);
    create_property("dealer", new protocol::property_method<board, std::uint32_t>(
                                  property::uinteger_type, "dealer", this, &board::get_dealer,
                                  &board::set_dealer, true));
    create_property("second_flop_size",
                    new protocol::property_method<board, std::uint32_t>(
                        property::uinteger_type, "second_flop_size", this,
                        &board::get_second_flop_size, &board::set_second_flop_size, true));
    std::vector<card>* (board::*flop)() = &board::get_flop;
    add_collection("flop", &card_list::begin, &card_list::end, flop, true);
    std::vector<card>* (board::*second_flop)() = &board::get_second_flop;
    add_collection("second_flop", &card_list::begin, &card_list::end, second_flop, true);
    std::vector<card>* (board::*burn_cards)() = &board::get_burn_cards;
    add_collection("burn_deck", &card_list::begin, &card_list::end, burn_cards, true);
    std::vector<pot>* (board::*pots)() = &board::get_pots;
    add_collection("pots", &pot_list::begin, &pot_list::end, pots, true);
    add_collection("outside_of_deck", &card_list::begin, &card_list::end,
                   &board::get_outside_of_deck, true);
    add_collection("bita_cards", &card_list::begin, &card_list::end, &board::get_bita_list, true);
    std::vector<card>* (board::*deck)() = &board::get_deck;
    add_collection("deck", &card_list::begin, &card_list::end, deck, true);
}

void board::join_to_events() {
    auto scope = trace_scope(__LINE__, board_source, "join_to_events");
    // Without a table the board hears only what is raised for no table.
    db::table const* const table = owning_table(__LINE__, "join_to_events");
    // The table is read once and passed to both joins, so a later change of owner does not move
    // them to another table. Both are remembered in m_joins, which the destructor uses to leave
    // them.
    auto const at = events::manager::normal;
    games::kit::join_remembered<2>(m_joins, "e_poker_step", &board::step, this, table, at,
                                   {__LINE__, board_source, "join_to_events"});
    games::kit::join_remembered<3>(m_joins, "e_poker_individual_step", &board::individual_step,
                                   this, table, at, {__LINE__, board_source, "join_to_events"});
}

void board::initialize() {
    auto scope = trace_scope(__LINE__, board_source, "initialize");
}

// Gives null for a missing owner as well as for an owner of another kind. The line and function
// come from the caller, so the trace entry points at the place that needed the table.
db::table* board::owning_table(int line, char const* function) const {
    auto* const table = dynamic_cast<db::table*>(get_owner());
    if (table == nullptr) {
        trace_entry(line, board_source, function);
    }
    return table;
}

// Null when there is no table, no match or a match of another game. No trace entry is recorded, so
// a missing match counts as a normal case that the caller handles.
match* board::poker_match(db::table const* table) const {
    return table != nullptr ? dynamic_cast<match*>(table->get_match(0)) : nullptr;
}

table_options const* board::poker_options(int line, char const* function) const {
    db::table const* const table = owning_table(line, function);
    auto const* const options =
        table != nullptr ? dynamic_cast<table_options const*>(table->get_table_options(0))
                         : nullptr;
    // Without a table owning_table() has already recorded an entry; this one is for a table whose
    // options are missing or not poker options, so a single failed look-up gives one entry.
    if (table != nullptr && options == nullptr) {
        trace_entry(line, board_source, function);
    }
    return options;
}

// Seats and pots are rebuilt to the table's seat count, while the other lists just become empty.
// The dealer is not touched and keeps its last value, and the event joins stay.
void board::reset() {
    auto scope = trace_scope(__LINE__, board_source, "reset");
    reset_seats();
    reset_pots();
    m_flop.clear();
    m_bita_cards.clear();
    m_burn_deck.clear();
    m_second_flop.clear();
    m_deck.clear();
    m_outside_of_deck.clear();
    m_second_flop_size = 0;
    m_win_percent.clear();
}

namespace {

// The options' number of seats, at most the table's limit: the options come from the
// server.
std::uint32_t seats_of(db::table_options const& options, int line, char const* function) {
    std::uint32_t const asked = options.get_number_of_seats();
    // The result sizes vectors: without the limit, a count such as 4294967295 would ask for that
    // many elements.
    if (asked > db::table_options::max_number_of_seats) {
        trace_entry(line, board_source, function);
        return db::table_options::max_number_of_seats;
    }
    return asked;
}

}  // namespace

void board::reset_seats() {
    auto scope = trace_scope(__LINE__, board_source, "reset_seats");
    // Cleared before the checks, so that an early return leaves an empty list and not the seats of
    // the previous hand. With no owner at all two entries are recorded, one here and one by
    // owning_table().
    m_seats.clear();
    if (get_owner() == nullptr) {
        trace_entry(__LINE__, board_source, "reset_seats");
    }
    db::table* const table = owning_table(__LINE__, "reset_seats");
    if (table == nullptr) {
        return;
    }
    db::table_options const* const options = table->get_table_options(0);
    if (options == nullptr) {
        trace_entry(__LINE__, board_source, "reset_seats");
        return;
    }
    // The list is empty at this point, so each seat is newly made and carries nothing over. If the
    // table's own seats are missing, these default seats remain.
    m_seats.resize(seats_of(*options, __LINE__, "reset_seats"));
    std::vector<db::table::seat> const* const table_seats = table->get_seats();
    if (table_seats == nullptr) {
        trace_entry(__LINE__, board_source, "reset_seats");
        return;
    }
    if (table_seats->size() != m_seats.size()) {
        trace_entry(__LINE__, board_source, "reset_seats");
    }
    // Bounded by both lists because a size mismatch is only traced. With 9 table seats and 6 board
    // seats, indices 0 to 5 are set; with 6 and 9, board seats 6 to 8 keep their default.
    for (std::size_t index = 0; index < table_seats->size() && index < m_seats.size(); ++index) {
        m_seats[index].is_free = (*table_seats)[index].player == nullptr;
    }
}

void board::reset_pots() {
    auto scope = trace_scope(__LINE__, board_source, "reset_pots");
    m_pots.clear();
    if (get_owner() == nullptr) {
        trace_entry(__LINE__, board_source, "reset_pots");
    }
    db::table* const table = owning_table(__LINE__, "reset_pots");
    if (table == nullptr) {
        return;
    }
    db::table_options const* const options = table->get_table_options(0);
    if (options == nullptr) {
        trace_entry(__LINE__, board_source, "reset_pots");
        return;
    }
    // A count of zero is recorded but does not stop the reset: the resize below then leaves the
    // list empty.
    if (options->get_number_of_seats() == 0) {
        trace_entry(__LINE__, board_source, "reset_pots");
    }
    m_pots.resize(seats_of(*options, __LINE__, "reset_pots"));
}

// The pointer to the list holds as long as the board lives, but reset_seats() clears and refills
// the list, so pointers or iterators to single seats must not be kept across a reset.
std::vector<board::seat>* board::get_seats() {
    auto scope = trace_scope(__LINE__, board_source, "get_seats");
    return &m_seats;
}

std::vector<board::seat> const* board::get_seats() const {
    auto scope = trace_scope(__LINE__, board_source, "get_seats");
    return &m_seats;
}

std::uint32_t board::get_dealer() const {
    auto scope = trace_scope(__LINE__, board_source, "get_dealer");
    return m_dealer;
}

// Stores the number without comparing it with the seats, so code that uses it as an index has to
// test the range itself.
void board::set_dealer(std::uint32_t seat_number) {
    auto scope = trace_scope(__LINE__, board_source, "set_dealer");
    m_dealer = seat_number;
}

std::uint32_t board::get_second_flop_size() const {
    auto scope = trace_scope(__LINE__, board_source, "get_second_flop_size");
    return m_second_flop_size;
}

void board::set_second_flop_size(std::uint32_t size) {
    auto scope = trace_scope(__LINE__, board_source, "set_second_flop_size");
    m_second_flop_size = size;
}

std::vector<card>* board::get_flop() {
    auto scope = trace_scope(__LINE__, board_source, "get_flop");
    return &m_flop;
}

std::vector<card> const* board::get_flop() const {
    auto scope = trace_scope(__LINE__, board_source, "get_flop");
    return &m_flop;
}

std::vector<card>* board::get_second_flop() {
    auto scope = trace_scope(__LINE__, board_source, "get_second_flop");
    return &m_second_flop;
}

std::vector<card> const* board::get_second_flop() const {
    auto scope = trace_scope(__LINE__, board_source, "get_second_flop");
    return &m_second_flop;
}

std::vector<card>* board::get_burn_cards() {
    auto scope = trace_scope(__LINE__, board_source, "get_burn_cards");
    return &m_burn_deck;
}

std::vector<card> const* board::get_burn_cards() const {
    auto scope = trace_scope(__LINE__, board_source, "get_burn_cards");
    return &m_burn_deck;
}

// Const, yet the caller may change the list through the pointer, so a const board does not protect
// these cards.
std::vector<card>* board::get_bita_cards() const {
    auto scope = trace_scope(__LINE__, board_source, "get_bita_cards");
    return &m_bita_cards;
}

// The collection registration takes non-const getters, and get_bita_cards() is const; this wrapper
// gives it the matching signature.
std::vector<card>* board::get_bita_list() {
    return get_bita_cards();
}

std::vector<board::pot>* board::get_pots() {
    auto scope = trace_scope(__LINE__, board_source, "get_pots");
    return &m_pots;
}

std::vector<board::pot> const* board::get_pots() const {
    auto scope = trace_scope(__LINE__, board_source, "get_pots");
    return &m_pots;
}

std::vector<card>* board::get_deck() {
    auto scope = trace_scope(__LINE__, board_source, "get_deck");
    return &m_deck;
}

std::vector<card> const* board::get_deck() const {
    auto scope = trace_scope(__LINE__, board_source, "get_deck");
    return &m_deck;
}

std::vector<card>* board::get_outside_of_deck() {
    auto scope = trace_scope(__LINE__, board_source, "get_outside_of_deck");
    return &m_outside_of_deck;
}

// Opens the cards in the caller's own list; their order and number stay.
void board::set_visible(std::vector<card>& cards) {
    auto scope = trace_scope(__LINE__, board_source, "set_visible");
    for (card& opened : cards) {
        opened.is_closed = false;
    }
}

void board::store_reserve_time(holdem_ledger::step const& applied) {
    std::uint32_t const acting = applied.get_current_player();
    // Zero means that the step names no acting player, so there is no seat to store a time for.
    if (acting == 0) {
        return;
    }
    db::table* const table = owning_table(__LINE__, "step");
    if (table == nullptr) {
        return;
    }
    std::uint32_t const time = applied.get_reserve_time(0);
    // The time goes to one place only: the poker match if the table has one, otherwise the table.
    // For acting player 3, seat 3 of the match is set and the table's own value is left alone.
    if (match* const played = poker_match(table)) {
        played->set_reserve_time(acting, time);
    } else {
        table->set_reserve_time(acting, time);
    }
}

void board::step(holdem_ledger::step const& applied) {
    auto scope = trace_scope(__LINE__, board_source, "step");
    // Runs before the dispatch and for every type, so a handler already finds the new reserve
    // time, and a step without a handler still delivers it.
    store_reserve_time(applied);
    using kind = holdem_ledger::step;
    switch (applied.get_type()) {
        case kind::deal:
            deal_step(applied);
            break;
        case kind::fold:
            fold_step(applied);
            break;
        case kind::check:
            check_step(applied);
            break;
        case kind::wager:
            wager_step(applied);
            break;
        case kind::open_flop:
            open_flop_step(applied);
            break;
        case kind::collect_pot:
            collect_pot_step(applied);
            break;
        case kind::show_cards:
        case kind::show_raised_cards:
            show_cards_step(applied);
            break;
        case kind::player_show_card:
            player_show_cards(applied);
            break;
        // Both kinds share a handler, which receives the whole step and so can still tell them
        // apart by type.
        case kind::win:
        case kind::win_second_flop:
            win_step(applied);
            break;
        case kind::open_second_flop:
            open_second_flop_step(applied);
            break;
        case kind::discard_cards:
            discard_cards_step(applied);
            break;
        case kind::cash_out_players:
            cash_out_players_step(applied);
            break;
        // The step's values replace the whole list, so a shorter list leaves no old percentages
        // behind.
        case kind::win_percents:
            m_win_percent.clear();
            m_win_percent = applied.get_values();
            break;
        // Reached by types 13 and 14, by max_step_type, which a new step has, and by unknown
        // numbers: apart from the reserve time they change nothing.
        default:
            break;
    }
}

// The player is ignored and the step is applied like one for the whole table. Nothing here detects
// repeats, so a step raised under both events would be applied twice.
void board::individual_step(db::player const*, holdem_ledger::step const& applied) {
    auto scope = trace_scope(__LINE__, board_source, "individual_step");
    step(applied);
}

void board::history_step(match_history::history_step const* replayed) {
    auto scope = trace_scope(__LINE__, board_source, "history_step");
    if (replayed == nullptr) {
        trace_entry(__LINE__, board_source, "history_step");
        return;
    }
    // The main step goes first, then the attached ones in list order. Nothing is reset beforehand,
    // so they build on the board as it stands, and as they take the live path they also write
    // reserve times to the owner's match or table.
    step(replayed->main_step);
    for (holdem_ledger::step const& attached : replayed->attached_steps) {
        step(holdem_ledger::step(attached));
    }
}

}  // namespace poker::holdem_ledger
