#pragma once

#include <cstdint>

namespace games::kit {

// The suits of a four-suit deck as the poker-like games number them in their card
// records. Stored and sent as numbers: the values are fixed. A game's card numbering
// derives from it and adds its ranks.
struct four_suits {
    enum suit_type : std::uint32_t {
        spade = 0,
        club = 1,
        diamond = 2,
        heart = 3,
        max_suit_type = 4,
    };
};

}  // namespace games::kit
