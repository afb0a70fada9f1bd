// Hand ranking over arbitrary cards: every byte is a card code (any value, most of
// them no card of the deck), the first picks the deck. Refusals are fine; undefined
// behaviour, a crash, or a best cost that is not the best of its five-card hands is not.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <fuzz_support/reading.h>
#include <holdem_ledger/card.h>
#include <holdem_ledger/combination.h>
#include <holdem_ledger/combination_badugi.h>
#include <holdem_ledger/combination_cost_storage.h>

namespace ledger = poker::holdem_ledger;
using ledger::card_code;
using ledger::combination_cost_storage;

namespace {

// Reads codes from the input, past its end invalid ones.
class code_reader {
public:
    code_reader(std::uint8_t const* data, std::size_t size) : m_data(data), m_size(size) {}

    card_code next() {
        return m_next < m_size ? card_code(m_data[m_next++]) : ledger::invalid_card_code;
    }

    template <std::size_t N>
    std::array<card_code, N> take() {
        std::array<card_code, N> codes{};
        for (card_code& code : codes) {
            code = next();
        }
        return codes;
    }

    // A card record from a code: rank and suit as the server could send them.
    ledger::card next_card() {
        auto const code = static_cast<std::uint8_t>(next());
        ledger::card made;
        made.rank = static_cast<ledger::card::rank_type>(code / 4 - 1);
        made.suit = static_cast<ledger::card::suit_type>(code % 5);
        made.is_closed = code % 7 == 0;
        return made;
    }

    std::vector<ledger::card> cards(std::size_t count) {
        std::vector<ledger::card> made;
        for (std::size_t index = 0; index < count; ++index) {
            made.push_back(next_card());
        }
        return made;
    }

private:
    std::uint8_t const* m_data;
    std::size_t m_size;
    std::size_t m_next = 0;
};

// The best cost of seven distinct cards of the deck is the best of their 21 hands
// (a hand holding no card of the deck, or a card twice, costs 0).
void check_best_holdem(combination_cost_storage const& storage,
                       std::array<card_code, 2> const& hole,
                       std::array<card_code, 5> const& board) {
    std::array<card_code, 7> const seven{hole[0],  hole[1],  board[0], board[1],
                                         board[2], board[3], board[4]};
    combination_cost_storage::cost_type best = 0;
    bool is_every_hand_valid = true;
    for (std::size_t left_out = 0; left_out < 7; ++left_out) {
        for (std::size_t second = left_out + 1; second < 7; ++second) {
            std::array<card_code, 5> hand{};
            std::size_t filled = 0;
            for (std::size_t index = 0; index < 7; ++index) {
                if (index != left_out && index != second) {
                    hand[filled++] = seven[index];
                }
            }
            auto const cost = storage.get_combination_cost(hand.data());
            is_every_hand_valid = is_every_hand_valid && cost != 0;
            best = std::max(best, cost);
        }
    }
    auto const direct = storage.get_best_holdem_cost(hole, board);
    if (is_every_hand_valid && direct != best) {
        fuzz_support::fail("the best hold'em cost is not the best of its 21 hands",
                           std::to_string(direct) + " != " + std::to_string(best));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    bool const is_short_deck = data[0] % 2 == 1;
    combination_cost_storage const& storage = is_short_deck
                                                  ? *combination_cost_storage::short_deck_storage()
                                                  : *combination_cost_storage::storage();
    code_reader codes(data + 1, size - 1);

    auto const five = codes.take<5>();
    storage.get_combination_type(five.data());
    storage.is_flush(five.data());
    auto const hole = codes.take<2>();
    auto const board = codes.take<5>();
    check_best_holdem(storage, hole, board);
    storage.get_best_omaha_cost(codes.take<4>(), board);
    storage.get_best_five_card_omaha_cost(codes.take<5>(), board);

    auto const board_cards = codes.cards(data[0] / 2 % 6);
    auto const hand_cards = codes.cards(data[0] / 12 % 6);
    ledger::combination const best(board_cards, hand_cards, is_short_deck);
    ledger::combination const pre_flop(hand_cards, is_short_deck);
    (void)(best >= pre_flop);
    ledger::combination_badugi const badugi(codes.cards(data[0] / 72 % 5));
    return 0;
}
