#pragma once

#include <cstdint>

namespace poker::holdem_ledger {

class combination {
public:
    // The category of a poker hand, and the badugi hand sizes. Stored and compared as
    // numbers; no operation produces 9.
    enum type : std::uint32_t {
        high_card = 0,
        pair = 1,
        two_pair = 2,
        trips = 3,
        straight = 4,
        flush = 5,
        full_house = 6,
        quads = 7,
        straight_flush = 8,
        badugi_one = 10,
        badugi_two = 11,
        badugi_three = 12,
        badugi_four = 13,
        none = 14,
    };
};

}  // namespace poker::holdem_ledger
