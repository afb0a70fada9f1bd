#pragma once

#include <string>
#include <vector>

#include <holdem_ledger/step.h>

#include "playing_cards.h"
#include "poker_steps.h"

namespace poker::holdem_ledger::testing {

// A six-seat hold'em hand from the deal to the win, as the server sends it. Seat 1
// deals; seats 2 and 3 post 1 and 2; seat 4 calls, seat 5 folds, seat 6 raises to 6,
// seat 1 folds and seats 2, 3 and 4 call. The bets go to the main pot (24); the flop,
// turn and river are checked through; seats 2, 3, 4 and 6 show and seat 3 wins.
inline std::vector<step> six_seat_hand() {
    auto const open = [](std::string const& text) {
        std::vector<card> cards = cards_of(text);
        for (card& each : cards) {
            each.is_closed = false;
        }
        return cards;
    };
    std::vector<step> hand{
        make_step(step::deal, {1, 6, 1, 2, 2, 2, 3, 2, 4, 2, 5, 2, 6, 2}),
        make_step(step::wager, {0, 1}, {}, 2),
        make_step(step::wager, {0, 2}, {}, 3),
        make_step(step::wager, {0, 2}, {}, 4),
        make_step(step::fold, {}, {}, 5),
        make_step(step::wager, {4, 6}, {}, 6),
        make_step(step::fold, {}, {}, 1),
        make_step(step::wager, {4, 6}, {}, 2),
        make_step(step::wager, {4, 6}, {}, 3),
        make_step(step::wager, {4, 6}, {}, 4),
        make_step(step::collect_pot, {2, 6, 1, 3, 6, 1, 4, 6, 1, 6, 6, 1}),
        make_step(step::open_flop, {}, open("Ks 7d 2c")),
    };
    for (std::uint32_t round = 0; round < 3; ++round) {
        for (std::uint32_t seat : {2u, 3u, 4u, 6u}) {
            hand.push_back(make_step(step::check, {}, {}, seat));
        }
        if (round == 0) {
            hand.push_back(make_step(step::open_flop, {}, open("9h")));
        } else if (round == 1) {
            hand.push_back(make_step(step::open_flop, {}, open("Ac")));
        }
    }
    hand.push_back(make_step(step::show_cards, {0, 2, 2, 2, 0, 2, 0, 0, 0, 0},
                             open("Qd Jd Kh Kd 8s 8c Ah Tc")));
    hand.push_back(make_step(step::win, {1, 24, 3}));
    return hand;
}

}  // namespace poker::holdem_ledger::testing
