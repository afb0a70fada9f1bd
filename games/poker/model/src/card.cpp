/*
 * Gives a card its names, its empty state and its order, leaving text building and comparison to
 * games::kit.
 */
#include <holdem_ledger/card.h>

namespace poker::holdem_ledger {

char const* const card::rank_type_string[15] = {
    "low_ace", "two", "three", "four",  "five", "six", "seven",        "eight",
    "nine",    "ten", "jack",  "queen", "king", "ace", "max_rank_type"};

card::card(suit_type suit, rank_type rank) {
    this->suit = suit;
    this->rank = rank;
}

void card::make_default() {
    suit = max_suit_type;
    rank = max_rank_type;
    is_closed = true;
}

// Rank names begin one below two, at low_ace, so the index is rank + 1: two has rank 0 and name 1.
std::string card::text() const {
    return games::kit::card_text(
        games::kit::name_at(suit_type_string, suit),
        games::kit::name_at(rank_type_string, static_cast<long long>(rank) + 1));
}

bool card::operator<(card const& other) const {
    return games::kit::ranks_before(*this, other);
}

}  // namespace poker::holdem_ledger
