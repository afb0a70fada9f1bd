#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include <QThread>

#include <holdem_ledger/card.h>
#include <holdem_ledger/odds_enumeration.h>

namespace poker::holdem_ledger {

// One odds worker: it enumerates on its own thread the boards that can still come for the
// hands it was given (enumerate_odds), publishes the counts and then signals
// results_ready(), also when it was stopped, in which case it publishes nothing and its
// previous counts stay.
//
// Workers belong to odds_calculator_thread_pool and are reused. The object lives on the
// thread that made the pool; start_calculate and the getters are called there, and only
// while the worker's thread is not running (the getters after results_ready()): a
// start_calculate while it runs records a call-trace entry and changes nothing.
// on_stop_calculation() may be called from any thread.
class odds_calculator_thread : public QThread {
    Q_OBJECT

public:
    odds_calculator_thread();
    // Stops and waits for a run still going.
    ~odds_calculator_thread() override;

    // Before the flop: every board whose first card stands at a deck position from
    // `start_position` to below `end_position`, sampled by the skip step.
    void start_calculate(std::vector<std::vector<card>> hands, std::vector<card> deck,
                         int start_position, int end_position, bool is_short_deck);
    // With a board: its cards stand at the front of the deck in board order. An empty board
    // records a call-trace entry and enumerates the whole deck as before the flop.
    void start_calculate(std::vector<std::vector<card>> hands, std::vector<card> board,
                         std::vector<card> const& deck, bool is_short_deck);

    // Whether a stop was requested since the last start_calculate.
    bool is_stopped() const;
    std::vector<std::int32_t> get_wins() const;
    std::vector<std::vector<std::int32_t>> get_win_tie() const;
    std::int32_t get_total_flop() const;

    // The pre-flop sampling step, process-wide; running workers use it from their next board.
    static void set_skip_step_count(unsigned int count);

signals:
    void results_ready();

public slots:
    void on_stop_calculation();

protected:
    void run() override;

private:
    void start_enumeration(std::vector<std::vector<card>> const& hands,
                           std::vector<card> const& deck, bool is_short_deck);

    static std::atomic<std::uint32_t> m_skip_step;

    odds_counts m_counts;
    odds_enumeration_input m_input;
    // Cleared when a calculation starts, not when its run begins, so that a stop sent in
    // between is kept.
    std::atomic<bool> m_is_stopped{false};
};

}  // namespace poker::holdem_ledger
