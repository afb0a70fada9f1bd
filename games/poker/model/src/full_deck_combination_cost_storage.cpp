#include <holdem_ledger/full_deck_combination_cost_storage.h>

namespace poker::holdem_ledger {

namespace {

char const* const source_file = "games/poker/model/src/full_deck_combination_cost_storage";

constexpr combination_cost_storage::category_order full_deck_ranking = {
    combination::high_card,  combination::pair,     combination::two_pair,
    combination::trips,      combination::straight, combination::flush,
    combination::full_house, combination::quads,    combination::straight_flush};

}  // namespace

full_deck_combination_cost_storage::full_deck_combination_cost_storage()
    : combination_cost_storage(card_values::two) {
    build(card_values::two, full_deck_ranking);
}

full_deck_combination_cost_storage const* full_deck_combination_cost_storage::the_object() {
    static full_deck_combination_cost_storage const* const instance =
        new full_deck_combination_cost_storage();
    return instance;
}

// Forces the build while the library loads.
full_deck_combination_cost_storage const* const full_deck_combination_cost_storage::m_instance =
    full_deck_combination_cost_storage::the_object();

std::int32_t full_deck_combination_cost_storage::get_combination_starting_cost(
    combination::type type) const {
    return starting_cost_of(type, full_deck_ranking, source_file);
}

std::int32_t full_deck_combination_cost_storage::get_combination_count(
    combination::type type) const {
    return count_of(type, source_file);
}

card_values::rank_type full_deck_combination_cost_storage::get_low_ace_rank() const {
    return card_values::low_ace;
}

}  // namespace poker::holdem_ledger
