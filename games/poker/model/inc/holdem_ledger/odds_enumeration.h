#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <holdem_ledger/card_code.h>

namespace poker::holdem_ledger {

// What one odds worker counted over the boards it evaluated.
struct odds_counts {
    // A tie is counted for at most this many hands; the tie table has as many rows and columns.
    static constexpr std::size_t max_hands = 10;

    // Per hand: the boards on which it alone had the best hand.
    std::vector<std::int32_t> wins;
    // Row = hand, column k: the boards on which the hand shared the best hand with exactly
    // k others. Always max_hands rows of max_hands counts; column 0 stays 0.
    std::vector<std::vector<std::int32_t>> win_tie;
    std::int32_t total_boards = 0;
};

// The work of one odds worker, as card codes.
struct odds_enumeration_input {
    std::vector<std::vector<card_code>> hands;
    // The unseen cards; the board's cards, if any, stand at its front in board order.
    std::vector<card_code> deck;
    // How many cards at the front of the deck are fixed: the board dealt so far.
    std::size_t board_size = 0;
    // Before the flop, the first board card's deck position runs from start to below end.
    std::size_t start_position = 0;
    std::size_t end_position = 0;
    bool is_short_deck = false;
};

// Enumerates the five-card boards that can still come, by deck position, and counts for
// every evaluated board which hands hold the best hand. Before the flop only every
// `skip_step`-th board is evaluated: the 1st, the (s+1)-th, ... of this enumeration; a step
// of 0 or 1 evaluates every board. The step is read at every evaluated board, so a change
// reaches a running enumeration from its next evaluated board on.
//
// A hand plays by the rule the first hand's size selects: two cards (hold'em) may use any
// of its cards, any other size (omaha) exactly two of them with three board cards.
//
// Plain C++ without locks: it reads its input, the read-only cost storages and the two
// atomics, which other threads may write while it runs. It gives up as soon as `stop` is
// set, checked before every evaluated board, and then returns nothing.
std::optional<odds_counts> enumerate_odds(odds_enumeration_input const& input,
                                          std::atomic<std::uint32_t> const& skip_step,
                                          std::atomic<bool> const& stop);

}  // namespace poker::holdem_ledger
