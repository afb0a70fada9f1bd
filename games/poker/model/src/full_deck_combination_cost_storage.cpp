/*
 * Gives the combination cost storage the rules of the full deck and builds its one shared object,
 * while the library loads or at an earlier first call.
 */
#include <holdem_ledger/full_deck_combination_cost_storage.h>

namespace poker::holdem_ledger {

// The ranking runs from weakest to strongest, and the base class hands out costs in this order.
full_deck_combination_cost_storage::full_deck_combination_cost_storage()
    : combination_cost_storage(
          {card_values::two,
           card_values::low_ace,
           {combination::high_card, combination::pair, combination::two_pair, combination::trips,
            combination::straight, combination::flush, combination::full_house, combination::quads,
            combination::straight_flush},
           "games/poker/model/src/full_deck_combination_cost_storage"}) {}

full_deck_combination_cost_storage const* full_deck_combination_cost_storage::the_object() {
    // Created once and not deleted here, so pointers to it stay valid until the program ends.
    static full_deck_combination_cost_storage const* const instance =
        new full_deck_combination_cost_storage();
    return instance;
}

// Forces the build while the library loads.
full_deck_combination_cost_storage const* const full_deck_combination_cost_storage::m_instance =
    full_deck_combination_cost_storage::the_object();

}  // namespace poker::holdem_ledger
