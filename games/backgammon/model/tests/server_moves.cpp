/*
 * Produces random rolls and moves as step values for a board, which it reads but does not change.
 * A move collects the free dice and the places a side can leave, then draws combinations and keeps
 * the first that is not blocked. All draws share m_random, so an added or reordered draw changes
 * the steps that follow. Places 1 to 24 are points, 26 and 27 the bars of sides 1 and 2, and 0 and
 * 25 their places off the board.
 */
#include "server_moves.h"

#include <algorithm>

#include "steps.h"

namespace tavla_tests {

using backgammon::tavla_ledger::board;
using backgammon::tavla_ledger::step;

namespace {

bool is_point(unsigned place) {
    return place >= 1 && place <= 24;
}

unsigned bar_of(unsigned player) {
    return player == 1 ? 26 : 27;
}

// Where a side's checker lands from `from` after `distance`; from the bar side 1 enters at
// 25 - distance and side 2 at distance.
unsigned landing(unsigned player, unsigned from, unsigned distance) {
    if (player == 1) {
        int const start = from == 26 ? 25 : static_cast<int>(from);
        // Signed arithmetic lets an overshoot go negative: from 4 with a 6 gives -2, which then
        // becomes 0.
        int const to = start - static_cast<int>(distance);
        return to <= 0 ? 0 : static_cast<unsigned>(to);
    }
    int const start = from == 27 ? 0 : static_cast<int>(from);
    int const to = start + static_cast<int>(distance);
    // Without this limit, 20 plus 6 would give 26, which is the bar of side 1.
    return to >= 25 ? 25 : static_cast<unsigned>(to);
}

enum class landing_kind { free, hit, blocked };

// Off the board and on empty or own points a side lands freely; on a single opposing checker
// it hits; on two or more it cannot land.
landing_kind landing_on(board const& played, unsigned player, unsigned place) {
    if (!is_point(place)) {
        return landing_kind::free;
    }
    std::vector<unsigned> const& stack = *(*played.get_points())[place].get_checkers();
    auto const opposing = std::count(stack.begin(), stack.end(), 3 - player);
    if (opposing == 0) {
        return landing_kind::free;
    }
    // An opposing checker that shares its point with another checker is not hit: a stack with one
    // of each side blocks.
    return opposing == 1 && stack.size() == 1 ? landing_kind::hit : landing_kind::blocked;
}

bool tops(board const& played, unsigned player, unsigned place) {
    std::vector<unsigned> const& stack = *(*played.get_points())[place].get_checkers();
    // The last checker in the stack is the top one. Empty stacks are ruled out first because
    // back() needs an element.
    return !stack.empty() && stack.back() == player;
}

}  // namespace

stacks stacks_of(board const& played) {
    stacks all;
    for (board::point const& place : *played.get_points()) {
        all.push_back(*place.get_checkers());
    }
    return all;
}

unsigned server_moves::random_below(unsigned bound) {
    // Both ends are included, hence bound - 1. A bound of 0 would wrap round, so move returns
    // early when it has no dice or sources.
    return std::uniform_int_distribution<unsigned>(0, bound - 1)(m_random);
}

step server_moves::roll(unsigned player) {
    step rolled = make_step(player, step::roll, {});
    rolled.set_cube_1(static_cast<int>(1 + random_below(6)));
    rolled.set_cube_2(static_cast<int>(1 + random_below(6)));
    rolled.set_played_dice_1(0);
    rolled.set_played_dice_2(0);
    rolled.set_roll_type(static_cast<int>(random_below(3)));
    return rolled;
}

std::optional<step> server_moves::move(board const& played, unsigned player) {
    backgammon::tavla_ledger::dice const& dice = played.get_dice();
    std::vector<unsigned> free_dice;
    for (unsigned slot = 0; slot < 4; ++slot) {
        if (unsigned const value = dice.get_dice(slot)) {
            free_dice.push_back(value);
        }
    }
    std::vector<unsigned> sources;
    // A checker on the bar has to enter first, so the bar is then the only source.
    if (tops(played, player, bar_of(player))) {
        sources.push_back(bar_of(player));
    } else {
        for (unsigned place = 1; place <= 24; ++place) {
            if (tops(played, player, place)) {
                sources.push_back(place);
            }
        }
    }
    if (free_dice.empty() || sources.empty()) {
        return std::nullopt;
    }
    // The attempts are limited, so an empty result can also mean that 40 draws missed a possible
    // move.
    for (int attempt = 0; attempt < 40; ++attempt) {
        unsigned const source = sources[random_below(static_cast<unsigned>(sources.size()))];
        unsigned const first_index = random_below(static_cast<unsigned>(free_dice.size()));
        bool const uses_two = free_dice.size() >= 2 && random_below(3) == 0;
        unsigned second_index = first_index;
        // Indexes are compared, not values, so two equal dice can both be used. The loop can end
        // because at least two dice are free.
        while (uses_two && second_index == first_index) {
            second_index = random_below(static_cast<unsigned>(free_dice.size()));
        }
        std::vector<int> hittings;
        unsigned from = source;
        unsigned distance = free_dice[first_index];
        if (uses_two) {
            unsigned const middle = landing(player, source, free_dice[first_index]);
            landing_kind const kind = landing_on(played, player, middle);
            if (!is_point(middle) || kind == landing_kind::blocked) {
                continue;
            }
            if (kind == landing_kind::hit) {
                hittings.push_back(static_cast<int>(middle));
            }
            from = middle;
            // Side 1 going from 13 with 3 and 5 passes 10 and lands on 5, while distance holds the
            // sum 8 for the played dice lookup.
            distance += free_dice[second_index];
        }
        unsigned const to = landing(player, from, uses_two ? free_dice[second_index] : distance);
        landing_kind const kind = landing_on(played, player, to);
        if (kind == landing_kind::blocked) {
            continue;
        }
        if (kind == landing_kind::hit) {
            hittings.push_back(static_cast<int>(to));
        }
        backgammon::tavla_ledger::dice::played_state const played_dice =
            dice.get_played_dices_for_move(static_cast<int>(distance));
        step moved = make_step(player, step::move,
                               {static_cast<int>(source), static_cast<int>(to), played_dice.first,
                                played_dice.second});
        for (int const hitting : hittings) {
            moved.add_hitting(hitting);
        }
        return moved;
    }
    return std::nullopt;
}

}  // namespace tavla_tests
