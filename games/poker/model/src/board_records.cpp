/*
 * Registers a seat's hands and other fields with the serializer, and turns the shape of those
 * hands into one number and back.
 */
#include <holdem_ledger/board.h>

#include <game_kit/board_seat.h>
#include <game_kit/trace.h>
#include <protocol/collection_wrapper.h>
#include <protocol/property_method.h>

// The board's seat record with the packed shape of its hands.
namespace poker::holdem_ledger {

namespace {

// Bits 0-4 of the packed shape: the number of hands.
constexpr std::uint32_t hand_count_bits = 5;
// Five bits hold at most 31 hands.
constexpr std::uint32_t hand_count_mask = (1u << hand_count_bits) - 1;

}  // namespace

void board::seat_values::register_fields(protocol::serializer& record) {
    record.add_collection("cards", &hands::begin, &hands::end, &seat_values::get_SNC_pointer, true);
    games::kit::add_board_seat_fields(record, this);
}

// Two hands of four cards give 2 + 4 x 32 = 130. Only the last hand's size is recorded, so hands
// of unequal length don't survive a round trip.
std::uint32_t board::seat_values::get_number_of_cards() const {
    auto const& list = cards.get_list();
    auto const count = static_cast<std::uint32_t>(list.size());
    if (cards.size() == 0) {
        return count;
    }
    return count | static_cast<std::uint32_t>(list.back().size()) << hand_count_bits;
}

void board::seat_values::set_number_of_cards(std::uint32_t packed) {
    std::uint32_t const wanted_hands = packed & hand_count_mask;
    std::uint32_t const per_hand = packed >> hand_count_bits;
    auto& list = cards.get_list();
    if (wanted_hands == 0) {
        list.clear();
        return;
    }
    // An oversized hand is refused before the list is touched, so the old hands stay.
    if (per_hand > max_hand_size) {
        games::kit::trace_entry(__LINE__, "board", "set_number_of_cards");
        return;
    }
    // Resizing gives the length only to hands it adds; the loop below brings the existing ones to
    // it, keeping their leading cards.
    list.resize(wanted_hands, hand(per_hand));
    for (hand& each : list) {
        each.resize(per_hand);
    }
}

}  // namespace poker::holdem_ledger
