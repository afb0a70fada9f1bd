/*
 * Records the hand played at one table from the table's events and passes it on when it ends. A
 * created match starts the hand in begin_hand, match_step adds to it, and the match's deletion
 * runs finish_match, which adds the cards, has the hand saved if the own player sat in it and
 * gives it to the base class. The hand is held in two forms: the object in m_current_match, and
 * the texts in m_current_match_data that the XML file is written from. Steps that arrive while no
 * hand is open are dropped.
 */
#include <trinka_ledger/table_history.h>

#include <memory>

#include <fmt/format.h>

#include <database/player_result.h>
#include <database/seat.h>
#include <events/manager.h>
#include <game_kit/event_joining.h>
#include <globals/number_to_string.h>
#include <trinka_ledger/board.h>
#include "seka_events.h"
#include "source_traces.h"

namespace seka::trinka_ledger {

namespace {

using detail::individual_step_event;
using detail::match_create_event;
using detail::match_delete_event;
using detail::step_event;

// A join that the event machinery refuses is logged: the history then misses those
// events, and must not leave what it never joined.
template <typename Join>
bool join_logged(char const* name, Join const& join) {
    return games::kit::run_logged(
        [name] { return fmt::format("Seka table history could not join \"{}\"", name); }, join);
}

// "3 12,0 8": suit and rank of each card.
std::string cards_text(std::vector<card> const& cards) {
    // get_cards reads this form back with the rank first: "3 12,0 8" becomes 12, 3, 8, 0. An empty
    // list gives an empty text, and read_match refuses a game in which a player has no cards text.
    std::string text;
    for (card const& c : cards) {
        if (!text.empty()) {
            text += ",";
        }
        text += std::to_string(c.suit) + " " + std::to_string(c.rank);
    }
    return text;
}

}  // namespace

QString const table_history::m_history_root_path = "hand_history";
// The own player's id replaces %1: id 42 gives hand_history_42.xml.
QString const table_history::m_xml_path_template = "hand_history_%1.xml";
std::string const table_history::m_table_id_label = "TABLE ID";
std::string const table_history::m_game_id_label = "GAME ID";
// The trailing space is part of the key: begin_hand, finish_match and game_text all build "PLAYER
// 42 BALANCE" or "PLAYER 42 CARDS" from it, and must agree to the letter.
std::string const table_history::m_player_id_label = "PLAYER ";
std::string const table_history::m_cards_label = "CARDS";
std::string const table_history::m_step_label = "STEPS";
std::string const table_history::m_bet_label = " BET ";
std::string const table_history::m_check_label = " CHECK ";
std::string const table_history::m_fold_label = " FOLD ";
std::string const table_history::m_balance_label = "BALANCE";
std::string const table_history::m_deal_label = "DEAL";
std::string const table_history::m_collect_pot_label = "COLLECT_POT";
std::string const table_history::m_show_cards_label = "SHOW_CARDS";
std::string const table_history::m_show_raised_cards_label = "SHOW_RAISED_CARDS";
std::string const table_history::m_player_show_card_label = "PLAYER_SHOW_CARD";
std::string const table_history::m_win_label = "WIN";
// Written to and looked for in saved files: with another name here, existing files would be judged
// damaged and set aside at the next save.
QString const table_history::m_rootLabel = "ROOT";
QString const table_history::m_tableLabel = "TABLE";
QString const table_history::m_idLabel = "id";
QString const table_history::m_gameLable = "GAME";
QString const table_history::m_stepLabel = "STEP";
QString const table_history::m_stepsAttribute = "steps";
QString const table_history::m_cardsAttribute = "cards";
QString const table_history::m_playerLabel = "PLAYER";
QString const table_history::m_nameAttribute = "name";
QString const table_history::m_balanceAttribute = "balance";
// Counts from one: the seat at index 0 is written as 1, and read_match refuses 0.
QString const table_history::m_posAttribute = "pos";
QString const table_history::m_ownerNameAttribute = "ownerName";
QString const table_history::m_ownerIDAttribute = "ownerID";
QString const table_history::m_productIDAttribute = "productID";
QString const table_history::m_boardAttribute = "board";
QString const table_history::m_seatAttribute = "seat";
QString const table_history::m_totalPotLabel = "TOTALPOT";

table_history::table_history(vantorin::database::table* table)
    : vantorin::database::table_history(table) {
    join_to_events();
    // A hand in progress ends with its own match: two hands never share a game id.
    if (m_current_match == nullptr) {
        // The creation event of a running hand has already passed, so the hand is started here and
        // its deletion joined by hand.
        begin_hand();
        if (m_current_match != nullptr) {
            join_match_delete();
        }
    }
}

// finish_match clears m_current_match before it passes a hand on, so a finished hand is never
// deleted here.
table_history::~table_history() {
    games::kit::run_logged("Seka table history could not leave its events",
                           [this] { stop_persisting_current_match(); });
    // An unfinished hand is freed unsaved.
    delete m_current_match;
    m_current_match = nullptr;
}

bool table_history::does_current_match_exist() const {
    auto const scope = table_history_trace.scope(__LINE__, "does_current_match_exist");
    return m_current_match != nullptr;
}

// Writes nothing: the hand in progress stays in memory until finish_match.
void table_history::persist_current_state() {}

// Clears nothing: begin_hand and finish_match empty the match data themselves.
void table_history::reset_current_match_data() {}

void table_history::join_to_events() {
    vantorin::database::table* const table = get_table();
    if (table == nullptr) {
        table_history_trace.entry(__LINE__, "join_to_events");
        return;
    }
    vantorin::database::table const* const stepping = table;
    m_joined_match_create = join_logged(match_create_event, [&] {
        // The number given to event_name is one more than the handler's parameter count: 3 here
        // for two parameters, 2 for match_step with its one.
        events::manager::join1(games::kit::event_name<3>(match_create_event),
                               &table_history::handle_match_create, this, table,
                               events::manager::lowest);
    });
    // The const table pointer and the priority used for the step events are repeated in
    // leave_from_events; change both places together.
    m_joined_step = join_logged(step_event, [&] {
        events::manager::join1(games::kit::event_name<2>(step_event), &table_history::match_step,
                               this, stepping, events::manager::lowest);
    });
    m_joined_individual_step = join_logged(individual_step_event, [&] {
        events::manager::join1(games::kit::event_name<3>(individual_step_event),
                               &table_history::individual_step, this, stepping,
                               events::manager::lowest);
    });
}

void table_history::join_match_delete() {
    vantorin::database::table* const table = get_table();
    if (table == nullptr) {
        return;
    }
    // Joining again replaces the earlier join of this history.
    bool const joined = join_logged(match_delete_event, [&] {
        events::manager::join1(games::kit::event_name<2>(match_delete_event),
                               &table_history::match_finished, this, table, events::manager::high);
    });
    // Once true, the flag survives a failed repeat, so leave_from_events still leaves the join
    // made earlier.
    m_joined_match_delete = m_joined_match_delete || joined;
}

void table_history::leave_from_events() {
    vantorin::database::table* const table = get_table();
    if (table == nullptr) {
        table_history_trace.entry(__LINE__, "leave_from_events");
        return;
    }
    vantorin::database::table const* const stepping = table;
    if (m_joined_match_create) {
        // Cleared before the call, so a second run does not leave the same event twice, even if
        // this call throws.
        m_joined_match_create = false;
        events::manager::leave1(match_create_event, this, table, events::manager::lowest);
    }
    if (m_joined_match_delete) {
        m_joined_match_delete = false;
        events::manager::leave1(match_delete_event, this, table, events::manager::high);
    }
    if (m_joined_step) {
        m_joined_step = false;
        events::manager::leave1(step_event, this, stepping, events::manager::lowest);
    }
    if (m_joined_individual_step) {
        m_joined_individual_step = false;
        events::manager::leave1(individual_step_event, this, stepping, events::manager::lowest);
    }
}

void table_history::handle_match_create(int, std::string const&) {
    if (get_table() == nullptr) {
        table_history_trace.entry(__LINE__, "handle_match_create");
        return;
    }
    create_match();
    // Repeated for each created match, also when create_match kept a hand that was already open.
    join_match_delete();
}

void table_history::create_match() {
    // An open hand is kept: overwriting the pointer would lose its steps and leak the object.
    if (m_current_match == nullptr) {
        begin_hand();
    }
}

// Expects m_current_match to be null, which both callers check first. Without a table or a match
// it stays null, and the steps that follow are dropped.
void table_history::begin_hand() {
    vantorin::database::table* const table = get_table();
    if (table == nullptr) {
        table_history_trace.entry(__LINE__, "create_match");
        return;
    }
    vantorin::database::match* const current = table->get_match(0);
    if (current == nullptr) {
        table_history_trace.entry(__LINE__, "create_match");
        return;
    }
    m_current_match = new match_history(current->get_id());
    m_current_match->set_table_name(table->get_name());
    m_current_match->set_seats(table->get_seats());

    // Must be empty before the hand starts, since steps and cards are appended to their entries
    // and would otherwise follow those of an earlier hand.
    m_current_match_data.clear();
    m_current_match_data[m_table_id_label] = globals::number_to_string(table->get_id());
    m_current_match_data[m_game_id_label] = globals::number_to_string(current->get_id());

    if (auto const* const seka_match = dynamic_cast<match const*>(current)) {
        std::set<std::uint32_t> const active = get_active_player_ids(seka_match);
        for (vantorin::database::table::seat const& table_seat : *table->get_seats()) {
            // Skips empty seats and players who sit at the table without a seat in this match.
            if (table_seat.player == nullptr || active.count(table_seat.player->get_id()) == 0) {
                continue;
            }
            // Read when recording begins, so for a hand already running at construction it is the
            // balance of that moment, not of the deal.
            double const balance = table->get_balance(seka_match->get_position(table_seat.player));
            // For player 42 with 12.5 this stores "12.500000" under "PLAYER 42 BALANCE".
            m_current_match_data[m_player_id_label +
                                 globals::number_to_string(table_seat.player->get_id()) + " " +
                                 m_balance_label] = fmt::format("{:.6f}", balance);
        }
    }

    if (table->is_tournament_table()) {
        vantorin::database::tournament* const tournament = table->get_tournament();
        // The hand is already open at this point: without results it is still recorded, just
        // without the tournament's data.
        if (tournament == nullptr || tournament->get_result() == nullptr) {
            table_history_trace.entry(__LINE__, "create_match");
            return;
        }
        m_current_match->set_tournament_results(tournament->get_result()->get_player_results());
    }
}

void table_history::match_step(trinka_ledger::step const& received) {
    if (m_current_match == nullptr) {
        return;
    }
    m_current_match->add_step(received);
    // Steps A and B give "A, B, "; insert_steps splits at the same separator and skips the empty
    // piece after the last one.
    m_current_match_data[m_step_label] +=
        received.serialize(protocol::utilities::text).to_string() + ", ";
}

void table_history::individual_step(vantorin::database::player const*,
                                    trinka_ledger::step const& received) {
    // Recorded like a step for the whole table; which player it was sent to is not kept.
    match_step(received);
}

void table_history::match_finished(int) {
    auto const scope = table_history_trace.scope(__LINE__, "match_finished");
    finish_match();
}

void table_history::finish_match() {
    auto const scope = table_history_trace.scope(__LINE__, "finish_match");
    // A second call for the same hand ends here, so it is neither saved nor added twice.
    if (m_current_match == nullptr) {
        return;
    }
    vantorin::database::table* const table = get_table();
    auto const* const seka_board =
        table == nullptr ? nullptr : dynamic_cast<board const*>(table->get_board(0));
    auto const* const seka_match =
        table == nullptr ? nullptr : dynamic_cast<match const*>(table->get_match(0));
    // The board and match must still be on the table for the cards to be read. If a cast yields
    // null or the own id is 0, nothing is saved, but the hand still goes to add_match.
    if (seka_board != nullptr && seka_match != nullptr && m_self_player_id != 0) {
        std::set<std::uint32_t> const active = get_active_player_ids(seka_match);
        for (vantorin::database::table::seat const& table_seat : *table->get_seats()) {
            if (table_seat.player == nullptr || active.count(table_seat.player->get_id()) == 0) {
                continue;
            }
            std::vector<card> const* const cards =
                seka_board->get_cards(seka_match->get_position(table_seat.player));
            // A player without a card list gets no entry, and game_text then writes an empty cards
            // attribute.
            if (cards != nullptr) {
                m_current_match_data[m_player_id_label +
                                     globals::number_to_string(table_seat.player->get_id()) + " " +
                                     m_cards_label] += cards_text(*cards);
            }
        }
        // A hand the own player merely watched is not written to the file.
        bool const own_player_sat_in = std::any_of(
            active.begin(), active.end(), [this](std::uint32_t id) { return is_own_player(id); });
        if (own_player_sat_in) {
            // Has to run after the cards are added and before the data is cleared, as the file
            // text is built from that data.
            save_history_xml();
        }
    }
    m_current_match_data.clear();
    match_history* const finished = m_current_match;
    // Cleared before the hand is passed on, so during add_match no hand counts as current and the
    // destructor cannot delete this one.
    m_current_match = nullptr;
    add_match(finished);
}

void table_history::add_match(match_history* finished) {
    vantorin::database::table_history::add_match(finished);
}

// Collects the players seated in the match, not those at the table; a null match is logged and
// gives an empty set.
std::set<std::uint32_t> table_history::get_active_player_ids(match const* seka_match) const {
    std::set<std::uint32_t> ids;
    if (seka_match == nullptr) {
        table_history_trace.entry(__LINE__, "get_active_player_ids");
        return ids;
    }
    for (match::seat const& s : *seka_match->get_seats()) {
        if (s.player != nullptr) {
            ids.insert(s.player->get_id());
        }
    }
    return ids;
}

// Cast to 32 unsigned bits, an own id of -1 would equal player 4294967295. An own id of 0 would
// match player 0, so finish_match and read_match rule out zero before they call this.
bool table_history::is_own_player(std::uint32_t player_id) const {
    // Compared in 64 bits: a negative own id matches no player.
    return static_cast<std::int64_t>(m_self_player_id) == static_cast<std::int64_t>(player_id);
}

}  // namespace seka::trinka_ledger
