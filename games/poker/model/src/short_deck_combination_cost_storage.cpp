/*
 * Supplies the hand costs of a deck that starts at six, through one shared object whose rules all
 * go to the base class as a single description.
 */
#include <holdem_ledger/short_deck_combination_cost_storage.h>

namespace poker::holdem_ledger {

// The order of the list matters: trips come after a straight, and a flush after a full house.
short_deck_combination_cost_storage::short_deck_combination_cost_storage()
    : combination_cost_storage(
          {card_values::six,
           card_values::five,
           {combination::high_card, combination::pair, combination::two_pair, combination::straight,
            combination::trips, combination::full_house, combination::flush, combination::quads,
            combination::straight_flush},
           "games/poker/model/src/short_deck_combination_cost_storage"}) {}

short_deck_combination_cost_storage const* short_deck_combination_cost_storage::the_object() {
    // Initialised once, even when several threads call at the same time.
    static short_deck_combination_cost_storage const* const instance =
        new short_deck_combination_cost_storage();
    return instance;
}

// Forces the build while the library loads.
short_deck_combination_cost_storage const* const short_deck_combination_cost_storage::m_instance =
    short_deck_combination_cost_storage::the_object();

}  // namespace poker::holdem_ledger
