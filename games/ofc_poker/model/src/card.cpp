/*
 * Fills a card from suit and rank without checking ranges.
 */
#include <pineapple_ledger/card.h>

namespace ofc_poker::pineapple_ledger {

card::card(suit_type suit, rank_type rank) {
    this->suit = suit;
    this->rank = rank;
}

}  // namespace ofc_poker::pineapple_ledger
