#include <holdem_ledger/board.h>

#include <database/settings.h>
#include <game_kit/trace.h>
#include <protocol/collection_wrapper.h>
#include <protocol/property_method.h>

// The board's two records: its seat with the packed shape of its hands, and its pot.
namespace poker::holdem_ledger {

namespace {

namespace db = vantorin::database;

std::string seat_template() {
    return db::xml_path + "/poker_board_seat.xml";
}

std::string pot_template() {
    return db::xml_path + "/poker_pot.xml";
}

// Bits 0-4 of the packed shape: the number of hands.
constexpr std::uint32_t hand_count_bits = 5;
constexpr std::uint32_t hand_count_mask = (1u << hand_count_bits) - 1;

}  // namespace

board::seat::seat() : protocol::serializer(seat_template()) {
    register_properties();
}

// The base is built anew, not copied: the copy's properties are its own.
board::seat::seat(seat const& other)
    : protocol::serializer(seat_template()),
      bet(other.bet),
      cards(other.cards),
      is_free(other.is_free),
      card_state(other.card_state) {
    register_properties();
}

board::seat& board::seat::operator=(seat const& other) {
    protocol::serializer::operator=(other);
    bet = other.bet;
    cards = other.cards;
    is_free = other.is_free;
    card_state = other.card_state;
    return *this;
}

board::seat::~seat() = default;

void board::seat::register_properties() {
    add_collection("cards", &hands::begin, &hands::end, &seat::get_SNC_pointer, true);
    add_property("bet", &bet);
    add_property("is_free", &is_free);
    add_property("card_state", &card_state);
    create_property("number_of_cards",
                    new protocol::property_method<seat, std::uint32_t>(
                        protocol::property::uinteger_type, "number_of_cards", this,
                        &seat::get_number_of_cards, &seat::set_number_of_cards, true));
}

std::uint32_t board::seat::get_number_of_cards() const {
    auto const& list = cards.get_list();
    auto const count = static_cast<std::uint32_t>(list.size());
    if (cards.size() == 0) {
        return count;
    }
    return count | static_cast<std::uint32_t>(list.back().size()) << hand_count_bits;
}

void board::seat::set_number_of_cards(std::uint32_t packed) {
    std::uint32_t const wanted_hands = packed & hand_count_mask;
    std::uint32_t const per_hand = packed >> hand_count_bits;
    auto& list = cards.get_list();
    if (wanted_hands == 0) {
        list.clear();
        return;
    }
    if (per_hand > max_hand_size) {
        games::kit::trace_entry(__LINE__, "board", "set_number_of_cards");
        return;
    }
    list.resize(wanted_hands, hand(per_hand));
    for (hand& each : list) {
        each.resize(per_hand);
    }
}

board::pot::pot() : protocol::serializer(pot_template()) {
    register_properties();
}

board::pot::pot(pot const& other)
    : protocol::serializer(pot_template()),
      value(other.value),
      positions(other.positions),
      bets(other.bets) {
    register_properties();
}

board::pot& board::pot::operator=(pot const& other) {
    protocol::serializer::operator=(other);
    value = other.value;
    positions = other.positions;
    bets = other.bets;
    return *this;
}

board::pot::~pot() = default;

void board::pot::register_properties() {
    using protocol::property;
    add_property("value", &value);
    using position_list = std::vector<unsigned int>;
    create_property("positions", protocol::make_collection(
                                     property::uinteger_type, "positions", &position_list::begin,
                                     &position_list::end, &pot::get_positions, this, true)
                                     .release());
    using bet_list = std::vector<double>;
    create_property("bets", protocol::make_collection(property::real_type, "bets", &bet_list::begin,
                                                      &bet_list::end, &pot::get_bets, this, true)
                                .release());
}

}  // namespace poker::holdem_ledger
