#pragma once

#include <array>
#include <cstddef>

#include <holdem_ledger/ranking_tables.h>
#include <holdem_ledger/types.h>

// How the ranking tables of a deck with the cards from its lowest rank to ace are made:
// first the card words and the pattern indices, then the storage's builders give every
// five-card hand its cost, and from these the rest follows.
namespace poker::holdem_ledger::detail {

// How many cards of each rank, two first.
using rank_counts = std::array<int, card_values::ace + 1>;

void lay_out_rank_patterns(ranking_tables& tables, card_values::rank_type lowest_rank);

// Where the five-card costs keep the pattern of five cards.
std::size_t five_card_pattern_index(ranking_tables const& tables, rank_counts const& counts);

// From the five-card costs and the flush costs of five ranks: the flushes of six and seven
// ranks, the seven-card costs and the omaha costs.
void derive_from_five_card_costs(ranking_tables& tables, card_values::rank_type lowest_rank);

}  // namespace poker::holdem_ledger::detail
