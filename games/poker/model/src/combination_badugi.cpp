#include <holdem_ledger/combination_badugi.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

#include <holdem_ledger/card_code.h>

#include "source_traces.h"

namespace poker::holdem_ledger {

namespace {

constexpr std::size_t badugi_card_count = 4;
constexpr combination::cost_type nothing_chosen = 0xFFFF;

// Whether two of `count` cards, the i-th given by card_at(i), share a rank or a suit.
template <typename CardAt>
bool shares_rank_or_suit(std::size_t count, CardAt card_at) {
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t j = i + 1; j < count; ++j) {
            card const& first = card_at(i);
            card const& second = card_at(j);
            if (first.rank == second.rank || first.suit == second.suit) {
                return true;
            }
        }
    }
    return false;
}

// The rank bit of an open card: the ace below the two.
combination::cost_type rank_bit(card const& playing_card) {
    int const bit = playing_card.rank == card::ace ? 0 : playing_card.rank + 1;
    return static_cast<combination::cost_type>(1u << bit);
}

// Whether `first` ranks above `second`, the ace lowest.
bool is_higher(card const& first, card const& second) {
    auto const badugi_rank = [](card const& c) {
        return c.rank == card::ace ? static_cast<int>(card::low_ace) : static_cast<int>(c.rank);
    };
    return badugi_rank(first) > badugi_rank(second);
}

// The cards of one subset of a hand: card k when bit k of the subset number is set.
class subset_cards {
public:
    // Nothing when the subset takes a card that the hand lacks or that is not open.
    static std::optional<subset_cards> of(unsigned subset, std::vector<card> const& cards,
                                          std::array<bool, badugi_card_count> const& is_open,
                                          std::size_t count) {
        if ((subset >> count) != 0) {
            return std::nullopt;
        }
        subset_cards members;
        for (std::size_t k = 0; k < count; ++k) {
            if ((subset >> k) & 1) {
                if (!is_open[k]) {
                    return std::nullopt;
                }
                members.m_cards[members.m_size++] = &cards[k];
            }
        }
        return members;
    }

    std::size_t size() const { return m_size; }
    card const& operator()(std::size_t i) const { return *m_cards[i]; }

    // Bit 0 for an ace, bit rank + 1 for two to king.
    combination::cost_type rank_set() const {
        combination::cost_type ranks = 0;
        for (std::size_t i = 0; i < m_size; ++i) {
            ranks |= rank_bit(*m_cards[i]);
        }
        return ranks;
    }

    // Copies of the cards, highest rank first, the ace last.
    std::vector<card> highest_first() const {
        std::array<card const*, badugi_card_count> sorted = m_cards;
        std::stable_sort(sorted.begin(), sorted.begin() + m_size,
                         [](card const* a, card const* b) { return is_higher(*a, *b); });
        std::vector<card> copies;
        copies.reserve(m_size);
        for (std::size_t i = 0; i < m_size; ++i) {
            copies.push_back(*sorted[i]);
        }
        return copies;
    }

private:
    std::array<card const*, badugi_card_count> m_cards{};
    std::size_t m_size = 0;
};

bool is_badugi_type(combination::type type) {
    return type >= combination::badugi_one && type <= combination::none;
}

// The ranking position for badugi: none below every set, whatever the table says.
std::int32_t badugi_position(combination::type type, bool is_short_deck) {
    if (type >= combination::none) {
        return -1;
    }
    return combination::hand_types[type][is_short_deck ? 1 : 0];
}

}  // namespace

combination_badugi::combination_badugi() : combination(true) {}

combination_badugi::combination_badugi(std::vector<card> cards) : combination(true) {
    m_cost = nothing_chosen;
    std::size_t const count = std::min(cards.size(), badugi_card_count);
    // The same card given twice shares its rank with itself, which leaves it out; only
    // hidden cards and cards outside the deck need marking.
    std::array<bool, badugi_card_count> is_open{};
    for (std::size_t k = 0; k < count; ++k) {
        is_open[k] = make_card_code(cards[k]) != invalid_card_code;
    }
    if (std::find(is_open.begin(), is_open.begin() + count, false) != is_open.begin() + count) {
        combination_badugi_trace.entry(__LINE__, "combination_badugi");
    }

    std::optional<subset_cards> best;
    for (unsigned subset = (1u << badugi_card_count) - 1; subset >= 1; --subset) {
        auto const members = subset_cards::of(subset, cards, is_open, count);
        if (!members || shares_rank_or_suit(members->size(), *members)) {
            continue;
        }
        cost_type const value = members->rank_set();
        type const subset_type = setHandParam(static_cast<std::int32_t>(members->size()));
        // Only a larger or lower set replaces the best, so among equal sets the first stays.
        if (m_type == none || subset_type > m_type || (subset_type == m_type && value < m_cost)) {
            m_type = subset_type;
            m_cost = value;
            best = members;
        }
    }
    if (!best) {
        combination_badugi_trace.entry(__LINE__, "combination_badugi");
        return;
    }
    m_cards = best->highest_first();
}

combination::type combination_badugi::setHandParam(std::int32_t count) const {
    if (count < 1 || count > static_cast<std::int32_t>(badugi_card_count)) {
        combination_badugi_trace.entry(__LINE__, "setHandParam");
        return none;
    }
    return static_cast<type>(badugi_one + count - 1);
}

bool combination_badugi::has_badugi_conflict(card const* cards, std::int32_t count) const {
    if (count <= 1) {
        return false;
    }
    if (cards == nullptr) {
        combination_badugi_trace.entry(__LINE__, "has_badugi_conflict");
        return false;
    }
    return shares_rank_or_suit(static_cast<std::size_t>(count),
                               [cards](std::size_t i) -> card const& { return cards[i]; });
}

bool combination_badugi::operator>(combination const& other) const {
    if (!is_badugi_type(other.get_type())) {
        combination_badugi_trace.entry(__LINE__, "operator>");
    }
    if (!is_badugi_type(m_type)) {
        combination_badugi_trace.entry(__LINE__, "operator>");
    }
    std::int32_t const position = badugi_position(m_type, m_is_short_deck);
    std::int32_t const other_position = badugi_position(other.get_type(), m_is_short_deck);
    if (position != other_position) {
        return position > other_position;
    }
    return m_type != none && m_cost < other.get_cost();
}

bool combination_badugi::operator>=(combination const& other) const {
    return !(other > *this);
}

bool combination_badugi::operator<(combination const& other) const {
    return other > *this;
}

}  // namespace poker::holdem_ledger
