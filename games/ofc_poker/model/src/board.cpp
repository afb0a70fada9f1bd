/*
 * Keeps the cards of one open-face table: the seats with their rows, the dealer and a deck. The
 * constructor joins two step events under the owning table and the destructor leaves them; in
 * between, arriving steps change the seats. reset sizes the seats from the table's options and
 * empties the deck. A new deck is built in a caller's list by initialize_deck, handed over with
 * set_deck and thinned by remove_outside_of_deck_cards. Seat accessors go through seat_at and pass
 * on null for a seat that is not there.
 */
#include <pineapple_ledger/board.h>

#include <algorithm>
#include <string>

#include <database/kinds.h>
#include <database/options.h>
#include <database/settings.h>
#include <events/manager.h>
#include <game_kit/event_joining.h>
#include <game_kit/deck.h>
#include <game_kit/seats.h>
#include <protocol/collection_wrapper.h>
#include <protocol/property_method.h>

#include "source_traces.h"

namespace ofc_poker::pineapple_ledger {

namespace {

constexpr unsigned number_of_suits = 4;
constexpr unsigned number_of_ranks = 13;
// 52 cards. The size check before cards are removed and the reservation in initialize_deck both
// rest on it.
constexpr std::size_t full_deck_size = number_of_suits * number_of_ranks;
// The rows of a seat's row table: dealt, front, middle and back.
constexpr std::size_t number_of_rows = 4;

}  // namespace

board::board(vantorin::database::object* owner, unsigned id, std::string const& name)
    : vantorin::database::board(owner, id, name) {
    register_properties();
    // Joined last: from here on the registry holds this object's address and a step may reach it.
    join_to_events();
}

board::~board() {
    leave_from_events();
}

void board::register_properties() {
    set_template_file(vantorin::database::xml_path + "/" + "ofc_poker_board.xml");
    add_collection("seats", &std::vector<seat>::begin, &std::vector<seat>::end, &board::get_seats,
                   true);
    create_property("dealer", new protocol::property_method<board, unsigned>(
                                  protocol::property::uinteger_type, "dealer", this,
                                  &board::get_dealer, &board::set_dealer, true));
}

// The caller's line and function go into the entry, so the trace shows whether a join or a leave
// met an owner that is no table. A null owner gives null too, since dynamic_cast passes a null
// pointer through.
vantorin::database::table const* board::owning_table(int line, char const* function) const {
    auto const* const table = dynamic_cast<vantorin::database::table const*>(get_owner());
    if (table == nullptr) {
        board_trace.entry(line, function);
    }
    return table;
}

void board::join_to_events() {
    vantorin::database::table const* const table = owning_table(__LINE__, "join_to_events");
    // Kept for the leave, which must name the key used by the join, whatever the owner is by then.
    m_joined_table = table;
    m_is_joined_to_steps = games::kit::run_logged("Joining the open-face board to its steps", [&] {
        // The event has two arguments, the table and the step. The table is fixed as the key, so
        // the handler takes the step alone.
        events::manager::join1(games::kit::event_name<2>("e_ofc_poker_step"), &board::step, this,
                               table, events::manager::normal);
    });
    // A flag of its own: one join may fail while the other succeeds, and the destructor leaves
    // just those that were made.
    m_is_joined_to_individual_steps =
        games::kit::run_logged("Joining the open-face board to its individual steps", [&] {
            events::manager::join1(games::kit::event_name<3>("e_ofc_poker_individual_step"),
                                   &board::individual_step, this, table, events::manager::normal);
        });
}

void board::leave_from_events() {
    // Called for its trace entry; the leaves below use the pointer stored at the join.
    owning_table(__LINE__, "~board");
    if (m_is_joined_to_steps) {
        games::kit::run_logged("Leaving the open-face board's steps", [&] {
            events::manager::leave1("e_ofc_poker_step", this, m_joined_table,
                                    events::manager::normal);
        });
    }
    if (m_is_joined_to_individual_steps) {
        games::kit::run_logged("Leaving the open-face board's individual steps", [&] {
            events::manager::leave1("e_ofc_poker_individual_step", this, m_joined_table,
                                    events::manager::normal);
        });
    }
}

// The entry carries the caller's function name, so it points to the accessor that was asked. The
// result may be null and must be tested.
board::seat const* board::seat_at(unsigned seat_number, char const* function) const {
    return games::kit::numbered(m_seats, seat_number, board_trace.at(__LINE__, function));
}

board::seat* board::seat_at(unsigned seat_number, char const* function) {
    return games::kit::numbered(m_seats, seat_number, board_trace.at(__LINE__, function));
}

board::row_table* board::get_player_cards(unsigned seat_number) {
    seat* const found = seat_at(seat_number, "get_player_cards");
    return found != nullptr ? found->get_player_cards() : nullptr;
}

// The returned row belongs to the seat, so the pointer holds only until reset_seats rebuilds the
// seats. The row accessors that follow work alike.
board::row const* board::get_front_cards(unsigned seat_number) const {
    seat const* const found = seat_at(seat_number, "get_front_cards");
    return found != nullptr ? found->get_front_cards() : nullptr;
}

board::row const* board::get_middle_cards(unsigned seat_number) const {
    seat const* const found = seat_at(seat_number, "get_middle_cards");
    return found != nullptr ? found->get_middle_cards() : nullptr;
}

board::row const* board::get_back_cards(unsigned seat_number) const {
    seat const* const found = seat_at(seat_number, "get_back_cards");
    return found != nullptr ? found->get_back_cards() : nullptr;
}

board::row const* board::get_dealt_cards(unsigned seat_number) const {
    seat const* const found = seat_at(seat_number, "get_dealt_cards");
    return found != nullptr ? found->get_dealt_cards() : nullptr;
}

std::vector<card> const* board::get_discarded_cards(unsigned seat_number) const {
    seat const* const found = seat_at(seat_number, "get_discarded_cards");
    return found != nullptr ? found->get_discarded_cards() : nullptr;
}

// A seat is free when none of its rows, the dealt one included, holds a card; discarded cards are
// not looked at. A seat that does not exist reads false, so false alone does not prove that a card
// lies there.
bool board::is_free(unsigned seat_number) const {
    seat const* const found = seat_at(seat_number, "is_free");
    if (found == nullptr) {
        return false;
    }
    row_table const& rows = *found->get_player_cards();
    if (rows.size() != number_of_rows) {
        board_trace.entry(__LINE__, "is_free");
    }
    for (row const* places : rows) {
        if (std::any_of(places->begin(), places->end(),
                        [](card_place const& place) { return place.has_card(); })) {
            return false;
        }
    }
    return true;
}

void board::reset_seats() {
    // Cleared before the checks, so a refusal below leaves a board without seats and not the seats
    // of an earlier game.
    m_seats.clear();
    if (get_owner() == nullptr) {
        board_trace.entry(__LINE__, "reset_seats");
        return;
    }
    auto const* const table = dynamic_cast<vantorin::database::table const*>(get_owner());
    if (table == nullptr) {
        board_trace.entry(__LINE__, "reset_seats");
        return;
    }
    vantorin::database::table_options const* const options = table->get_table_options(0);
    if (options == nullptr) {
        board_trace.entry(__LINE__, "reset_seats");
        return;
    }
    // The count comes from the server: no table holds more seats than this.
    unsigned const count = options->get_number_of_seats();
    if (count > vantorin::database::table_options::max_number_of_seats) {
        board_trace.entry(__LINE__, "reset_seats");
        return;
    }
    // Each element is a copy of one blank seat; the seat's copy constructor gives it a row table
    // of its own.
    m_seats.assign(count, seat());
}

// The dealer is not touched: it stays until a deal or set_dealer changes it.
void board::reset() {
    reset_seats();
    m_deck.clear();
    m_outside_of_deck.clear();
}

void board::remove_outside_of_deck_cards() {
    // A deck of another size is reported but still searched. With 52 cards and three different
    // ones outside, 49 remain; a second call reports the size and then each of the three as not
    // found.
    if (m_deck.size() != full_deck_size) {
        board_trace.entry(__LINE__, "remove_outside_of_deck_cards");
    }
    for (card const& outside : m_outside_of_deck) {
        auto const found = std::find(m_deck.begin(), m_deck.end(), outside);
        if (found == m_deck.end()) {
            board_trace.entry(__LINE__, "remove_outside_of_deck_cards");
            continue;
        }
        m_deck.erase(found);
    }
}

void board::initialize() {}

// Replaces the contents of the caller's list, not of m_deck, in a fixed order: a card lies at suit
// * 13 + rank, so suit 2 with rank 5 is at index 31. Nothing is shuffled here.
void board::initialize_deck(std::vector<card>* cards) {
    if (cards == nullptr) {
        board_trace.entry(__LINE__, "initialize_deck");
        return;
    }
    cards->clear();
    cards->reserve(full_deck_size);
    for (unsigned suit = 0; suit < number_of_suits; ++suit) {
        for (unsigned rank = 0; rank < number_of_ranks; ++rank) {
            cards->emplace_back(static_cast<card::suit_type>(suit),
                                static_cast<card::rank_type>(rank));
        }
    }
}

void board::set_deck(std::vector<card> const* cards) {
    games::kit::set_deck(m_deck, cards, board_trace.at(__LINE__, "set_deck"));
}

// Reading leaves the deck as it is; taking the card off needs pop_card as well.
card board::top_card() const {
    return games::kit::top_card(m_deck, board_trace.at(__LINE__, "top_card"));
}

void board::pop_card() {
    games::kit::pop_card(m_deck, board_trace.at(__LINE__, "pop_card"));
}

}  // namespace ofc_poker::pineapple_ledger
