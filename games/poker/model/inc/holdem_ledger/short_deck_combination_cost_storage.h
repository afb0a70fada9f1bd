#pragma once

#include <holdem_ledger/combination_cost_storage.h>

namespace poker::holdem_ledger {

// The 36-card deck's storage (six to ace): costs 1 to 1404; a straight ranks below trips
// and a full house below a flush; an ace also plays low below the six, so
// ace-six-seven-eight-nine is the lowest straight.
class short_deck_combination_cost_storage final : public combination_cost_storage {
public:
    // Builds a storage of its own; the library's one storage comes from the_object().
    short_deck_combination_cost_storage();

    // Built on first use and no later than while the library loads; never freed, so that
    // readers on other threads may still use it while the process exits.
    static short_deck_combination_cost_storage const* the_object();

private:
    static short_deck_combination_cost_storage const* const m_instance;
};

}  // namespace poker::holdem_ledger
