/*
 * Records the current hand of a table as its events arrive. The create event starts a
 * match_history and a map of labelled texts, then joins the step events; each step is added to
 * both, and the delete event completes the texts with the cards and hands the history on. A null
 * m_current_match_history means that no hand is being recorded, and the step handlers then do
 * nothing. The texts belong to one hand, while the bounties are kept by match id beyond it.
 */
#include <holdem_ledger/table_history.h>

#include <fmt/format.h>

#include <database/player_result.h>
#include <database/seat.h>
#include <game_kit/event_joining.h>
#include <game_kit/trace.h>
#include <holdem_ledger/board.h>
#include <holdem_ledger/match.h>

#include "hand_history_text.h"
#include "source_traces.h"

// What the table history captures of a hand: its match history, the texts the file
// needs, and the tournament bounties.
namespace poker::holdem_ledger {

namespace {

namespace db = vantorin::database;
using games::kit::trace_entry;
using games::kit::trace_scope;

}  // namespace

table_history::table_history(db::table* table, int self_player_id)
    : db::table_history(table), m_self_player_id(self_player_id) {}

table_history::~table_history() {
    // Leaves the hand's joins, through this class's leave_from_events while it exists.
    stop_persisting_current_match();
    // persist_current_state nulls the pointer once add_match has the history, so this frees only a
    // history that was not handed on.
    delete m_current_match_history;
}

void table_history::set_self_player_id(int self_player_id) {
    auto scope = trace_scope(__LINE__, table_history_source, "set_self_player_id");
    m_self_player_id = self_player_id;
}

bool table_history::does_current_match_exist() const {
    auto scope = trace_scope(__LINE__, table_history_source, "does_current_match_exist");
    return m_current_match_history != nullptr;
}

// Looks the key up with find, as operator[] would insert an empty entry; an unknown key gives an
// empty text.
globals::byte_array table_history::data_text(globals::byte_array const& key) const {
    auto const found = m_current_match_data.find(key);
    return found != m_current_match_data.end() ? found->second : globals::byte_array();
}

void table_history::handle_match_create(int, std::string const&) {
    auto scope = trace_scope(__LINE__, table_history_source, "handle_match_create");
    // The history has to exist before the step events are joined, because match_step drops steps
    // while there is none.
    create_match();
    db::table* const table = get_table();
    if (table == nullptr) {
        trace_entry(__LINE__, table_history_source, "handle_match_create");
    }
    games::kit::join_remembered<2>(m_joins, "e_match_delete", &table_history::handle_match_delete,
                                   this, table, events::manager::high,
                                   {__LINE__, table_history_source, "handle_match_create"});
    // Opens the new hand for saving; persist_current_state refuses to run while the flag of the
    // previous one is still set.
    m_is_current_match_persisted = false;
    join_to_events();
}

void table_history::handle_match_delete(int) {
    auto scope = trace_scope(__LINE__, table_history_source, "handle_match_delete");
    // Saving comes before the joins are left, and the flag it sets keeps a repeated call from
    // saving the same hand twice.
    persist_current_state();
    stop_persisting_current_match();
}

void table_history::join_to_events() {
    auto scope = trace_scope(__LINE__, table_history_source, "join_to_events");
    db::table const* const table = get_table();
    if (table == nullptr) {
        trace_entry(__LINE__, table_history_source, "join_to_events");
    }
    // Recorded after the board and the match applied the step; the pot read before.
    games::kit::join_remembered<2>(m_joins, "e_poker_step", &table_history::match_step, this, table,
                                   events::manager::lowest,
                                   {__LINE__, table_history_source, "join_to_events"});
    games::kit::join_remembered<2>(m_joins, "e_poker_step", &table_history::save_match_total_pot,
                                   this, table, events::manager::high,
                                   {__LINE__, table_history_source, "join_to_events"});
    // The number given to join_remembered is one more than the handler's arguments:
    // individual_step takes a player and a step, hence 3 here and 2 for the handlers that take one
    // argument.
    games::kit::join_remembered<3>(
        m_joins, "e_poker_individual_step", &table_history::individual_step, this, table,
        events::manager::lowest, {__LINE__, table_history_source, "join_to_events"});
}

void table_history::leave_from_events() {
    auto scope = trace_scope(__LINE__, table_history_source, "leave_from_events");
    db::table_history::leave_from_events();
    if (get_table() == nullptr) {
        trace_entry(__LINE__, table_history_source, "leave_from_events");
    }
    // Also drops the join to e_match_delete made in handle_match_create, since it is remembered in
    // the same m_joins.
    m_joins.leave_all({__LINE__, table_history_source, "leave_from_events"});
}

// Frees a history that is still held here; one already given to add_match is out of reach, as the
// pointer is null by then. Nulling it again lets create_match start a new hand.
void table_history::reset_current_match_data() {
    auto scope = trace_scope(__LINE__, table_history_source, "reset_current_match_data");
    delete m_current_match_history;
    m_current_match_history = nullptr;
    m_current_match_data.clear();
}

// Takes the players from the seats of the hand, not of the table, so someone at the table without
// a seat in this hand is left out.
std::set<int> table_history::get_active_player_ids(match const* played) const {
    auto scope = trace_scope(__LINE__, table_history_source, "get_active_player_ids");
    std::set<int> players;
    if (played == nullptr) {
        trace_entry(__LINE__, table_history_source, "get_active_player_ids");
        return players;
    }
    for (match::seat const& seat : played->get_seats()) {
        if (seat.player != nullptr) {
            players.insert(static_cast<int>(seat.player->get_id()));
        }
    }
    return players;
}

// Gives 0 when the own player has no seat at the table, and create_match then stores that 0 as
// text.
int table_history::get_entry_transaction_id() const {
    auto scope = trace_scope(__LINE__, table_history_source, "get_entry_transaction_id");
    db::table const* const table = get_table();
    if (table == nullptr) {
        trace_entry(__LINE__, table_history_source, "get_entry_transaction_id");
        return 0;
    }
    for (db::table::seat const& seat : *table->get_seats()) {
        if (seat.player != nullptr && static_cast<int>(seat.player->get_id()) == m_self_player_id) {
            return static_cast<int>(seat.entry_transaction_id);
        }
    }
    return 0;
}

void table_history::create_match() {
    auto scope = trace_scope(__LINE__, table_history_source, "create_match");
    // A hand already being recorded is kept, so a second call neither replaces the history nor
    // leaks it.
    if (m_current_match_history != nullptr) {
        return;
    }
    db::table* const table = get_table();
    db::match* const first_match = table != nullptr ? table->get_match(0) : nullptr;
    if (first_match == nullptr) {
        trace_entry(__LINE__, table_history_source, "create_match");
        return;
    }
    m_current_match_history = new match_history(first_match->get_id());
    m_current_match_history->set_table_name(table->get_name());
    m_current_match_history->set_seats(table->get_seats());

    // Texts of the previous hand must go first, because the step and card texts are appended to
    // what the map holds.
    m_current_match_data.clear();
    m_current_match_data[m_table_id_label] = detail::unsigned_text(table->get_id());
    m_current_match_data[detail::key_of(m_parentType)] = get_table_parentType(*table);
    if (table->get_owner() == nullptr) {
        trace_entry(__LINE__, table_history_source, "create_match");
    } else {
        m_current_match_data[detail::key_of(m_parentId)] =
            detail::unsigned_text(table->get_owner()->get_id());
    }
    m_current_match_data[m_game_id_label] = detail::unsigned_text(first_match->get_id());
    m_current_match_data[detail::key_of(m_transactionId)] =
        detail::signed_text(get_entry_transaction_id());

    auto const* const played = dynamic_cast<match const*>(first_match);
    if (played == nullptr) {
        trace_entry(__LINE__, table_history_source, "create_match");
    }
    // If the cast failed, this set is empty, so the loop below skips each seat and does not reach
    // played->get_position.
    std::set<int> const players = get_active_player_ids(played);
    for (db::table::seat const& seat : *table->get_seats()) {
        if (seat.player == nullptr || players.count(static_cast<int>(seat.player->get_id())) == 0) {
            continue;
        }
        // The balance is the one at the creation of the hand. It is looked up by the player's
        // position in the match, not by the place in the table's seat list.
        m_current_match_data[detail::player_key(seat.player->get_id(), m_balance_label)] =
            detail::money_text(table->get_balance(played->get_position(seat.player)));
    }
    // Comes after the history is made, since save_bounties files the bounties under its id.
    if (table->is_tournament_table()) {
        save_bounties();
    }
}

void table_history::match_step(holdem_ledger::step const& received) {
    auto scope = trace_scope(__LINE__, table_history_source, "match_step");
    if (m_current_match_history == nullptr) {
        return;
    }
    m_current_match_history->add_step(received);
    // The first step creates an empty text here. Each step is followed by a separator, the last
    // one too, so steps A and B give "A, B, ".
    globals::byte_array& steps = m_current_match_data[m_step_label];
    steps += received.serialize(protocol::utilities::text);
    steps += globals::byte_array(", ");
}

// The player is not used: the step joins the same list as those sent to the whole table.
void table_history::individual_step(db::player const*, holdem_ledger::step const& received) {
    auto scope = trace_scope(__LINE__, table_history_source, "individual_step");
    match_step(received);
}

void table_history::save_match_total_pot(holdem_ledger::step const& received) {
    auto scope = trace_scope(__LINE__, table_history_source, "save_match_total_pot");
    // Only a step of type win triggers the reading; win_second_flop does not.
    if (m_current_match_history == nullptr || received.get_type() != holdem_ledger::step::win) {
        return;
    }
    db::table const* const table = get_table();
    auto const* const shown_board =
        table != nullptr ? dynamic_cast<board const*>(table->get_board(0)) : nullptr;
    if (shown_board == nullptr) {
        trace_entry(__LINE__, table_history_source, "save_match_total_pot");
        return;
    }
    // Assigned rather than appended, so after several win steps the pot read at the last one
    // stays.
    m_current_match_data[detail::key_of(m_totalPotLabel)] =
        detail::money_text(shown_board->get_total_pot());
}

void table_history::persist_current_state() {
    auto scope = trace_scope(__LINE__, table_history_source, "persist_current_state");
    if (m_current_match_history == nullptr || m_is_current_match_persisted) {
        return;
    }
    db::table* const table = get_table();
    if (table == nullptr) {
        trace_entry(__LINE__, table_history_source, "persist_current_state");
    }
    auto* const shown_board =
        table != nullptr ? dynamic_cast<board*>(table->get_board(0)) : nullptr;
    auto const* const played =
        table != nullptr ? dynamic_cast<match const*>(table->get_match(0)) : nullptr;
    std::set<int> players;
    // Without a known own player, or without the board or match, no cards are collected and the
    // set of players stays empty.
    if (shown_board != nullptr && played != nullptr && m_self_player_id != 0) {
        players = get_active_player_ids(played);
        for (db::table::seat const& seat : *table->get_seats()) {
            if (seat.player == nullptr ||
                players.count(static_cast<int>(seat.player->get_id())) == 0) {
                continue;
            }
            m_current_match_data[detail::player_key(seat.player->get_id(), m_cards_label)] +=
                detail::cards_text(shown_board->get_cards(played->get_position(seat.player)));
        }
        // The key is put together from two labels with a space between them, so a reader of the
        // map has to build it in the same way.
        globals::byte_array board_key = m_flop_label;
        board_key += globals::byte_array(" ");
        board_key += m_cards_label;
        m_current_match_data[board_key] += detail::cards_text(*shown_board->get_flop());
    }
    // The file is written only when the own player took part in the hand. This also covers the
    // case where the block above was skipped, because the set is then empty.
    if (m_self_player_id != 0 && players.count(m_self_player_id) != 0) {
        save_history_xml();
    }
    // The history is handed over here, so the pointer must be nulled straight after; otherwise the
    // destructor or a reset would delete an object that was given away.
    add_match(m_current_match_history);
    m_current_match_history = nullptr;
    m_is_current_match_persisted = true;
}

void table_history::set_bounty(int match_id, bounty_map const& bounties) {
    auto scope = trace_scope(__LINE__, table_history_source, "set_bounty");
    // Replaces the whole map of that match; bounties set earlier for it are not merged in.
    m_bounties[match_id] = bounties;
}

// Returns a copy, and an empty map for a match without stored bounties.
table_history::bounty_map table_history::get_tournament_bounty_by_match_id(int match_id) const {
    auto scope = trace_scope(__LINE__, table_history_source, "get_tournament_bounty_by_match_id");
    auto const found = m_bounties.find(match_id);
    return found != m_bounties.end() ? found->second : bounty_map();
}

void table_history::save_bounties() {
    auto scope = trace_scope(__LINE__, table_history_source, "save_bounties");
    db::table* const table = get_table();
    db::tournament* const tournament = table != nullptr ? table->get_tournament() : nullptr;
    if (tournament == nullptr) {
        trace_entry(__LINE__, table_history_source, "save_bounties");
        return;
    }
    std::vector<db::tournament_structures::player_result> const* const rows =
        tournament->get_result()->get_player_results();
    // The result rows may name players of other tables, so the ids seated here serve as a filter:
    // with ids 4 and 7 seated, a row for id 9 is passed over.
    std::set<unsigned int> seated;
    for (db::table::seat const& seat : *table->get_seats()) {
        if (seat.player != nullptr) {
            seated.insert(seat.player->get_id());
        }
    }
    if (seated.empty()) {
        return;
    }
    bounty_map bounties;
    for (db::tournament_structures::player_result const& row : *rows) {
        unsigned int const id = row.competitor.get_id();
        if (seated.count(id) == 0) {
            continue;
        }
        m_current_match_data[detail::player_key(id, m_bounty_label)] =
            detail::money_text(row.bounty);
        bounties.emplace(id, row.bounty);
    }
    // With no matching row nothing is stored, and a later lookup gives an empty map just the same.
    if (bounties.empty()) {
        return;
    }
    if (m_current_match_history == nullptr) {
        trace_entry(__LINE__, table_history_source, "save_bounties");
        return;
    }
    // Resetting the data of the hand does not touch this map, so the bounties can still be asked
    // for by match id afterwards.
    set_bounty(static_cast<int>(m_current_match_history->get_id()), bounties);
}

globals::byte_array table_history::get_table_parentType(db::table const& table) {
    // Tested first, so a table that is both a cyclone and a tournament table gets m_galeType.
    if (table.is_cyclone_table()) {
        return m_galeType;
    }
    return table.is_tournament_table() ? m_tournamentType : m_cashType;
}

}  // namespace poker::holdem_ledger
