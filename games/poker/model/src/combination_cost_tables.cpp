// How a combination cost storage lays out and fills its tables.

#include <holdem_ledger/combination_cost_storage.h>

#include <algorithm>
#include <bitset>
#include <initializer_list>
#include <tuple>
#include <vector>

#include <globals/exception.h>

#include "hand_words.h"

namespace poker::holdem_ledger {

using detail::rank_bit;
using detail::rank_weight;

namespace {

// Calls `each` with every set of `size` ranks from `lowest_rank` to ace that holds none of
// the `excluded` ranks, in ascending order of the set.
template <typename Each>
void for_each_rank_set(card_values::rank_type lowest_rank, std::size_t size, std::uint32_t excluded,
                       Each each) {
    std::uint32_t const below_lowest = rank_bit(lowest_rank) - 1;
    for (std::uint32_t rank_set = 0; rank_set < rank_bit(card_values::ace + 1); ++rank_set) {
        if ((rank_set & (excluded | below_lowest)) == 0 &&
            std::bitset<13>(rank_set).count() == size) {
            each(rank_set);
        }
    }
}

// The straights from the ace-low one up to ten-to-ace, as rank sets.
std::vector<std::uint32_t> straight_rank_sets(card_values::rank_type lowest_rank) {
    std::vector<std::uint32_t> sets = {rank_bit(card_values::ace) | rank_bit(lowest_rank) * 0xF};
    for (int low = lowest_rank; low <= card_values::ten; ++low) {
        sets.push_back(rank_bit(low) * 0x1F);
    }
    return sets;
}

// Which slots of a table are taken, one bit per slot, so that a search tests 64 starts at
// once.
class slot_bitmap {
public:
    explicit slot_bitmap(std::size_t capacity)
        : m_capacity(capacity), m_words(capacity / 64 + window_padding, 0) {}

    // The lowest start, from `from` on, at which start + d is free for every distance d
    // (ascending, each below 128); the capacity when there is none.
    std::size_t lowest_fit(std::size_t from, std::vector<std::uint32_t> const& distances) const {
        for (std::size_t start = from; start < m_capacity; start += 64) {
            std::uint64_t blocked = 0;
            for (std::uint32_t distance : distances) {
                blocked |= window(start + distance);
            }
            if (blocked != ~std::uint64_t{0}) {
                std::size_t const fit = start + static_cast<std::size_t>(__builtin_ctzll(~blocked));
                return fit + distances.back() < m_capacity ? fit : m_capacity;
            }
        }
        return m_capacity;
    }

    void take(std::size_t slot) {
        m_words[slot / 64] |= std::uint64_t{1} << (slot % 64);
        while (m_first_free < m_capacity && (window(m_first_free) & 1) != 0) {
            ++m_first_free;
        }
    }

    std::size_t first_free() const { return m_first_free; }

private:
    // A window starts below the capacity and reaches at most 127 + 63 slots past it.
    static constexpr std::size_t window_padding = 4;

    // The 64 slots from `slot` on, bit 0 first.
    std::uint64_t window(std::size_t slot) const {
        std::size_t const word = slot / 64;
        std::size_t const shift = slot % 64;
        std::uint64_t const high = shift == 0 ? 0 : m_words[word + 1] << (64 - shift);
        return (m_words[word] >> shift) | high;
    }

    std::size_t m_capacity;
    std::vector<std::uint64_t> m_words;
    std::size_t m_first_free = 0;
};

}  // namespace

// Hands the costs of one category out in the order its hands are added, from the
// category's starting cost up, and counts them.
class combination_cost_storage::category_writer {
public:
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
        hand_words hand;
        hand.ranks = rank_set;
        for (int rank = 0; rank <= card_values::ace; ++rank) {
            hand.weight += (rank_set & rank_bit(rank)) != 0 ? rank_weight(rank) : 0;
        }
        for (int rank : extra_ranks) {
            hand.weight += rank_weight(rank);
        }
        cost_type const cost = static_cast<cost_type>(m_next_cost++);
        if (m_is_suited) {
            m_storage.m_flush_costs[rank_set] = cost;
        } else {
            m_storage.m_non_flush_costs[m_storage.non_flush_slot(hand)] = cost;
        }
        m_storage.m_types_by_cost[cost] = static_cast<std::uint8_t>(m_type);
        ++m_storage.m_counts[m_type];
    }

private:
    combination_cost_storage& m_storage;
    combination::type m_type;
    bool m_is_suited;
    std::int32_t m_next_cost;
};

// Places every rank set's non-flush hands into the shared table: the sets with the most
// hands first, each at the lowest start where all its hands find free slots.
void combination_cost_storage::lay_out_non_flush_hands(card_values::rank_type lowest_rank) {
    struct hand {
        std::uint32_t rank_set;
        std::uint32_t weight;
    };
    std::vector<hand> hands;
    std::array<std::uint8_t, rank_set_count> hands_per_set{};
    int const ace = card_values::ace;
    for (int r1 = lowest_rank; r1 <= ace; ++r1) {
        for (int r2 = r1; r2 <= ace; ++r2) {
            for (int r3 = r2; r3 <= ace; ++r3) {
                for (int r4 = r3; r4 <= ace; ++r4) {
                    // Five cards of one rank do not exist.
                    for (int r5 = std::max(r4, r1 + 1); r5 <= ace; ++r5) {
                        std::uint32_t const rank_set = rank_bit(r1) | rank_bit(r2) | rank_bit(r3) |
                                                       rank_bit(r4) | rank_bit(r5);
                        hands.push_back({rank_set, rank_weight(r1) + rank_weight(r2) +
                                                       rank_weight(r3) + rank_weight(r4) +
                                                       rank_weight(r5)});
                        ++hands_per_set[rank_set];
                    }
                }
            }
        }
    }
    std::sort(hands.begin(), hands.end(), [&](hand const& a, hand const& b) {
        return std::make_tuple(-hands_per_set[a.rank_set], a.rank_set, a.weight) <
               std::make_tuple(-hands_per_set[b.rank_set], b.rank_set, b.weight);
    });

    slot_bitmap slots(non_flush_capacity);
    std::vector<std::uint32_t> distances;
    for (auto group = hands.begin(); group != hands.end();) {
        auto const group_end = std::find_if(
            group, hands.end(), [&](hand const& h) { return h.rank_set != group->rank_set; });
        // Weights ascend within a group: the lightest hand goes to the start.
        distances.clear();
        for (auto h = group; h != group_end; ++h) {
            distances.push_back(h->weight - group->weight);
        }
        std::size_t const start = slots.lowest_fit(slots.first_free(), distances);
        if (start == non_flush_capacity) {
            throw globals::exception("The non-flush hand table is full");
        }
        for (std::uint32_t distance : distances) {
            slots.take(start + distance);
        }
        // Kept modulo 2^16: the look-up adds the weight and wraps back into the table.
        m_rank_set_offsets[group->rank_set] = static_cast<std::uint16_t>(start - group->weight);
        group = group_end;
    }
}

void combination_cost_storage::build() {
    using builder = void (combination_cost_storage::*)(card_values::rank_type);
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
    for (combination::type type : m_rules.ranking) {
        (this->*builders[type])(m_rules.lowest_rank);
    }
}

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
        for_each_rank_set(lowest_rank, 3, rank_bit(pair), [&](std::uint32_t kickers) {
            writer.add(kickers | rank_bit(pair), {pair});
        });
    }
}

void combination_cost_storage::construct2PairCombinationCost(card_values::rank_type lowest_rank) {
    category_writer writer(*this, combination::two_pair, false);
    for (int high = lowest_rank + 1; high <= card_values::ace; ++high) {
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
    for (std::uint32_t rank_set : straight_rank_sets(lowest_rank)) {
        writer.add(rank_set);
    }
}

void combination_cost_storage::constructFlushCombinationCost(card_values::rank_type lowest_rank) {
    category_writer writer(*this, combination::flush, true);
    add_five_different_ranks(writer, lowest_rank);
}

void combination_cost_storage::constructFullHouseCombinationCost(
    card_values::rank_type lowest_rank) {
    category_writer writer(*this, combination::full_house, false);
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
        for (int kicker = lowest_rank; kicker <= card_values::ace; ++kicker) {
            if (kicker != quads) {
                writer.add(rank_bit(quads) | rank_bit(kicker), {quads, quads, quads});
            }
        }
    }
}

void combination_cost_storage::constructStraightFlushCombinationCost(
    card_values::rank_type lowest_rank) {
    category_writer writer(*this, combination::straight_flush, true);
    for (std::uint32_t rank_set : straight_rank_sets(lowest_rank)) {
        writer.add(rank_set);
    }
}

}  // namespace poker::holdem_ledger
