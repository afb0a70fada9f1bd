#pragma once

#include <cstdint>
#include <vector>

#include <protocol/serializer.h>

namespace games::kit {

// The fields of a pot of the poker-like games, on "poker_pot.xml": its money and, element
// for element, each seat that paid in and its share. They travel as "value", "positions"
// (unsigned) and "bets".
struct pot_fields {
    static constexpr char const* template_name = "poker_pot.xml";

    double value = 0.0;
    std::vector<std::uint32_t> positions;
    std::vector<double> bets;

    std::vector<std::uint32_t>* get_positions() { return &positions; }
    std::vector<double>* get_bets() { return &bets; }
    void register_fields(protocol::serializer& record);
};

}  // namespace games::kit
