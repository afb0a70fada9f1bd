// How a combination cost storage lays out and fills its tables.

#include <holdem_ledger/combination_cost_storage.h>

#include <algorithm>
#include <bitset>
#include <initializer_list>
#include <vector>

#include "ranking_tables_build.h"

namespace poker::holdem_ledger {

namespace {

// Bit `rank` itself, one lower than in the layout of is_straight; sets of the two layouts must not
// be mixed.
constexpr std::uint32_t rank_bit(int rank) {
    return 1u << rank;
}

constexpr int rank_count = card_values::ace + 1;

// Calls `each` with every set of `size` ranks from `lowest_rank` to ace that holds none of
// the `excluded` ranks, in ascending order of the set.
template <typename Each>
void for_each_rank_set(card_values::rank_type lowest_rank, std::size_t size, std::uint32_t excluded,
                       Each each) {
    std::uint32_t const below_lowest = rank_bit(lowest_rank) - 1;
    // A larger number means a higher top rank, then a higher second rank and so on, which is just
    // how kickers compare. Counting upwards therefore yields the sets from weakest to strongest.
    for (std::uint32_t rank_set = 0; rank_set < rank_bit(rank_count); ++rank_set) {
        if ((rank_set & (excluded | below_lowest)) == 0 &&
            std::bitset<rank_count>(rank_set).count() == size) {
            each(rank_set);
        }
    }
}

// The straights from the ace-low one up to ten-to-ace, as rank sets.
std::vector<std::uint32_t> straight_rank_sets(card_values::rank_type lowest_rank) {
    // Put first explicitly: its ace bit makes it a large number, yet it is the weakest straight.
    std::vector<std::uint32_t> sets = {rank_bit(card_values::ace) | rank_bit(lowest_rank) * 0xF};
    // Ends at ten, since 0x1F from there reaches the ace. The full deck gets nine sets here, ten
    // with the ace-low one.
    for (int low = lowest_rank; low <= card_values::ten; ++low) {
        sets.push_back(rank_bit(low) * 0x1F);
    }
    return sets;
}

}  // namespace

// Hands the costs of one category out in the order its hands are added, from the
// category's starting cost up, and counts them.
class combination_cost_storage::category_writer {
public:
    // A writer may be created only when the categories ranked below its own are filled, as their
    // counts fix its first cost.
    category_writer(combination_cost_storage& storage, combination::type type, bool is_suited)
        : m_storage(storage),
          m_type(type),
          m_is_suited(is_suited),
          // Called while the storage is still being built: the deck's rules, not a virtual
          // call, decide.
          m_next_cost(storage.combination_cost_storage::get_combination_starting_cost(type)) {
        m_storage.m_counts[m_type] = 0;
    }

    // The hand of one card of every rank in `rank_set` and one more card of each extra rank;
    // suited when the category is.
    void add(std::uint32_t rank_set, std::initializer_list<int> extra_ranks = {}) {
        cost_type const cost = static_cast<cost_type>(m_next_cost++);
        detail::ranking_tables& tables = m_storage.m_tables;
        // Five suited cards have five different ranks, so the rank set itself can be the index;
        // other hands need the number of cards of each rank.
        if (m_is_suited) {
            tables.flush_costs[rank_set] = cost;
        } else {
            detail::rank_counts counts{};
            for (int rank = 0; rank < rank_count; ++rank) {
                counts[rank] = (rank_set & rank_bit(rank)) != 0 ? 1 : 0;
            }
            // Repeated ranks come on top of the one card from the set: a full house with the
            // extras {trips, trips, pair} counts 1 + 2 and 1 + 1, five cards. Callers must make
            // the total five.
            for (int rank : extra_ranks) {
                ++counts[rank];
            }
            tables.five_cards.costs[detail::five_card_pattern_index(tables, counts)] = cost;
        }
        tables.types_by_cost[cost] = static_cast<std::uint8_t>(m_type);
        ++m_storage.m_counts[m_type];
    }

private:
    combination_cost_storage& m_storage;
    combination::type m_type;
    bool m_is_suited;
    std::int32_t m_next_cost;
};

void combination_cost_storage::build() {
    using builder = void (combination_cost_storage::*)(card_values::rank_type);
    // Indexed by type, so the order must match the values of combination::type, whatever the
    // deck's order of strength.
    constexpr std::array<builder, 9> builders = {
        &combination_cost_storage::constructHighCardCombinationCost,
        &combination_cost_storage::constructPairCombinationCost,
        &combination_cost_storage::construct2PairCombinationCost,
        &combination_cost_storage::constructTripsCombinationCost,
        &combination_cost_storage::constructStraightCombinationCost,
        &combination_cost_storage::constructFlushCombinationCost,
        &combination_cost_storage::constructFullHouseCombinationCost,
        &combination_cost_storage::constructQuadsCombinationCost,
        &combination_cost_storage::constructStraightFlushCombinationCost};
    // Runs from the weakest category to the strongest, because a writer starts where the counts of
    // the earlier ones end.
    for (combination::type type : m_rules.ranking) {
        (this->*builders[type])(m_rules.lowest_rank);
    }
}

// Unpacks the ranks for is_straight, so that the ace-low rule comes from one place. The set must
// hold five ranks; missing ones would be passed on as rank 0.
bool combination_cost_storage::is_straight_set(std::uint32_t rank_set) const {
    std::array<std::int32_t, 5> ranks{};
    std::size_t found = 0;
    for (int rank = 0; rank <= card_values::ace && found < ranks.size(); ++rank) {
        if ((rank_set & rank_bit(rank)) != 0) {
            ranks[found++] = rank;
        }
    }
    return is_straight(ranks[0], ranks[1], ranks[2], ranks[3], ranks[4]);
}

// Every set of five different ranks that is no straight, in ascending order of its rank set.
void combination_cost_storage::add_five_different_ranks(category_writer& writer,
                                                        card_values::rank_type lowest_rank) const {
    // High cards and flushes share this list. In the full deck 1287 sets less 10 straights leave
    // 1277 costs for either category.
    for_each_rank_set(lowest_rank, 5, 0, [&](std::uint32_t rank_set) {
        if (!is_straight_set(rank_set)) {
            writer.add(rank_set);
        }
    });
}

void combination_cost_storage::constructHighCardCombinationCost(
    card_values::rank_type lowest_rank) {
    category_writer writer(*this, combination::high_card, false);
    add_five_different_ranks(writer, lowest_rank);
}

void combination_cost_storage::constructPairCombinationCost(card_values::rank_type lowest_rank) {
    category_writer writer(*this, combination::pair, false);
    for (int pair = lowest_rank; pair <= card_values::ace; ++pair) {
        // The pair's rank is excluded from the kickers, or the hand would become trips. The full
        // deck has 13 * 220 = 2860 costs here, ordered by the pair first and the kickers second.
        for_each_rank_set(lowest_rank, 3, rank_bit(pair), [&](std::uint32_t kickers) {
            writer.add(kickers | rank_bit(pair), {pair});
        });
    }
}

void combination_cost_storage::construct2PairCombinationCost(card_values::rank_type lowest_rank) {
    category_writer writer(*this, combination::two_pair, false);
    for (int high = lowest_rank + 1; high <= card_values::ace; ++high) {
        // Keeping low under high lists each combination of two pairs once: 78 of them times 11
        // kickers make 858 costs in the full deck.
        for (int low = lowest_rank; low < high; ++low) {
            for (int kicker = lowest_rank; kicker <= card_values::ace; ++kicker) {
                if (kicker != high && kicker != low) {
                    writer.add(rank_bit(high) | rank_bit(low) | rank_bit(kicker), {high, low});
                }
            }
        }
    }
}

void combination_cost_storage::constructTripsCombinationCost(card_values::rank_type lowest_rank) {
    category_writer writer(*this, combination::trips, false);
    for (int trips = lowest_rank; trips <= card_values::ace; ++trips) {
        for_each_rank_set(lowest_rank, 2, rank_bit(trips), [&](std::uint32_t kickers) {
            writer.add(kickers | rank_bit(trips), {trips, trips});
        });
    }
}

void combination_cost_storage::constructStraightCombinationCost(
    card_values::rank_type lowest_rank) {
    category_writer writer(*this, combination::straight, false);
    // Takes the order of the list as the order of strength, so the ace-low straight gets the
    // category's lowest cost.
    for (std::uint32_t rank_set : straight_rank_sets(lowest_rank)) {
        writer.add(rank_set);
    }
}

void combination_cost_storage::constructFlushCombinationCost(card_values::rank_type lowest_rank) {
    // Suited, so the costs go to flush_costs. Straight flushes share that table without a clash,
    // as their rank sets are left out here.
    category_writer writer(*this, combination::flush, true);
    add_five_different_ranks(writer, lowest_rank);
}

void combination_cost_storage::constructFullHouseCombinationCost(
    card_values::rank_type lowest_rank) {
    category_writer writer(*this, combination::full_house, false);
    // The trips decide before the pair does, hence the outer loop: 13 * 12 = 156 costs in the full
    // deck.
    for (int trips = lowest_rank; trips <= card_values::ace; ++trips) {
        for (int pair = lowest_rank; pair <= card_values::ace; ++pair) {
            if (pair != trips) {
                writer.add(rank_bit(trips) | rank_bit(pair), {trips, trips, pair});
            }
        }
    }
}

void combination_cost_storage::constructQuadsCombinationCost(card_values::rank_type lowest_rank) {
    category_writer writer(*this, combination::quads, false);
    for (int quads = lowest_rank; quads <= card_values::ace; ++quads) {
        // Three extra cards join the one from the rank set to make four. The kicker varies
        // fastest, so it only separates equal quads.
        for (int kicker = lowest_rank; kicker <= card_values::ace; ++kicker) {
            if (kicker != quads) {
                writer.add(rank_bit(quads) | rank_bit(kicker), {quads, quads, quads});
            }
        }
    }
}

void combination_cost_storage::constructStraightFlushCombinationCost(
    card_values::rank_type lowest_rank) {
    // Ranked last in the full deck, where its ten costs run from 7453 to 7462.
    category_writer writer(*this, combination::straight_flush, true);
    for (std::uint32_t rank_set : straight_rank_sets(lowest_rank)) {
        writer.add(rank_set);
    }
}

}  // namespace poker::holdem_ledger
