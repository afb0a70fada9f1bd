/*
 * Limits what each seat wins and loses in a game to what the stacks can cover. It writes only the
 * compensation kept per pair of seats, each change being a new amount minus the current
 * relative_sum. normalize_scores takes the players from the lowest total up and hands each to
 * normalize_player_scores, which first caps single pairs through normalize_overflows and then, if
 * the seat's total loss still exceeds its stack, shares what it can pay among the winners. All of
 * this needs the chain of game, match, table and table options that find_setting resolves.
 */
#include <pineapple_ledger/game.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <database/kinds.h>
#include <globals/logger.h>
#include <pineapple_ledger/match.h>
#include <pineapple_ledger/table_options.h>

#include "player_walk.h"
#include "saturation.h"
#include "source_traces.h"

// Scores and stacks come from the server as any int32: the arithmetic here is in 64
// bits, a loss times a payable amount in 128, and a stack or payable amount below 0
// counts as 0, so a cap never turns a loss into a win or a win into a loss.
namespace ofc_poker::pineapple_ledger {

namespace {

long long at_least_zero(long long value) {
    return std::max(value, 0LL);
}

}  // namespace

struct game::setting {
    match const* owner = nullptr;
    vantorin::database::table const* table = nullptr;
    table_options const* options = nullptr;

    // Options are looked up only through a table, and the table only through a match, so non-null
    // options mean that all three pointers are set. starting_stack and stack_of rely on this and
    // do no check of their own.
    bool is_complete() const { return options != nullptr; }
    // The magnitude of the shallow stack: every player's starting stack.
    long long starting_stack() const { return std::llabs(options->get_shallow_stack()); }
    // The seat's starting stack plus its match score; may be 0 or below.
    long long stack_of(unsigned seat_number) const {
        return starting_stack() + owner->get_score(seat_number);
    }
};

// Climbs the owner chain one cast at a time and stops at the first link of another type, leaving
// the later pointers null. A caller may therefore get an owner without options.
game::setting game::find_setting() const {
    setting found;
    found.owner = dynamic_cast<match const*>(get_owner());
    if (found.owner != nullptr) {
        found.table = dynamic_cast<vantorin::database::table const*>(found.owner->get_owner());
    }
    if (found.table != nullptr) {
        found.options = dynamic_cast<table_options const*>(found.table->get_table_options(0));
    }
    return found;
}

// Compares scores alone, so players with equal scores count as equivalent and the stable sort
// keeps them in walk order.
bool game::compare(score_ordering const& left, score_ordering const& right) {
    return left.first < right.first;
}

// Seat numbers start at 1. An unknown seat, or an opponent with no record yet, reads as 0, so
// add_to_compensation can start from nothing.
long long game::compensation_of(unsigned seat_number, unsigned opponent) const {
    std::size_t const count = m_seats.size();
    if (seat_number == 0 || opponent == 0 || seat_number > count || opponent > count) {
        return 0;
    }
    std::vector<score> const& records = m_seats[seat_number - 1].scores;
    return opponent <= records.size() ? records[opponent - 1].compensation : 0;
}

void game::add_to_compensation(unsigned seat_number, unsigned opponent, long long change) {
    store_pair(seat_number, opponent, compensation_of(seat_number, opponent) + change,
               &score_values::compensation);
}

void game::normalize_overflows(unsigned seat_number) {
    unsigned const count = static_cast<unsigned>(m_seats.size());
    if (seat_number == 0 || seat_number > count) {
        game_trace.entry(__LINE__, "normalize_overflows");
        return;
    }
    setting const found = find_setting();
    if (!found.is_complete()) {
        game_trace.entry(__LINE__, "normalize_overflows");
        return;
    }
    // A spent stack makes payable 0, which cuts every win and every loss of this seat against
    // others to 0 below.
    long long const own_stack = found.stack_of(seat_number);
    if (own_stack <= 0) {
        game_trace.entry(__LINE__, "normalize_overflows");
    }
    long long const payable = at_least_zero(own_stack);
    for (unsigned opponent = 1; opponent <= count; ++opponent) {
        long long const relative = relative_sum(seat_number, opponent);
        if (relative > 0) {
            long long const opponent_stack = found.stack_of(opponent);
            if (opponent_stack <= 0) {
                game_trace.entry(__LINE__, "normalize_overflows");
            }
            // A win is bounded by both stacks: with relative 120, an own stack of 80 and an
            // opponent's stack of 50, cap is 50 and the compensation changes by -70.
            long long const cap = std::min({relative, payable, at_least_zero(opponent_stack)});
            if (cap < relative && opponent != seat_number) {
                add_to_compensation(seat_number, opponent, cap - relative);
            }
        } else if (-relative > payable && opponent != seat_number) {
            // The change is positive and brings the loss down to payable: relative -120 with
            // payable 80 adds 40, leaving -80.
            add_to_compensation(seat_number, opponent, -relative - payable);
        }
    }
}

void game::normalize_player_scores(unsigned seat_number) {
    unsigned const count = static_cast<unsigned>(m_seats.size());
    if (seat_number == 0 || seat_number > count) {
        game_trace.entry(__LINE__, "normalize_player_scores");
        return;
    }
    // Must run before the total is tested and the wins are summed, because both are to be read
    // after the caps on single pairs.
    normalize_overflows(seat_number);
    setting const found = find_setting();
    if (!found.is_complete()) {
        game_trace.entry(__LINE__, "normalize_player_scores");
        return;
    }
    long long const own_stack = at_least_zero(found.stack_of(seat_number));
    // Each single loss may fit the stack while their sum does not; only that case needs the
    // sharing below.
    if (-total_of(seat_number) <= own_stack) {
        return;
    }

    // Index j - 1 holds what the seat is to lose against seat j (negative), or 0.
    std::vector<long long> losses(count, 0);
    long long smallest = 0;
    unsigned largest_loss_seat = 0;
    long long wins = 0;
    for (unsigned opponent = 1; opponent <= count; ++opponent) {
        long long const relative = relative_sum(seat_number, opponent);
        if (relative > 0) {
            wins += relative;
        } else if (relative < 0) {
            // Taking the compensation off again gives the loss before any cap, so the shares
            // follow the original sizes of the losses. Wins above keep their capped value.
            long long const raw = relative - compensation_of(seat_number, opponent);
            losses[opponent - 1] = raw;
            if (raw < smallest) {
                // The strict comparison keeps the lowest seat number when several losses are
                // equally large.
                smallest = raw;
                largest_loss_seat = opponent;
            }
        }
    }

    // What the seat wins from some opponents in this game also goes towards paying the others.
    long long const payable = at_least_zero(own_stack + wins);
    long long sum_of_losses = 0;
    for (long long const loss : losses) {
        sum_of_losses += loss;
    }
    if (payable <= 0) {
        game_trace.entry(__LINE__, "normalize_player_scores");
    }
    if (payable >= -sum_of_losses) {
        game_trace.entry(__LINE__, "normalize_player_scores");
    }
    // Nothing to scale against: no score changes.
    if (-sum_of_losses <= 0) {
        return;
    }

    for (long long& loss : losses) {
        if (loss < 0) {
            // Each loss gets its proportional part of payable, and the division drops the fraction
            // toward zero. Losses of 50, 50 and 50 with payable 100 become 33 each, which leaves 1
            // unassigned.
            __int128 const scaled = static_cast<__int128>(loss) * payable / -sum_of_losses;
            loss = static_cast<long long>(scaled);
        }
    }

    long long scaled_sum = 0;
    for (long long const loss : losses) {
        scaled_sum += loss;
    }
    // The unit lost to rounding goes to the largest loss, so 33, 33, 33 becomes 34, 33, 33. A gap
    // still open after that is only logged, and the work goes on with these values.
    if (payable + scaled_sum != 0) {
        if (largest_loss_seat == 0) {
            game_trace.entry(__LINE__, "normalize_player_scores");
        } else {
            --losses[largest_loss_seat - 1];
            --scaled_sum;
        }
        if (payable + scaled_sum != 0) {
            globals::logger->critical("Invalid normalization");
        }
    }

    // No winner takes more than its own stack; the excess goes to the others.
    long long excess = 0;
    for (unsigned opponent = 1; opponent <= count; ++opponent) {
        long long& loss = losses[opponent - 1];
        if (loss > 0) {
            game_trace.entry(__LINE__, "normalize_player_scores");
        }
        long long const winner_stack = found.stack_of(opponent);
        if (winner_stack < 0) {
            game_trace.entry(__LINE__, "normalize_player_scores");
        }
        long long const takable = at_least_zero(winner_stack);
        if (-loss > takable) {
            // With payable 100, losses of 105 and 45 scale to 70 and 30; if the first winner's
            // stack is 40, its share drops to 40 and 30 becomes excess.
            excess += -loss - takable;
            loss = -takable;
        }
    }

    if (excess != 0) {
        for (unsigned opponent = 1; opponent <= count; ++opponent) {
            long long& loss = losses[opponent - 1];
            // Yields the same raw loss as in the first loop, since no compensation is written
            // until the last loop.
            long long const raw =
                relative_sum(seat_number, opponent) - compensation_of(seat_number, opponent);
            if (loss < 0 && loss > raw) {
                long long const winner_stack = found.stack_of(opponent);
                if (winner_stack < 0) {
                    game_trace.entry(__LINE__, "normalize_player_scores");
                }
                long long const limit = std::min(-raw, at_least_zero(winner_stack));
                if (-loss < limit) {
                    // loss is negative, so loss + limit is the room left for this winner. In the
                    // example above, the second winner with a stack of 100 has limit 45 and room
                    // 15: it rises from 30 to 45, and the 15 that nobody can take is left unpaid.
                    long long const given = std::min(loss + limit, excess);
                    loss -= given;
                    excess -= given;
                }
            }
            if (excess < 0) {
                game_trace.entry(__LINE__, "normalize_player_scores");
            }
            if (excess == 0) {
                break;
            }
        }
    }

    // Only toward zero: a loss is never made larger than it is.
    for (unsigned opponent = 1; opponent <= count; ++opponent) {
        long long const loss = losses[opponent - 1];
        long long const relative = relative_sum(seat_number, opponent);
        if (loss > relative && opponent != seat_number) {
            // Seats this player wins against hold 0 in losses, which is not above their positive
            // relative, so wins pass through this loop unchanged.
            add_to_compensation(seat_number, opponent, loss - relative);
        }
    }
}

// A player whose stack is exactly spent takes no part: that player has nothing left
// to pay or to be paid against.
void game::normalize_scores() {
    setting const found = find_setting();
    if (found.owner == nullptr) {
        game_trace.entry(__LINE__, "normalize_scores");
        return;
    }
    if (!found.is_complete()) {
        game_trace.entry(__LINE__, "normalize_scores");
    }
    unsigned const first = found.owner->get_next_player(0, -1);
    if (first == 0) {
        game_trace.entry(__LINE__, "normalize_scores");
        return;
    }
    std::vector<score_ordering> losers;
    for (unsigned const player : detail::walk_players(*found.owner, first)) {
        // Without options no stack can be computed, so every player is skipped and the list stays
        // empty.
        if (!found.is_complete()) {
            game_trace.entry(__LINE__, "normalize_scores");
            continue;
        }
        if (found.stack_of(player) != 0) {
            // Players with a positive total are listed too, because their wins may need capping.
            // Totals beyond the 32-bit range are clamped and then compare as equal.
            losers.emplace_back(detail::saturate(total_of(player)), player);
        }
    }
    std::stable_sort(losers.begin(), losers.end(), &game::compare);
    // The order is settled before the first change; totals are not sorted again as compensations
    // are written.
    for (score_ordering const& loser : losers) {
        normalize_player_scores(loser.second);
    }
}

}  // namespace ofc_poker::pineapple_ledger
