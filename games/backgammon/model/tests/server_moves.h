#pragma once

#include <optional>
#include <random>
#include <vector>

#include <tavla_ledger/board.h>
#include <tavla_ledger/step.h>

namespace tavla_tests {

// Every stack of a board, bottom first.
using stacks = std::vector<std::vector<unsigned>>;
stacks stacks_of(backgammon::tavla_ledger::board const& played);

// Moves as a server would send them for a board: a side moves a checker from its bar first,
// else from a point it tops, by one free die or by the sum of two, onto an empty point, its own
// or an opposing single checker, which it hits (on the way too, for two dice), or off the
// board. Side 1 runs from 24 to 1 and bears off to 0, side 2 from 1 to 24 and off to 25. The
// played pair is the dice's own for the distance. Enough to follow real play: no rule beyond
// these is kept.
class server_moves {
public:
    explicit server_moves(unsigned seed) : m_random(seed) {}

    // A roll step of two random dice for the player, nothing played.
    backgammon::tavla_ledger::step roll(unsigned player);
    // A move of the player with the board's free dice, or none when no checker can move.
    std::optional<backgammon::tavla_ledger::step> move(
        backgammon::tavla_ledger::board const& played, unsigned player);

private:
    unsigned random_below(unsigned bound);

    std::mt19937 m_random;
};

}  // namespace tavla_tests
