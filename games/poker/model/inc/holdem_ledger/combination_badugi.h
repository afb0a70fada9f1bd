#pragma once

#include <cstdint>
#include <vector>

#include <holdem_ledger/card.h>
#include <holdem_ledger/combination.h>

namespace poker::holdem_ledger {

// The hand of badugi: of a seat's (first) four cards, the largest set in which no two cards
// share a suit or a rank, the ace counting as the lowest card. More cards beat fewer; among
// sets of one size the lower cards win.
//
// The type is the set's size (badugi_one to badugi_four), none when nothing was chosen; the
// cost is the set's ranks, bit 0 for the ace and bit rank + 1 for two to king, so that a
// lower cost is better (65535 for none, 0 when not evaluated); the cards are the chosen ones,
// highest rank first, the ace last. Null cards and cards outside the deck take no part.
class combination_badugi : public combination {
public:
    // Type none, no cards, cost 0.
    combination_badugi();
    explicit combination_badugi(std::vector<card> cards);

    // The type of a set of that many cards: badugi_one to badugi_four, else none.
    type setHandParam(std::int32_t count) const;
    // Whether two of the first `count` cards share a rank or a suit.
    bool has_badugi_conflict(card const* cards, std::int32_t count) const;

    // A larger set ranks above a smaller one, and none below every set; at equal size the
    // lower cost ranks above.
    bool operator>(combination const& other) const override;
    bool operator>=(combination const& other) const override;
    bool operator<(combination const& other) const override;
};

}  // namespace poker::holdem_ledger
