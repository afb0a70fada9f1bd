#include <holdem_ledger/short_deck_combination_cost_storage.h>

namespace poker::holdem_ledger {

namespace {

char const* const source_file = "games/poker/model/src/short_deck_combination_cost_storage";

constexpr combination_cost_storage::category_order short_deck_ranking = {
    combination::high_card, combination::pair,  combination::two_pair,
    combination::straight,  combination::trips, combination::full_house,
    combination::flush,     combination::quads, combination::straight_flush};

}  // namespace

short_deck_combination_cost_storage::short_deck_combination_cost_storage()
    : combination_cost_storage(card_values::six) {
    build(card_values::six, short_deck_ranking);
}

short_deck_combination_cost_storage const* short_deck_combination_cost_storage::the_object() {
    static short_deck_combination_cost_storage const* const instance =
        new short_deck_combination_cost_storage();
    return instance;
}

// Forces the build while the library loads.
short_deck_combination_cost_storage const* const short_deck_combination_cost_storage::m_instance =
    short_deck_combination_cost_storage::the_object();

std::int32_t short_deck_combination_cost_storage::get_combination_starting_cost(
    combination::type type) const {
    return starting_cost_of(type, short_deck_ranking, source_file);
}

std::int32_t short_deck_combination_cost_storage::get_combination_count(
    combination::type type) const {
    return count_of(type, source_file);
}

card_values::rank_type short_deck_combination_cost_storage::get_low_ace_rank() const {
    return card_values::five;
}

}  // namespace poker::holdem_ledger
