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

    bool lists(std::uint32_t seat) const;
    // The seat's share, beside its first place in `positions`; null when the pot does
    // not list the seat or holds no share for that place (the server's data may send
    // fewer bets than positions).
    double* share_of(std::uint32_t seat);
    double const* share_of(std::uint32_t seat) const;
    // A seat the pot does not list yet is listed with that share, at its own place (the
    // places before it that hold no share are given 0); a listed seat's share becomes the
    // amount, where the pot holds one.
    void set_share(std::uint32_t seat, double amount);
};

}  // namespace games::kit
