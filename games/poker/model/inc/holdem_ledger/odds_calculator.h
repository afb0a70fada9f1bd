#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include <QObject>
#include <QTimer>

#include <holdem_ledger/card.h>

namespace poker::holdem_ledger {

class odds_calculator_thread;

// The chance of each known hand to win, in percent, for the user interface. It builds the
// deck of unseen cards, hands the enumeration of the boards to workers of the process-wide
// pool and adds up their counts as they report.
//
// Use: reset, calculate, then poll is_results_ready() and read get_results(). The calculator
// lives on one thread, which runs a Qt event loop: the workers' reports and the retry (one,
// after 50 ms, when no worker was free) arrive there. A reset or the destructor stops the
// workers still running for this calculator and gives them back to the pool; so does a
// worker's report, stopped or not.
//
// A reset refuses what cannot give true odds: a card that is hidden, not of the deck in play
// or dealt twice, more than ten hands, a first hand of a card count no game deals, a hand of
// another count than the first, or a board of one, two or more than five cards. The
// calculator then stays failed, never ready, until the next reset.
class odds_calculator : public QObject {
    Q_OBJECT

public:
    // The counts of all reports of a calculation.
    class odds_calculator_storage {
    public:
        void add_results(std::vector<std::int32_t> const& wins,
                         std::vector<std::vector<std::int32_t>> const& win_tie,
                         std::int32_t total_boards);
        // One percentage per hand that reported counts, rounded to one decimal, adding up
        // to 100; all 0 when no board was evaluated.
        std::vector<double> assemble_results() const;
        // Whether no hand won any board alone.
        bool is_tie_match() const;
        // Whether one hand won every board alone.
        bool is_winner_determined() const;

        void clear();

    private:
        std::vector<std::int32_t> m_wins;
        std::vector<std::vector<std::int32_t>> m_win_tie;
        std::int32_t m_total_boards = 0;
    };

    odds_calculator();
    ~odds_calculator() override;

    // Prepares a run-it-twice calculation: the second board shares the board's cards at
    // the positions where they are equal.
    void reset(std::vector<std::vector<card>> const& hands, std::vector<card> const& board,
               std::vector<card> const& second_board, bool is_short_deck);
    // Prepares a one-board calculation.
    void reset(std::vector<std::vector<card>> const& hands, std::vector<card> const& board,
               bool is_short_deck);
    void calculate();

    bool is_results_ready() const;
    std::vector<double> get_results() const;
    bool is_tie_match() const;
    bool is_winner_determined() const;

    // Emits the signal, for const callers.
    void stop_calculation() const;

    // How long calculate() waits for its one retry, process-wide: 50 ms. For tests, which
    // choose their own so that no outcome depends on the clock; applies to later retries.
    static void set_retry_delay(std::chrono::milliseconds delay);

    void fill_deck_cards(std::vector<card>& deck) const;
    void remove_first_flop_cards_from_deck();
    void move_flop_cards_in_deck_to_begining_deck(std::vector<card> const& cards);

signals:
    // Emitted by the caller to stop this calculator's workers; emitted by the calculator
    // when a calculation fails for want of workers.
    void stop_calculation();

public slots:
    void results_ready();

private:
    void clear_calculation(bool is_two_boards);
    bool check_card_counts(std::vector<std::vector<card>> const& hands,
                           std::vector<card> const& board, std::vector<card> const* second_board,
                           bool is_two_boards) const;
    bool is_playable(std::vector<std::vector<card>> const& hands, std::vector<card> const& board,
                     std::vector<card> const* second_board, bool is_short_deck) const;
    void take_hands(std::vector<std::vector<card>> const& hands, std::vector<card> const& board,
                    bool is_short_deck);
    void start_workers(std::vector<odds_calculator_thread*> const& workers);
    void connect_worker(odds_calculator_thread* worker);
    void disconnect_worker(odds_calculator_thread* worker);
    void release_workers();
    void retry_or_fail();

    static std::chrono::milliseconds m_retry_delay;

    std::vector<std::vector<card>> m_hands;
    std::vector<card> m_board;
    std::vector<card> m_second_board;
    std::vector<card> m_deck;
    bool m_is_short_deck = false;
    std::int32_t m_outstanding_workers = 0;
    odds_calculator_storage m_storage;
    bool m_is_retried = false;
    bool m_is_failed = false;
    bool m_is_two_boards = false;
    // The workers this calculator took and has not given back.
    std::vector<odds_calculator_thread*> m_workers;
    QTimer m_retry_timer;
};

}  // namespace poker::holdem_ledger
