#include <trinka_ledger/board.h>

#include <algorithm>

#include <fmt/format.h>

#include <database/seat.h>
#include <database/settings.h>
#include <events/manager.h>
#include <game_kit/event_joining.h>
#include <game_kit/board_seat.h>
#include <game_kit/deck.h>
#include <game_kit/seats.h>
#include <protocol/collection_wrapper.h>
#include <protocol/property_method.h>
#include <trinka_ledger/match.h>
#include <trinka_ledger/table_options.h>

#include "seka_events.h"
#include "source_traces.h"

namespace seka::trinka_ledger {

namespace {

using detail::individual_step_event;
using detail::step_event;

}  // namespace

board::board(vantorin::database::object* owner, unsigned id, std::string const& name)
    : vantorin::database::board(owner, id, name) {
    join_to_events();
    register_properties();
}

board::~board() {
    table_of_owner("~board");
    games::kit::run_logged(
        [this] { return fmt::format("Seka board {} could not leave its events", get_id()); },
        [this] { leave_events(); });
}

void board::register_properties() {
    set_template_file(vantorin::database::xml_path + "/" + "seka_board.xml");
    add_collection("seats", &std::vector<seat>::begin, &std::vector<seat>::end,
                   static_cast<std::vector<seat>* (board::*)()>(&board::get_seats), true);
    create_property("dealer", new protocol::property_method<board, std::uint32_t>(
                                  protocol::property::uinteger_type, "dealer", this,
                                  &board::get_dealer, &board::set_dealer, true));
    add_collection("pots", &std::vector<pot>::begin, &std::vector<pot>::end,
                   static_cast<std::vector<pot>* (board::*)()>(&board::get_pots), true);
    add_collection("outside_of_deck", &std::vector<card>::begin, &std::vector<card>::end,
                   &board::get_outside_of_deck, true);
}

void board::join_to_events() {
    vantorin::database::table const* const table = table_of_owner("join_to_events");
    if (table == nullptr) {
        return;
    }
    // The board keeps the table it joined: joining again replaces those joins.
    m_joined_table = table;
    games::kit::run_logged(
        [this] { return fmt::format("Seka board {} could not join the seka steps", get_id()); },
        [&] {
            events::manager::join1(games::kit::event_name<2>(step_event), &board::step, this, table,
                                   events::manager::normal);
            m_has_joined_step = true;
            events::manager::join1(games::kit::event_name<3>(individual_step_event),
                                   &board::individual_step, this, table, events::manager::normal);
            m_has_joined_individual_step = true;
        });
}

void board::leave_events() {
    if (m_has_joined_step) {
        m_has_joined_step = false;
        events::manager::leave1(step_event, this, m_joined_table, events::manager::normal);
    }
    if (m_has_joined_individual_step) {
        m_has_joined_individual_step = false;
        events::manager::leave1(individual_step_event, this, m_joined_table,
                                events::manager::normal);
    }
}

void board::initialize() {}

vantorin::database::table* board::table_of_owner(char const* function) const {
    auto* const table = dynamic_cast<vantorin::database::table*>(get_owner());
    if (table == nullptr) {
        board_trace.entry(__LINE__, function);
    }
    return table;
}

unsigned board::number_of_table_seats(vantorin::database::table const* table,
                                      char const* function) const {
    if (table == nullptr) {
        return 0;
    }
    vantorin::database::table_options const* const options = table->get_table_options(0);
    if (options == nullptr) {
        board_trace.entry(__LINE__, function);
        return 0;
    }
    unsigned const number = options->get_number_of_seats();
    if (number > max_seats) {
        board_trace.entry(__LINE__, function);
        return max_seats;
    }
    return number;
}

void board::reset() {
    reset_seats();
    reset_pots();
    m_deck.clear();
    m_outside_of_deck.clear();
}

void board::reset_seats() {
    m_seats.clear();
    vantorin::database::table* const table = table_of_owner("reset_seats");
    unsigned const number = number_of_table_seats(table, "reset_seats");
    seat const empty;
    m_seats.assign(number, empty);
    if (table == nullptr) {
        return;
    }
    std::vector<vantorin::database::table::seat> const* const table_seats = table->get_seats();
    if (table_seats->size() != m_seats.size()) {
        board_trace.entry(__LINE__, "reset_seats");
    }
    std::size_t const common = std::min(table_seats->size(), m_seats.size());
    for (std::size_t k = 0; k < common; ++k) {
        m_seats[k].is_free = (*table_seats)[k].player == nullptr;
    }
}

void board::reset_pots() {
    m_pots.clear();
    vantorin::database::table* const table = table_of_owner("reset_pots");
    unsigned const number = number_of_table_seats(table, "reset_pots");
    if (table != nullptr && number == 0) {
        board_trace.entry(__LINE__, "reset_pots");
    }
    pot const empty;
    m_pots.assign(number, empty);
}

board::seat* board::seat_at(unsigned seat_number, char const* function) {
    return games::kit::numbered(m_seats, seat_number, board_trace.at(__LINE__, function));
}

board::seat const* board::seat_at(unsigned seat_number, char const* function) const {
    return games::kit::numbered(m_seats, seat_number, board_trace.at(__LINE__, function));
}

board::pot* board::pot_at(unsigned pot_number, char const* function) {
    return games::kit::numbered(m_pots, pot_number, board_trace.at(__LINE__, function));
}

board::pot const* board::pot_at(unsigned pot_number, char const* function) const {
    return games::kit::numbered(m_pots, pot_number, board_trace.at(__LINE__, function));
}

board::pot board::get_pot(unsigned pot_number) const {
    pot const* const found = pot_at(pot_number, "get_pot");
    return found == nullptr ? pot() : *found;
}

double board::get_bet(unsigned seat_number) const {
    seat const* const found = seat_at(seat_number, "get_bet");
    return found == nullptr ? 0.0 : found->bet;
}

void board::set_bet(unsigned seat_number, double amount) {
    seat* const found = seat_at(seat_number, "set_bet");
    if (found == nullptr) {
        return;
    }
    if (found->is_free) {
        board_trace.entry(__LINE__, "set_bet");
    }
    found->bet = amount;
}

std::vector<card>* board::get_cards(unsigned seat_number) {
    seat* const found = seat_at(seat_number, "get_cards");
    return found == nullptr ? nullptr : &found->cards;
}

std::vector<card> const* board::get_cards(unsigned seat_number) const {
    seat const* const found = seat_at(seat_number, "get_cards");
    return found == nullptr ? nullptr : &found->cards;
}

bool board::is_free_seat(unsigned seat_number) const {
    seat const* const found = seat_at(seat_number, "is_free_seat");
    return found == nullptr ? true : found->is_free;
}

double board::get_total_pot() const {
    double total = 0.0;
    for (pot const& p : m_pots) {
        total += p.value;
    }
    for (seat const& s : m_seats) {
        if (!s.is_free) {
            total += s.bet;
        }
    }
    return total;
}

std::uint32_t board::get_player_card_state(unsigned seat_number) const {
    seat const* const found = seat_at(seat_number, "get_player_card_state");
    return found == nullptr ? 0 : found->card_state;
}

unsigned board::get_card_state(unsigned seat_number, unsigned bit) const {
    seat const* const found = seat_at(seat_number, "get_card_state");
    if (bit >= card_state_bits) {
        board_trace.entry(__LINE__, "get_card_state");
        return 0;
    }
    return found == nullptr ? 0 : (found->card_state >> bit) & 1U;
}

void board::calculate_card_state(unsigned seat_number, unsigned card_index, bool shown) {
    seat* const found = seat_at(seat_number, "calculate_card_state");
    if (card_index >= card_state_bits) {
        board_trace.entry(__LINE__, "calculate_card_state");
        return;
    }
    if (found == nullptr) {
        return;
    }
    std::uint32_t const bit = std::uint32_t{1} << card_index;
    found->card_state = shown ? (found->card_state | bit) : (found->card_state & ~bit);
}

bool board::get_card_state_by_index(unsigned card_index, unsigned seat_index,
                                    unsigned play_item_count) const {
    if (seat_index >= m_seats.size()) {
        board_trace.entry(__LINE__, "get_card_state_by_index");
        return false;
    }
    std::uint32_t const state = m_seats[seat_index].card_state;
    // The highest bit of each count: the first card's, as the bits run from the last.
    std::uint32_t first_card_bit = 0;
    switch (play_item_count) {
        case 2:
            first_card_bit = 2;
            break;
        case 4:
            first_card_bit = 8;
            break;
        case 5:
            first_card_bit = 16;
            break;
        default:
            return false;
    }
    if (state >= first_card_bit * 2) {
        board_trace.entry(__LINE__, "get_card_state_by_index");
    }
    if (card_index >= card_state_bits) {
        return false;
    }
    return (state & (first_card_bit >> card_index)) != 0;
}

void board::initialize_deck(std::vector<card>* deck, unsigned size) {
    if (deck == nullptr) {
        board_trace.entry(__LINE__, "initialize_deck");
        return;
    }
    deck->clear();
    for (card::suit_type suit : {card::spade, card::club, card::diamond, card::heart}) {
        initialize_deck_suit(deck, suit);
    }
    if (size == 21) {
        deck->emplace_back(card::club, card::joker);
    }
}

void board::initialize_deck_suit(std::vector<card>* deck, card::suit_type suit) {
    if (deck == nullptr) {
        board_trace.entry(__LINE__, "initialize_deck_suit");
        return;
    }
    for (card::rank_type rank : {card::ten, card::jack, card::queen, card::king, card::ace}) {
        deck->emplace_back(suit, rank);
    }
}

void board::set_deck(std::vector<card> const* deck) {
    games::kit::set_deck(m_deck, deck, board_trace.at(__LINE__, "set_deck"));
}

card board::top_card() const {
    return games::kit::top_card(m_deck, board_trace.at(__LINE__, "top_card"));
}

void board::pop_card() {
    games::kit::pop_card(m_deck, board_trace.at(__LINE__, "pop_card"));
}

void board::remove_outside_of_deck_cards() {
    if (m_deck.size() != 20 && m_deck.size() != 21) {
        board_trace.entry(__LINE__, "remove_outside_of_deck_cards");
    }
    for (card const& seen : m_outside_of_deck) {
        auto const found = std::find(m_deck.begin(), m_deck.end(), seen);
        if (found == m_deck.end()) {
            board_trace.entry(__LINE__, "remove_outside_of_deck_cards");
            continue;
        }
        m_deck.erase(found);
    }
}

void board::set_visible(std::vector<card>& cards) {
    for (card& shown : cards) {
        shown.is_closed = false;
    }
}

bool board::is_short_deck(char const* function) const {
    vantorin::database::table const* const table = table_of_owner(function);
    if (table == nullptr) {
        return false;
    }
    auto const* const options = dynamic_cast<table_options const*>(table->get_table_options(0));
    if (options == nullptr) {
        board_trace.entry(__LINE__, function);
        return false;
    }
    vantorin::database::game_type const* const type = options->get_game_type();
    if (type == nullptr) {
        board_trace.entry(__LINE__, function);
        return false;
    }
    return type->is_short_deck();
}

std::shared_ptr<combination> board::create_combination() const {
    return std::make_shared<combination>(is_short_deck("create_combination"));
}

std::shared_ptr<combination> board::create_combination(unsigned seat_number) const {
    bool const short_deck = is_short_deck("create_combination");
    std::vector<card> const* const cards = get_cards(seat_number);
    if (cards == nullptr) {
        return std::make_shared<combination>(short_deck);
    }
    return std::make_shared<combination>(*cards, short_deck);
}

void board::get_allin_hand_cards(std::vector<std::vector<card>>& hands) {
    vantorin::database::table* const table = table_of_owner("get_allin_hand_cards");
    if (table == nullptr) {
        return;
    }
    auto const* const seka_match = dynamic_cast<match const*>(table->get_match(0));
    if (seka_match == nullptr) {
        board_trace.entry(__LINE__, "get_allin_hand_cards");
        return;
    }
    std::vector<vantorin::database::table::seat> const* const table_seats = table->get_seats();
    auto const first_seated =
        std::find_if(table_seats->begin(), table_seats->end(),
                     [](vantorin::database::table::seat const& s) { return s.player != nullptr; });
    if (first_seated == table_seats->end()) {
        return;
    }
    auto* const seka_board = dynamic_cast<board*>(table->get_board(0));
    if (seka_board == nullptr) {
        board_trace.entry(__LINE__, "get_allin_hand_cards");
        return;
    }
    auto const first = static_cast<unsigned>(first_seated - table_seats->begin()) + 1;
    auto const last = static_cast<unsigned>(table_seats->size());
    for (unsigned p = first; p <= last; ++p) {
        if (seka_match->is_folded(p)) {
            continue;
        }
        if (p > hands.size() || p > seka_board->m_seats.size()) {
            board_trace.entry(__LINE__, "get_allin_hand_cards");
            break;
        }
        std::vector<card>& cards = seka_board->m_seats[p - 1].cards;
        set_visible(cards);
        hands[p - 1] = cards;
    }
}

void board::deal(unsigned seat_number, unsigned count) {
    seat* const found = seat_at(seat_number, "deal");
    if (found == nullptr) {
        return;
    }
    std::size_t const room =
        max_cards_per_seat - std::min<std::size_t>(found->cards.size(), max_cards_per_seat);
    if (count > room) {
        board_trace.entry(__LINE__, "deal");
        count = static_cast<unsigned>(room);
    }
    found->cards.insert(found->cards.end(), count, card());
}

void board::seat_values::register_fields(protocol::serializer& record) {
    games::kit::add_list(record, "cards", this, &seat_values::get_cards);
    games::kit::add_board_seat_fields(record, this);
}

void board::seat_values::set_number_of_cards(std::uint32_t count) {
    if (count > max_cards_per_seat) {
        board_trace.entry(__LINE__, "set_number_of_cards");
        count = max_cards_per_seat;
    }
    cards.assign(count, card());
}

}  // namespace seka::trinka_ledger
