#include <holdem_ledger/odds_calculator_thread.h>

#include <algorithm>
#include <utility>

#include <globals/signal_stack.h>
#include <globals/stack_tracer.h>

#include "source_traces.h"

namespace poker::holdem_ledger {

namespace {

std::vector<card_code> codes_of(std::vector<card> const& cards) {
    std::vector<card_code> codes;
    codes.reserve(cards.size());
    for (card const& playing_card : cards) {
        codes.push_back(make_card_code(playing_card));
    }
    return codes;
}

std::size_t position_of(int position) {
    return static_cast<std::size_t>(std::max(position, 0));
}

}  // namespace

std::atomic<std::uint32_t> odds_calculator_thread::m_skip_step{50};

// A run needs a few kilobytes of stack. The ten workers' stacks of this size stay in the C
// library's cache of thread stacks (the default 8 MiB each do not), so a start neither maps
// a fresh stack nor unmaps it at the end, which costs more than a whole run before the flop.
constexpr unsigned int worker_stack_size = 1024 * 1024;

odds_calculator_thread::odds_calculator_thread() : QThread(nullptr) {
    setStackSize(worker_stack_size);
}

odds_calculator_thread::~odds_calculator_thread() {
    on_stop_calculation();
    wait();
}

void odds_calculator_thread::start_calculate(std::vector<std::vector<card>> hands,
                                             std::vector<card> deck, int start_position,
                                             int end_position, bool is_short_deck) {
    if (isRunning()) {
        stack_tracer_utility::record_entry(__LINE__, odds_calculator_thread_source,
                                           "start_calculate");
        return;
    }
    m_input.board_size = 0;
    m_input.start_position = position_of(start_position);
    m_input.end_position = position_of(end_position);
    start_enumeration(hands, deck, is_short_deck);
}

void odds_calculator_thread::start_calculate(std::vector<std::vector<card>> hands,
                                             std::vector<card> board, std::vector<card> const& deck,
                                             bool is_short_deck) {
    if (isRunning()) {
        stack_tracer_utility::record_entry(__LINE__, odds_calculator_thread_source,
                                           "start_calculate");
        return;
    }
    if (board.empty()) {
        stack_tracer_utility::record_entry(__LINE__, odds_calculator_thread_source,
                                           "start_calculate");
    }
    m_input.board_size = board.size();
    m_input.start_position = 0;
    m_input.end_position = deck.size();
    start_enumeration(hands, deck, is_short_deck);
}

void odds_calculator_thread::start_enumeration(std::vector<std::vector<card>> const& hands,
                                               std::vector<card> const& deck, bool is_short_deck) {
    m_input.hands.clear();
    for (std::vector<card> const& hand : hands) {
        m_input.hands.push_back(codes_of(hand));
    }
    m_input.deck = codes_of(deck);
    m_input.is_short_deck = is_short_deck;
    m_is_stopped = false;
    start();
}

bool odds_calculator_thread::is_stopped() const {
    return m_is_stopped;
}

std::vector<std::int32_t> odds_calculator_thread::get_wins() const {
    return m_counts.wins;
}

std::vector<std::vector<std::int32_t>> odds_calculator_thread::get_win_tie() const {
    return m_counts.win_tie;
}

std::int32_t odds_calculator_thread::get_total_flop() const {
    return m_counts.total_boards;
}

void odds_calculator_thread::set_skip_step_count(unsigned int count) {
    m_skip_step = count;
}

void odds_calculator_thread::on_stop_calculation() {
    m_is_stopped = true;
}

// Each run is a thread of its own, whose overflow the crash handler must still see.
void odds_calculator_thread::run() {
    globals::ensure_thread_signal_stack();
    std::optional<odds_counts> counts = enumerate_odds(m_input, m_skip_step, m_is_stopped);
    if (counts) {
        m_counts = std::move(*counts);
    }
    emit results_ready();
}

}  // namespace poker::holdem_ledger
