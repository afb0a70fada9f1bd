#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

namespace poker::holdem_ledger {

class odds_calculator_thread;

// The process-wide pool of ten odds workers, made on first use and never destroyed, with
// the pre-flop settings: how many workers a calculation before the flop takes, where each
// one's range of first-card positions starts, and the sampling step.
//
// The pool and its settings are used from one thread only, the one the odds calculators
// live on: nothing here is locked.
class odds_calculator_thread_pool {
public:
    // 0 is the default setting; any other value selects the other one.
    enum CalculationAccuracy : std::uint32_t {
        default_accuracy = 0,
        high_accuracy = 1,
    };

    static constexpr std::size_t thread_count = 10;

    static odds_calculator_thread_pool* object();

    // Default: every 50th board on five workers; otherwise every 20th on three. Takes
    // effect for later calculations and, for the step, in running workers.
    static void configure_calculation_accuracy(CalculationAccuracy accuracy);

    unsigned int get_thread_count_for_pre_flop_calculation() const;
    // Where worker `index` of a pre-flop calculation starts. An index not below the
    // pre-flop thread count records a call-trace entry and gives the table's unused entry,
    // or 0 past the table.
    unsigned int calculation_start_index_in_pre_flop(unsigned int index) const;

    // The workers for one calculation, the longest free first: the pre-flop count with no
    // board card, else one, or two for two boards; none unless that many are free.
    std::vector<odds_calculator_thread*> get_threads(unsigned int board_card_count,
                                                     bool is_two_boards);
    // Takes back a worker once its thread has finished: it waits for a run that is still
    // ending, so that no later calculation finds the worker busy. A null worker or one
    // already free records a call-trace entry and changes nothing.
    void return_thread(odds_calculator_thread* worker);

private:
    odds_calculator_thread_pool() = default;

    static odds_calculator_thread_pool* the_obj;
    static unsigned int m_pre_flop_thread_count;
    static std::array<unsigned int, 5> m_pre_flop_start_indices;

    std::deque<odds_calculator_thread*> m_free_threads;
};

}  // namespace poker::holdem_ledger
