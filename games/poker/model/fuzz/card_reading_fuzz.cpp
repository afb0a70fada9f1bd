// Poker cards as the server sends them: the first input byte picks one card or a
// seat's hands (a nested list of cards walked as one list), the rest is read in.
#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

#include <fuzz_support/reading.h>
#include <globals/serializable_nested_collection.h>
#include <holdem_ledger/card.h>
#include <protocol/collection.h>

using poker::holdem_ledger::card;

namespace {

using nested_cards = globals::serializable_nested_collection<std::list<std::vector<card>>>;

// A seat's hands as the board keeps them: the last hand is the current one.
struct seat_hands : protocol::serializer {
    seat_hands() : protocol::serializer("seat_hands.xml") {
        add_collection("cards", &nested_cards::begin, &nested_cards::end, &seat_hands::get_cards,
                       true);
        cards.get_list() = {{card(card::heart, card::ace), card(card::spade, card::two)},
                            {},
                            {card(card::club, card::ten)}};
    }
    seat_hands(seat_hands const&) = delete;
    seat_hands& operator=(seat_hands const&) = delete;

    nested_cards* get_cards() { return &cards; }

    nested_cards cards;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    auto const input = fuzz_support::bytes_of(data + 1, size - 1);
    if (data[0] % 2 == 0) {
        card read(card::diamond, card::king);
        fuzz_support::check_reading(read, input);
    } else {
        seat_hands seat;
        fuzz_support::check_reading(seat, input);
    }
    return 0;
}
