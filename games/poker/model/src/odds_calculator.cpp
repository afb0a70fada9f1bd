/*
 * Works out each hand's chance to win, in percent, by letting pooled worker threads count boards
 * and adding up their counts. reset checks the cards and builds the deck without the hands' cards;
 * calculate takes workers from the pool and starts them. Each report is queued to the calculator's
 * own thread, which must run an event loop, and there results_ready adds the counts to the storage
 * and gives the worker back. get_results turns the sums into percentages. The order is reset,
 * calculate, then the results once is_results_ready says so.
 */
#include <holdem_ledger/odds_calculator.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include <QCoreApplication>
#include <QEvent>

#include <globals/money.h>
#include <holdem_ledger/odds_calculator_thread.h>
#include <holdem_ledger/odds_calculator_thread_pool.h>
#include <holdem_ledger/odds_enumeration.h>

#include "usable_cards.h"
#include "source_traces.h"

namespace poker::holdem_ledger {

namespace {

bool is_board_size(std::size_t size) {
    return size == 0 || size == 3 || size == 4 || size == 5;
}

bool is_first_hand_size(std::size_t size, bool is_two_boards) {
    return size == 2 || size == 4 || size == 5 || (!is_two_boards && (size == 6 || size == 7));
}

void remove_first_equal(std::vector<card>& deck, card const& playing_card) {
    auto const found = std::find(deck.begin(), deck.end(), playing_card);
    if (found != deck.end()) {
        deck.erase(found);
    }
}

}  // namespace

// Each worker counts its own share of the boards, so reports add up element by element. Empty wins
// mark that nothing was added since clear: the first report is copied and sets the sizes. A later
// report of another size is recorded, and only the part both have is added.
void odds_calculator::odds_calculator_storage::add_results(
    std::vector<std::int32_t> const& wins, std::vector<std::vector<std::int32_t>> const& win_tie,
    std::int32_t total_boards) {
    if (m_wins.empty()) {
        if (!m_win_tie.empty()) {
            odds_calculator_trace.entry(__LINE__, "add_results");
        }
        m_wins = wins;
        m_win_tie = win_tie;
        m_total_boards = total_boards;
        return;
    }
    if (wins.size() != m_wins.size()) {
        odds_calculator_trace.entry(__LINE__, "add_results");
    }
    if (win_tie.size() != m_win_tie.size()) {
        odds_calculator_trace.entry(__LINE__, "add_results");
    }
    for (std::size_t i = 0; i < std::min(wins.size(), m_wins.size()); ++i) {
        m_wins[i] += wins[i];
    }
    for (std::size_t row = 0; row < std::min(win_tie.size(), m_win_tie.size()); ++row) {
        if (win_tie[row].size() != m_win_tie[row].size()) {
            odds_calculator_trace.entry(__LINE__, "add_results");
        }
        for (std::size_t k = 0; k < std::min(win_tie[row].size(), m_win_tie[row].size()); ++k) {
            m_win_tie[row][k] += win_tie[row][k];
        }
    }
    m_total_boards += total_boards;
}

// Each hand but the last gets its wins plus its part of the ties; the last gets what is left to
// 100, so rounding cannot make the sum drift. With 200 boards, where hand 0 wins 90, hand 1 wins
// 100 and both share 10, hand 0 has 45 + 2.5 = 47.5 and hand 1 gets 52.5.
std::vector<double> odds_calculator::odds_calculator_storage::assemble_results() const {
    std::size_t const hand_count = m_wins.size();
    std::vector<double> results(hand_count, 0.0);
    if (hand_count == 0) {
        return results;
    }
    if (m_total_boards == 0) {
        odds_calculator_trace.entry(__LINE__, "assemble_results");
        return results;
    }
    auto const percent = [this](double boards) {
        return globals::round(boards * 100 / m_total_boards, 1);
    };
    double assigned = 0;
    for (std::size_t hand = 0; hand + 1 < hand_count; ++hand) {
        double share = percent(m_wins[hand]);
        if (hand < m_win_tie.size()) {
            std::vector<std::int32_t> const& ties = m_win_tie[hand];
            // Shared by k + 1 hands, a board gives each of them 1 / (k + 1).
            for (std::size_t k = 0; k < std::min(ties.size(), odds_counts::max_hands); ++k) {
                share += percent(ties[k] * (1.0 / static_cast<double>(k + 1)));
            }
        }
        // The terms are rounded one by one, so their sum can pass 100 slightly; the cap keeps the
        // last hand's remainder from falling below 0.
        share = std::min(share, 100 - assigned);
        results[hand] = share;
        assigned += share;
    }
    results.back() = globals::round(100 - assigned, 1);
    return results;
}

// No hand won a board alone; an empty storage gives true as well.
bool odds_calculator::odds_calculator_storage::is_tie_match() const {
    return std::all_of(m_wins.begin(), m_wins.end(), [](std::int32_t wins) { return wins == 0; });
}

// One hand won every counted board: a single shared board or a win of a second hand makes this
// false, and so does an empty storage.
bool odds_calculator::odds_calculator_storage::is_winner_determined() const {
    for (std::vector<std::int32_t> const& ties : m_win_tie) {
        if (std::any_of(ties.begin(), ties.end(), [](std::int32_t count) { return count != 0; })) {
            return false;
        }
    }
    return std::count_if(m_wins.begin(), m_wins.end(),
                         [](std::int32_t wins) { return wins != 0; }) == 1;
}

void odds_calculator::odds_calculator_storage::clear() {
    m_wins.clear();
    m_win_tie.clear();
    m_total_boards = 0;
}

std::chrono::milliseconds odds_calculator::m_retry_delay{50};

odds_calculator::odds_calculator() : QObject(nullptr), m_retry_timer(this) {
    m_retry_timer.setSingleShot(true);
    connect(&m_retry_timer, &QTimer::timeout, this, &odds_calculator::calculate);
}

odds_calculator::~odds_calculator() {
    m_retry_timer.stop();
    release_workers();
}

void odds_calculator::reset(std::vector<std::vector<card>> const& hands,
                            std::vector<card> const& board, std::vector<card> const& second_board,
                            bool is_short_deck) {
    clear_calculation(true);
    // Kept in a variable, so that wrong counts are recorded even when is_playable refuses the
    // cards.
    bool const are_counts_playable = check_card_counts(hands, board, &second_board, true);
    if (!is_playable(hands, board, &second_board, is_short_deck) || !are_counts_playable) {
        m_is_failed = true;
        return;
    }
    m_second_board = second_board;
    take_hands(hands, board, is_short_deck);
}

void odds_calculator::reset(std::vector<std::vector<card>> const& hands,
                            std::vector<card> const& board, bool is_short_deck) {
    clear_calculation(false);
    bool const are_counts_playable = check_card_counts(hands, board, nullptr, false);
    if (!is_playable(hands, board, nullptr, is_short_deck) || !are_counts_playable) {
        m_is_failed = true;
        return;
    }
    take_hands(hands, board, is_short_deck);
    move_flop_cards_in_deck_to_begining_deck(m_board);
}

// The timer stops first, so that a pending retry cannot start the new calculation by itself. The
// workers go back before the storage and the counters are cleared, so no late report is added to
// the new counts. Clearing m_is_retried grants the next calculation its own retry.
void odds_calculator::clear_calculation(bool is_two_boards) {
    m_retry_timer.stop();
    release_workers();
    m_hands.clear();
    m_board.clear();
    m_deck.clear();
    m_storage.clear();
    m_outstanding_workers = 0;
    m_is_retried = false;
    m_is_failed = false;
    m_is_two_boards = is_two_boards;
}

// Records an entry for every card count a calculation does not expect, and tells whether the
// counts can be played. The first hand's count tells the game (two cards for hold'em and short
// deck, four or more for omaha) and every other hand must hold as many: a hand of one or three
// cards, or a two-card hand against four-card ones, would be ranked by the wrong game's rule.
// A board of one or two cards would be filled from the deck and a longer one cut to five.
bool odds_calculator::check_card_counts(std::vector<std::vector<card>> const& hands,
                                        std::vector<card> const& board,
                                        std::vector<card> const* second_board,
                                        bool is_two_boards) const {
    bool are_hands_playable = true;
    // An empty list of hands is recorded but not refused, unlike a wrong size.
    if (hands.empty()) {
        odds_calculator_trace.entry(__LINE__, "reset");
    } else if (!is_first_hand_size(hands.front().size(), is_two_boards)) {
        odds_calculator_trace.entry(__LINE__, "reset");
        are_hands_playable = false;
    }
    for (std::size_t i = 1; i < hands.size(); ++i) {
        if (hands[i].size() != hands[i - 1].size()) {
            odds_calculator_trace.entry(__LINE__, "reset");
            are_hands_playable = false;
        }
    }
    bool const is_board_playable = is_board_size(board.size());
    if (!is_board_playable) {
        odds_calculator_trace.entry(__LINE__, "reset");
    }
    bool const is_second_board_playable =
        second_board == nullptr || is_board_size(second_board->size());
    if (!is_second_board_playable) {
        odds_calculator_trace.entry(__LINE__, "reset");
    }
    return are_hands_playable && is_board_playable && is_second_board_playable;
}

// More than ten hands, or a card that is hidden, not of the deck in play or given twice,
// refuses the calculation. A second-board card equal to the board's card at its position
// is the same card, dealt once for both boards.
bool odds_calculator::is_playable(std::vector<std::vector<card>> const& hands,
                                  std::vector<card> const& board,
                                  std::vector<card> const* second_board, bool is_short_deck) const {
    if (hands.size() > odds_counts::max_hands) {
        odds_calculator_trace.entry(__LINE__, "reset");
        return false;
    }
    detail::usable_cards cards(is_short_deck);
    for (std::vector<card> const& hand : hands) {
        cards.codes_of(hand);
    }
    cards.codes_of(board);
    if (second_board != nullptr) {
        std::vector<card> second_board_own;
        for (std::size_t i = 0; i < second_board->size(); ++i) {
            card const& playing_card = (*second_board)[i];
            // For boards A B C D and A B C E only E is added to the cards already taken in.
            if (i >= board.size() || playing_card != board[i]) {
                second_board_own.push_back(playing_card);
            }
        }
        cards.codes_of(second_board_own);
    }
    if (!cards.are_all_usable()) {
        odds_calculator_trace.entry(__LINE__, "reset");
    }
    return cards.are_all_usable();
}

// The hands' cards leave the deck, but the board's cards stay, because a worker reads the board
// from the front of its deck. m_is_short_deck must be set before fill_deck_cards, which reads it
// to choose the lowest rank.
void odds_calculator::take_hands(std::vector<std::vector<card>> const& hands,
                                 std::vector<card> const& board, bool is_short_deck) {
    m_hands = hands;
    m_board = board;
    m_is_short_deck = is_short_deck;
    fill_deck_cards(m_deck);
    for (std::vector<card> const& hand : m_hands) {
        for (card const& playing_card : hand) {
            remove_first_equal(m_deck, playing_card);
        }
    }
}

void odds_calculator::calculate() {
    if (m_is_failed) {
        odds_calculator_trace.entry(__LINE__, "calculate");
        return;
    }
    if (!m_workers.empty()) {
        odds_calculator_trace.entry(__LINE__, "calculate");
        return;
    }
    std::vector<odds_calculator_thread*> const workers =
        odds_calculator_thread_pool::object()->get_threads(
            static_cast<unsigned int>(m_board.size()), m_is_two_boards);
    if (workers.empty()) {
        retry_or_fail();
        return;
    }
    m_retry_timer.stop();
    m_workers = workers;
    // The count and the connections are in place before a worker starts, so a quick report finds
    // both.
    m_outstanding_workers = static_cast<std::int32_t>(workers.size());
    for (odds_calculator_thread* worker : workers) {
        connect_worker(worker);
    }
    start_workers(workers);
}

// The first lack of workers starts the timer, which calls calculate again; the second marks the
// calculation as failed and emits stop_calculation for its listeners. No worker is held at that
// point.
void odds_calculator::retry_or_fail() {
    if (!m_is_retried) {
        m_is_retried = true;
        m_retry_timer.start(static_cast<int>(m_retry_delay.count()));
        return;
    }
    m_retry_timer.stop();
    m_is_failed = true;
    emit stop_calculation();
}

void odds_calculator::start_workers(std::vector<odds_calculator_thread*> const& workers) {
    // Before the flop the workers split the boards by the deck position of the first card. Starts
    // 0, 2, 4, 7, 12 and a deck of 48 cards (52 less two hold'em hands) give the ranges 0-1, 2-3,
    // 4-6, 7-11 and 12-47. Low positions begin more boards than high ones, so the early ranges are
    // short.
    if (m_board.empty()) {
        odds_calculator_thread_pool const* pool = odds_calculator_thread_pool::object();
        for (unsigned int i = 0; i < workers.size(); ++i) {
            unsigned int const start = pool->calculation_start_index_in_pre_flop(i);
            unsigned int const end = i + 1 < workers.size()
                                         ? pool->calculation_start_index_in_pre_flop(i + 1)
                                         : static_cast<unsigned int>(m_deck.size());
            workers[i]->start_calculate(m_hands, m_deck, static_cast<int>(start),
                                        static_cast<int>(end), m_is_short_deck);
        }
        return;
    }
    if (!m_is_two_boards) {
        workers.front()->start_calculate(m_hands, m_board, m_deck, m_is_short_deck);
        return;
    }
    // start_calculate turns the deck into the worker's own codes before its thread runs, so m_deck
    // can be rearranged right after the first start. The second arrangement begins from the order
    // saved here.
    std::vector<card> const deck = m_deck;
    move_flop_cards_in_deck_to_begining_deck(m_board);
    workers[0]->start_calculate(m_hands, m_board, m_deck, m_is_short_deck);
    m_deck = deck;
    remove_first_flop_cards_from_deck();
    move_flop_cards_in_deck_to_begining_deck(m_second_board);
    workers[1]->start_calculate(m_hands, m_second_board, m_deck, m_is_short_deck);
}

namespace {

// The signal, not the const member of the same name that emits it.
auto const stop_signal = qNonConstOverload<>(&odds_calculator::stop_calculation);

}  // namespace

// The report is emitted in the worker's running thread, so Qt queues it to the calculator's. The
// stop is a direct call: it only sets an atomic flag and must not wait for an event loop.
void odds_calculator::connect_worker(odds_calculator_thread* worker) {
    connect(worker, &odds_calculator_thread::results_ready, this,
            &odds_calculator::results_ready);
    connect(this, stop_signal, worker, &odds_calculator_thread::on_stop_calculation,
            Qt::DirectConnection);
}

// Workers are shared through the pool; a connection left behind would bring this calculator the
// reports of another one's runs.
void odds_calculator::disconnect_worker(odds_calculator_thread* worker) {
    disconnect(worker, &odds_calculator_thread::results_ready, this,
               &odds_calculator::results_ready);
    disconnect(this, stop_signal, worker, &odds_calculator_thread::on_stop_calculation);
}

// Stops this calculator's workers and gives them back. Reports they already queued are
// dropped: a worker given back may serve the next calculation before they would arrive.
void odds_calculator::release_workers() {
    if (m_workers.empty()) {
        return;
    }
    // All are told to stop before the first return_thread, which waits for its thread to end, so
    // they wind down together.
    for (odds_calculator_thread* worker : m_workers) {
        worker->on_stop_calculation();
    }
    odds_calculator_thread_pool* pool = odds_calculator_thread_pool::object();
    for (odds_calculator_thread* worker : m_workers) {
        disconnect_worker(worker);
        pool->return_thread(worker);
    }
    m_workers.clear();
    // This drops every queued call to this object, not only the workers' reports.
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
}

void odds_calculator::results_ready() {
    auto* worker = qobject_cast<odds_calculator_thread*>(sender());
    auto const taken = std::find(m_workers.begin(), m_workers.end(), worker);
    if (worker == nullptr || taken == m_workers.end()) {
        odds_calculator_trace.entry(__LINE__, "results_ready");
        return;
    }
    m_workers.erase(taken);
    disconnect_worker(worker);
    // A stopped worker may still hold the counts of an earlier run, so they are not added.
    // m_outstanding_workers then stays above 0, and is_results_ready does not turn true because of
    // a stop.
    if (!worker->is_stopped()) {
        --m_outstanding_workers;
        m_storage.add_results(worker->get_wins(), worker->get_win_tie(), worker->get_total_flop());
    }
    // run emits its report just before it ends, so the thread may still be running; return_thread
    // waits for it.
    odds_calculator_thread_pool::object()->return_thread(worker);
}

// No worker is outstanding between reset and calculate either, so the answer is meaningful only
// after calculate.
bool odds_calculator::is_results_ready() const {
    // Waiting for the retry is not ready: no worker has counted anything yet.
    return !m_is_failed && m_outstanding_workers == 0 && !m_retry_timer.isActive();
}

std::vector<double> odds_calculator::get_results() const {
    if (m_outstanding_workers > 0) {
        odds_calculator_trace.entry(__LINE__, "get_results");
    }
    return m_storage.assemble_results();
}

bool odds_calculator::is_tie_match() const {
    return m_storage.is_tie_match();
}

bool odds_calculator::is_winner_determined() const {
    return m_storage.is_winner_determined();
}

// The cast selects the signal; without it the call would pick this const member again and recurse
// without end. Running workers see the flag at their next board and still report, and
// results_ready then gives them back.
void odds_calculator::stop_calculation() const {
    emit const_cast<odds_calculator*>(this)->stop_calculation();
}

void odds_calculator::set_retry_delay(std::chrono::milliseconds delay) {
    // A timer takes whole milliseconds as an int.
    m_retry_delay = std::clamp(delay, std::chrono::milliseconds(0),
                               std::chrono::milliseconds(std::numeric_limits<int>::max()));
}

void odds_calculator::fill_deck_cards(std::vector<card>& deck) const {
    deck.clear();
    for (card::suit_type suit : {card::spade, card::club, card::diamond, card::heart}) {
        for (int rank = detail::lowest_rank(m_is_short_deck); rank <= card::ace; ++rank) {
            deck.emplace_back(suit, static_cast<card::rank_type>(rank));
        }
    }
}

// Cards shared at the same position stay, because the second board needs them. With boards A B C D
// and A B C E only D leaves the deck.
void odds_calculator::remove_first_flop_cards_from_deck() {
    for (std::size_t i = 0; i < m_board.size(); ++i) {
        bool const is_shared = i < m_second_board.size() && m_second_board[i] == m_board[i];
        if (!is_shared) {
            remove_first_equal(m_deck, m_board[i]);
        }
    }
}

// Swaps cards[i] to deck position i, because a worker fixes the first positions of its deck as the
// board and uses the board passed to it just for its size. Deck K Q J T with cards J K becomes J Q
// K T, then J K Q T. The cards are distinct, so a later swap does not move one already placed. A
// card not in the deck is recorded and skipped.
void odds_calculator::move_flop_cards_in_deck_to_begining_deck(std::vector<card> const& cards) {
    for (std::size_t i = 0; i < cards.size(); ++i) {
        auto const found = std::find(m_deck.begin(), m_deck.end(), cards[i]);
        if (found == m_deck.end() || i >= m_deck.size()) {
            odds_calculator_trace.entry(__LINE__, "move_flop_cards_in_deck_to_begining_deck");
            continue;
        }
        std::iter_swap(found, m_deck.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

}  // namespace poker::holdem_ledger
