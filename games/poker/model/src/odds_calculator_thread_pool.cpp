/*
 * Keeps one shared set of worker threads that calculators borrow and give back, and the setting
 * that splits the work before the flop. A worker taken by get_threads is missing from the free
 * list until return_thread puts it at the end. No lock guards the list, so the calls belong on one
 * thread.
 */
#include <holdem_ledger/odds_calculator_thread_pool.h>

#include <algorithm>
#include <memory>

#include <globals/stack_tracer.h>
#include <holdem_ledger/odds_calculator_thread.h>

#include "source_traces.h"

namespace poker::holdem_ledger {

odds_calculator_thread_pool* odds_calculator_thread_pool::the_obj = nullptr;
// Start index i begins worker i's range and index i + 1 ends it, so the first
// m_pre_flop_thread_count entries must rise.
unsigned int odds_calculator_thread_pool::m_pre_flop_thread_count = 5;
std::array<unsigned int, 5> odds_calculator_thread_pool::m_pre_flop_start_indices = {0, 2, 4, 7,
                                                                                     12};

// the_obj is set last: if creating a worker throws, it stays null and the next call starts over.
odds_calculator_thread_pool* odds_calculator_thread_pool::object() {
    if (the_obj == nullptr) {
        std::vector<std::unique_ptr<odds_calculator_thread>> workers;
        for (std::size_t i = 0; i < thread_count; ++i) {
            workers.push_back(std::make_unique<odds_calculator_thread>());
        }
        auto pool = std::unique_ptr<odds_calculator_thread_pool>(new odds_calculator_thread_pool);
        for (auto& worker : workers) {
            pool->m_free_threads.push_back(worker.release());
        }
        the_obj = pool.release();
    }
    return the_obj;
}

void odds_calculator_thread_pool::configure_calculation_accuracy(CalculationAccuracy accuracy) {
    if (accuracy == default_accuracy) {
        odds_calculator_thread::set_skip_step_count(50);
        m_pre_flop_thread_count = 5;
        m_pre_flop_start_indices = {0, 2, 4, 7, 12};
        return;
    }
    // Running workers take up the new step at their next evaluated board; the new split applies
    // from the next get_threads. The last two start indices keep their values, as three workers do
    // not read them.
    odds_calculator_thread::set_skip_step_count(20);
    m_pre_flop_thread_count = 3;
    m_pre_flop_start_indices[0] = 0;
    m_pre_flop_start_indices[1] = 4;
    m_pre_flop_start_indices[2] = 10;
}

unsigned int odds_calculator_thread_pool::get_thread_count_for_pre_flop_calculation() const {
    return m_pre_flop_thread_count;
}

unsigned int odds_calculator_thread_pool::calculation_start_index_in_pre_flop(
    unsigned int index) const {
    if (index >= m_pre_flop_thread_count) {
        stack_tracer_utility::record_entry(__LINE__, odds_calculator_thread_pool_source,
                                           "calculation_start_index_in_pre_flop");
    }
    return index < m_pre_flop_start_indices.size() ? m_pre_flop_start_indices[index] : 0;
}

std::vector<odds_calculator_thread*> odds_calculator_thread_pool::get_threads(
    unsigned int board_card_count, bool is_two_boards) {
    std::size_t const count = board_card_count == 0 ? m_pre_flop_thread_count
                              : is_two_boards       ? 2
                                                    : 1;
    // All or none: with 3 free workers and 5 needed the result is empty and the 3 stay free.
    if (count == 0 || count > m_free_threads.size()) {
        return {};
    }
    std::vector<odds_calculator_thread*> taken(m_free_threads.begin(),
                                               m_free_threads.begin() + count);
    m_free_threads.erase(m_free_threads.begin(), m_free_threads.begin() + count);
    return taken;
}

void odds_calculator_thread_pool::return_thread(odds_calculator_thread* worker) {
    // A worker listed twice could be handed to two calculators, so a second return is recorded and
    // ignored.
    if (worker == nullptr ||
        std::find(m_free_threads.begin(), m_free_threads.end(), worker) != m_free_threads.end()) {
        stack_tracer_utility::record_entry(__LINE__, odds_calculator_thread_pool_source,
                                           "return_thread");
        return;
    }
    // start_calculate refuses a worker whose thread still runs, so the worker is listed as free
    // only after it has ended.
    worker->wait();
    m_free_threads.push_back(worker);
}

}  // namespace poker::holdem_ledger
