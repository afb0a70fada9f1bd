#pragma once

#include <vector>

#include <pineapple_ledger/match.h>

namespace ofc_poker::pineapple_ledger::detail {

// The seated players from `first` on, following the match's next player until the
// walk comes back to `first`; each seat once, whatever the seats hold.
inline std::vector<unsigned> walk_players(match const& owner, unsigned first) {
    std::vector<unsigned> players;
    unsigned player = first;
    while (player != 0 && players.size() < owner.get_seats()->size()) {
        players.push_back(player);
        player = owner.get_next_player(player, -1);
        if (player == first) {
            break;
        }
    }
    return players;
}

}  // namespace ofc_poker::pineapple_ledger::detail
