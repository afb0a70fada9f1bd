#pragma once

#include <cstddef>
#include <vector>

#include <holdem_ledger/card.h>
#include <holdem_ledger/odds_calculator_thread.h>
#include <holdem_ledger/odds_calculator_thread_pool.h>

namespace poker::holdem_ledger::testing {

// Takes every free worker: a calculation then finds none until they are given back.
class all_workers_held {
public:
    // One at a time, as for a calculation with a board.
    all_workers_held() {
        odds_calculator_thread_pool* pool = odds_calculator_thread_pool::object();
        for (auto one = pool->get_threads(5, false); !one.empty();
             one = pool->get_threads(5, false)) {
            m_workers.push_back(one.front());
        }
    }
    ~all_workers_held() { give_back(); }
    all_workers_held(all_workers_held const&) = delete;
    all_workers_held& operator=(all_workers_held const&) = delete;

    std::vector<odds_calculator_thread*> const& workers() const { return m_workers; }

    void give_back() {
        for (odds_calculator_thread* worker : m_workers) {
            odds_calculator_thread_pool::object()->return_thread(worker);
        }
        m_workers.clear();
    }

private:
    std::vector<odds_calculator_thread*> m_workers;
};

// How many workers the pool holds free. They are given back in the order taken, so the
// pool's order is kept.
inline std::size_t free_worker_count() {
    all_workers_held const held;
    return held.workers().size();
}

// The full deck in the calculator's order without the given cards.
inline std::vector<card> deck_without(std::vector<card> const& dealt) {
    std::vector<card> deck;
    for (card::suit_type suit : {card::spade, card::club, card::diamond, card::heart}) {
        for (int rank = card::two; rank <= card::ace; ++rank) {
            card const playing_card(suit, static_cast<card::rank_type>(rank));
            bool is_dealt = false;
            for (card const& other : dealt) {
                is_dealt = is_dealt || other == playing_card;
            }
            if (!is_dealt) {
                deck.push_back(playing_card);
            }
        }
    }
    return deck;
}

}  // namespace poker::holdem_ledger::testing
