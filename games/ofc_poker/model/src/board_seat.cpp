/*
 * Stores the cards of one seat: places that hold a card or none, grouped into dealt, front, middle
 * and back rows, and a plain list of discarded cards. A table of pointers to the four rows lets
 * steps address them by number. Each constructor builds that table and registers the properties
 * anew, because both refer to members inside the object itself.
 */
#include <pineapple_ledger/board.h>

#include <string>

#include <database/settings.h>
#include <protocol/collection_wrapper.h>

#include "source_traces.h"

namespace ofc_poker::pineapple_ledger {

namespace {

// The three rows have 13 places together. The dealt row has no size here: it starts empty and
// grows with the deals.
constexpr std::size_t front_row_size = 3;
constexpr std::size_t middle_row_size = 5;
constexpr std::size_t back_row_size = 5;

// Read at each construction: the session may set the folder after the library loads.
std::string seat_template() {
    return vantorin::database::xml_path + "/ofc_poker_board_seat.xml";
}

}  // namespace

void board::card_place_values::register_fields(protocol::serializer& record) {
    record.add_property("has_card", &m_has_card);
    record.add_property("read_only", &m_read_only);
    record.add_property("card", &m_card);
}

card board::card_place::card() const {
    // An empty place is reported but still answers with its stored card, which is the default card
    // after remove_card.
    if (!m_has_card) {
        board_trace.entry(__LINE__, "card");
    }
    return m_card;
}

void board::card_place::set_card(pineapple_ledger::card const& placed) {
    // A taken place is reported and then overwritten, so a caller that must not lose a card has to
    // check first.
    if (m_has_card) {
        board_trace.entry(__LINE__, "set_card");
    }
    m_has_card = true;
    m_card = placed;
}

void board::card_place::remove_card() {
    if (!m_has_card) {
        board_trace.entry(__LINE__, "remove_card");
    }
    m_has_card = false;
    // The type needs its namespace here, since the member function card hides the name.
    m_card = pineapple_ledger::card();
}

board::seat::seat()
    : protocol::serializer(seat_template()),
      m_front_cards(front_row_size),
      m_middle_cards(middle_row_size),
      m_back_cards(back_row_size) {
    build_row_table();
    register_properties();
}

// The base is built anew and the row table made for the copy's own rows: a copied
// table would point into the source.
board::seat::seat(seat const& other)
    : protocol::serializer(seat_template()),
      m_front_cards(other.m_front_cards),
      m_middle_cards(other.m_middle_cards),
      m_back_cards(other.m_back_cards),
      m_dealt_cards(other.m_dealt_cards),
      m_discarded_cards(other.m_discarded_cards),
      m_is_foul(other.m_is_foul) {
    build_row_table();
    register_properties();
}

// The row table is left alone: it already points at this seat's rows.
board::seat& board::seat::operator=(seat const& other) {
    protocol::serializer::operator=(other);
    m_front_cards = other.m_front_cards;
    m_middle_cards = other.m_middle_cards;
    m_back_cards = other.m_back_cards;
    m_dealt_cards = other.m_dealt_cards;
    m_discarded_cards = other.m_discarded_cards;
    m_is_foul = other.m_is_foul;
    return *this;
}

board::seat::~seat() = default;

void board::seat::build_row_table() {
    // The order gives the row numbers of a movement: 0 dealt, 1 front, 2 middle, 3 back. The
    // pointers name the vectors and not their places, so they hold while the dealt row grows.
    m_player_cards = {&m_dealt_cards, &m_front_cards, &m_middle_cards, &m_back_cards};
}

void board::seat::register_properties() {
    add_property("is_foul", &m_is_foul);
    add_collection("front_cards", &row::begin, &row::end, &seat::get_front_cards, true);
    add_collection("middle_cards", &row::begin, &row::end, &seat::get_middle_cards, true);
    add_collection("back_cards", &row::begin, &row::end, &seat::get_back_cards, true);
    add_collection("dealt_cards", &row::begin, &row::end, &seat::get_dealt_cards, true);
    // Plain cards instead of places, hence the other iterator type.
    add_collection("discarded_cards", &std::vector<pineapple_ledger::card>::begin,
                   &std::vector<pineapple_ledger::card>::end, &seat::get_discarded_cards, true);
}

}  // namespace ofc_poker::pineapple_ledger
