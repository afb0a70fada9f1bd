#pragma once

#include <holdem_ledger/combination_cost_storage.h>

namespace poker::holdem_ledger {

// The 52-card deck's storage: costs 1 to 7462, categories ranked in their plain order
// (high card up to straight flush), an ace plays low below the two.
class full_deck_combination_cost_storage final : public combination_cost_storage {
public:
    // Builds a storage of its own; the library's one storage comes from the_object().
    full_deck_combination_cost_storage();

    // Built on first use and no later than while the library loads; never freed, so that
    // readers on other threads may still use it while the process exits.
    static full_deck_combination_cost_storage const* the_object();

private:
    static full_deck_combination_cost_storage const* const m_instance;
};

}  // namespace poker::holdem_ledger
