// The card words and rank pattern indices of the ranking tables, and what follows from the
// five-card costs: the flushes of more than five ranks, the best of seven cards and omaha.

#include <algorithm>
#include <bitset>
#include <vector>

#include <globals/exception.h>

#include "ranking_lookups.h"
#include "ranking_tables_build.h"

namespace poker::holdem_ledger::detail {

namespace {

constexpr int max_cards = 7;
constexpr int max_of_a_rank = 4;
constexpr int rank_count = card_values::ace + 1;

// What each card of a rank adds to its part's key, by the rank's place in its part: the
// smallest numbers, found by a greedy search, for which no two parts of at most five (seven)
// cards with at most four of a rank add up alike. With seven ranks at most the sums of seven
// cards stay in 16 bits.
using key_steps = std::array<std::uint32_t, 7>;
constexpr key_steps five_card_steps = {1, 5, 22, 94, 312, 992, 2422};
constexpr key_steps seven_card_steps = {1, 5, 24, 112, 521, 2247, 9244};

using key_member = card_words::by_code card_words::*;

// Per rank, what each of its cards adds to a pattern's keys.
using rank_keys = std::array<std::uint64_t, rank_count>;

// Calls each(counts, total, keys) for every way to hold at most four cards of each rank from
// `rank` to `last`, given `total` cards with `keys` before and at most `max_total` in all.
template <typename Each>
void fill_counts(rank_counts& counts, rank_keys const& keys_of_rank, int rank, int last, int total,
                 std::uint64_t keys, int max_total, Each& each) {
    if (rank > last) {
        each(counts, total, keys);
        return;
    }
    for (int count = 0; count <= max_of_a_rank && total + count <= max_total; ++count) {
        counts[rank] = count;
        fill_counts(counts, keys_of_rank, rank + 1, last, total + count,
                    keys + static_cast<std::uint64_t>(count) * keys_of_rank[rank], max_total, each);
    }
    counts[rank] = 0;
}

// Every rank pattern of the ranks `first` to `last` with at most `max_total` cards, with its
// keys by `keys_of_rank`.
template <typename Each>
void for_each_pattern(int first, int last, int max_total, rank_keys const& keys_of_rank,
                      Each each) {
    rank_counts counts{};
    fill_counts(counts, keys_of_rank, first, last, 0, 0, max_total, each);
}

// The part keys of one card of each rank, as the card words give them.
rank_keys part_keys_by_rank(ranking_tables const& tables, key_member key) {
    rank_keys keys{};
    for (int rank = 0; rank < rank_count; ++rank) {
        keys[rank] = (tables.cards.*key)[static_cast<std::size_t>(rank * 4)] & 0xFFFFFFFF;
    }
    return keys;
}

// The two part keys of a pattern.
std::uint64_t part_keys_of(ranking_tables const& tables, key_member key,
                           rank_counts const& counts) {
    rank_keys const keys_of_rank = part_keys_by_rank(tables, key);
    std::uint64_t keys = 0;
    for (int rank = 0; rank < rank_count; ++rank) {
        keys += static_cast<std::uint64_t>(counts[rank]) * keys_of_rank[rank];
    }
    return keys;
}

std::size_t index_by_keys(pattern_costs const& patterns, std::uint64_t keys) {
    return std::size_t{patterns.upper_index[(keys >> upper_key_shift) & key_field]} +
           patterns.lower_index[keys & key_field];
}

// The lower ranks are the deck's first half, the upper ones the rest.
int upper_first_rank(int lowest_rank) {
    return lowest_rank + (rank_count - lowest_rank + 1) / 2;
}

std::uint64_t part_key(key_steps const& steps, int rank, int lowest_rank) {
    int const upper_first = upper_first_rank(lowest_rank);
    return rank < upper_first ? steps[static_cast<std::size_t>(rank - lowest_rank)]
                              : std::uint64_t{steps[static_cast<std::size_t>(rank - upper_first)]}
                                    << upper_key_shift;
}

void lay_out_card_words(card_words& cards, int lowest_rank) {
    cards.suit_ranks.fill(not_in_deck);
    for (int rank = lowest_rank; rank < rank_count; ++rank) {
        for (int suit = 0; suit < 4; ++suit) {
            std::size_t const code = static_cast<std::size_t>(rank * 4 + suit);
            std::uint64_t const suit_count = std::uint64_t{1} << (suit_counts_shift + 4 * suit);
            cards.five_card_keys[code] = part_key(five_card_steps, rank, lowest_rank) | suit_count |
                                         std::uint64_t{1} << (rank_bits_shift + rank);
            cards.seven_card_keys[code] =
                part_key(seven_card_steps, rank, lowest_rank) | suit_count;
            cards.suit_ranks[code] = std::uint64_t{1} << (16 * suit + rank);
        }
    }
}

// Numbers each part of the ranks `first` to `last` of at most `cards` cards among the parts
// of as many cards, into a table by the part's key; `parts_of` counts the parts of each
// number of cards.
std::vector<std::uint16_t> number_parts(ranking_tables const& tables, key_member key, int first,
                                        int last, int cards, unsigned key_shift,
                                        std::array<std::uint16_t, max_cards + 1>& parts_of) {
    std::vector<std::uint16_t> numbers;
    std::vector<bool> is_taken;
    for_each_pattern(first, last, cards, part_keys_by_rank(tables, key),
                     [&](rank_counts const&, int total, std::uint64_t keys) {
                         std::size_t const key_of_part = (keys >> key_shift) & key_field;
                         if (key_of_part >= numbers.size()) {
                             numbers.resize(key_of_part + 1, 0);
                             is_taken.resize(key_of_part + 1, false);
                         }
                         if (is_taken[key_of_part]) {
                             throw globals::exception("Two rank patterns share a key");
                         }
                         is_taken[key_of_part] = true;
                         numbers[key_of_part] = parts_of[static_cast<std::size_t>(total)]++;
                     });
    return numbers;
}

// The patterns of `cards` cards, ordered by their upper part's number of cards, then its
// number, then the lower part's number: the upper part's entry is where its run begins.
void lay_out_patterns(ranking_tables const& tables, key_member key, int lowest_rank, int cards,
                      pattern_costs& patterns) {
    int const upper_first = upper_first_rank(lowest_rank);
    std::array<std::uint16_t, max_cards + 1> lower_parts_of{};
    std::array<std::uint16_t, max_cards + 1> upper_parts_of{};
    patterns.lower_index =
        number_parts(tables, key, lowest_rank, upper_first - 1, cards, 0, lower_parts_of);
    std::vector<std::uint16_t> const upper_numbers = number_parts(
        tables, key, upper_first, card_values::ace, cards, upper_key_shift, upper_parts_of);

    std::array<std::size_t, max_cards + 1> run_start{};
    std::size_t pattern_count = 0;
    for (int upper_cards = 0; upper_cards <= cards; ++upper_cards) {
        run_start[static_cast<std::size_t>(upper_cards)] = pattern_count;
        pattern_count += std::size_t{upper_parts_of[static_cast<std::size_t>(upper_cards)]} *
                         lower_parts_of[static_cast<std::size_t>(cards - upper_cards)];
    }
    patterns.upper_index.assign(upper_numbers.size(), 0);
    for_each_pattern(upper_first, card_values::ace, cards, part_keys_by_rank(tables, key),
                     [&](rank_counts const&, int total, std::uint64_t keys) {
                         std::size_t const upper_key = (keys >> upper_key_shift) & key_field;
                         patterns.upper_index[upper_key] = static_cast<std::uint16_t>(
                             run_start[static_cast<std::size_t>(total)] +
                             std::size_t{upper_numbers[upper_key]} *
                                 lower_parts_of[static_cast<std::size_t>(cards - total)]);
                     });
    patterns.costs.assign(pattern_count, 0);
}

}  // namespace

void lay_out_rank_patterns(ranking_tables& tables, card_values::rank_type lowest_rank) {
    lay_out_card_words(tables.cards, lowest_rank);
    lay_out_patterns(tables, &card_words::five_card_keys, lowest_rank, 5, tables.five_cards);
    lay_out_patterns(tables, &card_words::seven_card_keys, lowest_rank, max_cards,
                     tables.seven_cards);
}

std::size_t five_card_pattern_index(ranking_tables const& tables, rank_counts const& counts) {
    return index_by_keys(tables.five_cards,
                         part_keys_of(tables, &card_words::five_card_keys, counts));
}

namespace {

// A suit's best flush among six or seven ranks is the best among its five-rank subsets; the
// subsets are smaller numbers, so ascending order meets them first.
void add_flushes_of_more_than_five_ranks(ranking_tables& tables) {
    for (std::uint32_t rank_set = 0; rank_set < tables.flush_costs.size(); ++rank_set) {
        if (std::bitset<13>(rank_set).count() <= 5) {
            continue;
        }
        cost_type best = 0;
        for (std::uint32_t rest = rank_set; rest != 0; rest &= rest - 1) {
            best = std::max(best, tables.flush_costs[rank_set & ~(rest & (0u - rest))]);
        }
        tables.flush_costs[rank_set] = best;
    }
}

// The best of seven cards' ranks is the best of the five left after taking away any two.
void add_seven_card_costs(ranking_tables& tables, int lowest_rank) {
    // Both kinds of keys at once: the seven-card keys above the five-card ones.
    rank_keys const five_keys_of_rank = part_keys_by_rank(tables, &card_words::five_card_keys);
    rank_keys both_keys_of_rank = part_keys_by_rank(tables, &card_words::seven_card_keys);
    for (int rank = 0; rank < rank_count; ++rank) {
        both_keys_of_rank[rank] = both_keys_of_rank[rank] << 32 | five_keys_of_rank[rank];
    }
    for_each_pattern(
        lowest_rank, card_values::ace, max_cards, both_keys_of_rank,
        [&](rank_counts const& seven, int total, std::uint64_t both_keys) {
            if (total != max_cards) {
                return;
            }
            std::uint64_t const five_keys = both_keys & 0xFFFFFFFF;
            cost_type best = 0;
            for (int first = lowest_rank; first < rank_count; ++first) {
                if (seven[first] == 0) {
                    continue;
                }
                for (int second = first; second < rank_count; ++second) {
                    if (seven[second] > (first == second ? 1 : 0)) {
                        std::uint64_t const keys =
                            five_keys - five_keys_of_rank[first] - five_keys_of_rank[second];
                        best = std::max(
                            best, tables.five_cards.costs[index_by_keys(tables.five_cards, keys)]);
                    }
                }
            }
            tables.seven_cards.costs[index_by_keys(tables.seven_cards, both_keys >> 32)] = best;
        });
}

// The patterns of `cards` cards, each once, in the order of their ranks; and the entries that
// read them by ranks in any order get `entry(n)` for the n-th.
template <typename Entry>
std::vector<rank_counts> number_small_patterns(int lowest_rank, int cards, Entry entry) {
    std::vector<rank_counts> patterns;
    for_each_pattern(lowest_rank, card_values::ace, cards, rank_keys{},
                     [&](rank_counts const& counts, int total, std::uint64_t) {
                         if (total == cards) {
                             patterns.push_back(counts);
                         }
                     });
    for (std::size_t n = 0; n < patterns.size(); ++n) {
        std::vector<int> ranks;
        for (int rank = 0; rank < rank_count; ++rank) {
            ranks.insert(ranks.end(), static_cast<std::size_t>(patterns[n][rank]), rank);
        }
        do {
            std::size_t place = 0;
            for (int rank : ranks) {
                place = place * rank_count + static_cast<std::size_t>(rank);
            }
            entry(place, n);
        } while (std::next_permutation(ranks.begin(), ranks.end()));
    }
    return patterns;
}

void add_omaha_costs(ranking_tables& tables, int lowest_rank) {
    std::vector<rank_counts> const pairs =
        number_small_patterns(lowest_rank, 2, [&](std::size_t place, std::size_t n) {
            tables.pair_columns[place] = static_cast<std::uint8_t>(n);
        });
    std::vector<rank_counts> const triples =
        number_small_patterns(lowest_rank, 3, [&](std::size_t place, std::size_t n) {
            tables.triple_rows[place] = static_cast<std::uint16_t>(n * pairs.size());
        });
    tables.pair_and_triple_costs.assign(triples.size() * pairs.size(), 0);
    for (std::size_t t = 0; t < triples.size(); ++t) {
        for (std::size_t p = 0; p < pairs.size(); ++p) {
            rank_counts five{};
            bool is_possible = true;
            for (int rank = 0; rank < rank_count; ++rank) {
                five[rank] = triples[t][rank] + pairs[p][rank];
                is_possible = is_possible && five[rank] <= max_of_a_rank;
            }
            if (is_possible) {
                tables.pair_and_triple_costs[t * pairs.size() + p] =
                    tables.five_cards.costs[five_card_pattern_index(tables, five)];
            }
        }
    }
}

}  // namespace

void derive_from_five_card_costs(ranking_tables& tables, card_values::rank_type lowest_rank) {
    add_flushes_of_more_than_five_ranks(tables);
    add_seven_card_costs(tables, lowest_rank);
    add_omaha_costs(tables, lowest_rank);
}

}  // namespace poker::holdem_ledger::detail
