#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include <holdem_ledger/card_code.h>
#include <holdem_ledger/combination.h>
#include <holdem_ledger/ranking_tables.h>
#include <holdem_ledger/types.h>

namespace poker::holdem_ledger {

class card;

// Gives every five-card hand of one deck its category and its cost: a 16-bit number that
// orders hands by strength. 1 is the weakest hand, a higher cost is stronger and equal costs
// tie; the costs of a category form one unbroken range above every category ranked below it.
//
// Each deck has one storage, built before its first use and only read afterwards, so any
// number of threads may read it at once without a lock. The look-ups allocate nothing and
// never throw: five codes that are not five distinct cards of the deck record a call-trace
// entry and give cost 0, which loses to every hand. A hand is a pointer to five consecutive
// card codes, in any order.
class combination_cost_storage {
public:
    using cost_type = std::uint16_t;
    using category_order = std::array<combination::type, 9>;

    // The full deck's (52 cards) and the short deck's (36 cards, six to ace) storage.
    static combination_cost_storage const* storage();
    static combination_cost_storage const* short_deck_storage();

    // The category of five cards; none, with a call-trace entry, for codes that are not
    // five distinct cards of the deck.
    virtual combination::type get_combination_type(card_code const* hand) const;
    // The first cost and the number of costs of a category, by the deck's ranking; outside
    // high_card to straight_flush they record a call-trace entry that names the deck's source
    // file and give 1 and 0.
    virtual std::int32_t get_combination_starting_cost(combination::type type) const;
    virtual std::int32_t get_combination_count(combination::type type) const;
    // The rank an ace takes when it plays below the deck's lowest rank.
    virtual card_values::rank_type get_low_ace_rank() const;

    cost_type get_combination_cost(card_code const* hand) const;
    // The same three queries for five consecutive cards: a null pointer, or a card that is
    // null or no card of the deck, gives none, 0 or false with the code form's entry.
    combination::type get_combination_type(card const* hand) const;
    cost_type get_combination_cost(card const* hand) const;
    bool is_flush(card const* hand) const;
    // Whether five ranks (low_ace to ace) form a straight, the ace playing high or low.
    bool is_straight(std::int32_t rank1, std::int32_t rank2, std::int32_t rank3, std::int32_t rank4,
                     std::int32_t rank5) const;
    bool is_flush(card_code const* hand) const;

    // The best cost among the 21 five-card hands of two hole cards and five board cards,
    // found directly from the seven cards.
    cost_type get_best_holdem_cost(std::array<card_code, 2> const& hole,
                                   std::array<card_code, 5> const& board) const;
    // The best cost among the 60 hands of exactly two of four hole cards and exactly three
    // of five board cards.
    cost_type get_best_omaha_cost(std::array<card_code, 4> const& hole,
                                  std::array<card_code, 5> const& board) const;
    // The same with five hole cards: 100 hands.
    cost_type get_best_five_card_omaha_cost(std::array<card_code, 5> const& hole,
                                            std::array<card_code, 5> const& board) const;

    // The look-up tables, for the library's own evaluators that share work between hands.
    detail::ranking_tables const& tables() const { return m_tables; }

protected:
    // What sets one deck apart from another: the rest of the storage is the same for both.
    struct deck_rules {
        card_values::rank_type lowest_rank;
        card_values::rank_type low_ace_rank;
        // The categories from the weakest up.
        category_order ranking;
        // Names the deck in its call-trace entries.
        char const* source_file;
    };

    // Builds every table for the deck's cards, from its lowest rank to ace.
    explicit combination_cost_storage(deck_rules const& rules);
    ~combination_cost_storage() = default;
    combination_cost_storage(combination_cost_storage const&) = delete;
    combination_cost_storage& operator=(combination_cost_storage const&) = delete;

    // Each builder gives the hands of its category, from the weakest up, the consecutive
    // costs from the category's starting cost.
    void constructHighCardCombinationCost(card_values::rank_type lowest_rank);
    void constructPairCombinationCost(card_values::rank_type lowest_rank);
    void construct2PairCombinationCost(card_values::rank_type lowest_rank);
    void constructTripsCombinationCost(card_values::rank_type lowest_rank);
    void constructStraightCombinationCost(card_values::rank_type lowest_rank);
    void constructFlushCombinationCost(card_values::rank_type lowest_rank);
    void constructFullHouseCombinationCost(card_values::rank_type lowest_rank);
    void constructQuadsCombinationCost(card_values::rank_type lowest_rank);
    void constructStraightFlushCombinationCost(card_values::rank_type lowest_rank);

private:
    class category_writer;

    // Runs the builders in the deck's ranking order, from the weakest category up, so that
    // every category is built after those ranked below it: its starting cost counts them.
    void build();
    // Whether five ranks form a straight, by their rank set.
    bool is_straight_set(std::uint32_t rank_set) const;
    void add_five_different_ranks(category_writer& writer,
                                  card_values::rank_type lowest_rank) const;
    template <std::size_t HoleCount>
    cost_type best_omaha_cost(std::array<card_code, HoleCount> const& hole,
                              std::array<card_code, 5> const& board, char const* function) const;

    deck_rules m_rules;
    std::array<std::int32_t, 9> m_counts{};
    detail::ranking_tables m_tables;
};

}  // namespace poker::holdem_ledger
