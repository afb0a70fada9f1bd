/*
 * Shares the win among the players holding the best combination and gives each player's part as a
 * percentage. calculate_odds runs the stages in a fixed order: clear the old shares, rank every
 * hand, then sort and split. No further cards are dealt here, so the result describes the hands as
 * given and is not an average over possible draws. Sorting reorders m_players, which is why the
 * results are keyed by player number.
 */
#include <trinka_ledger/odds_calculator.h>

#include <algorithm>
#include <cstddef>

#include <globals/stack_tracer.h>

#include "source_traces.h"

namespace seka::trinka_ledger {

player_simulator::player_simulator(unsigned player_number, std::vector<card> const& cards)
    : m_cards(cards), m_combination(true), m_player_number(player_number) {}

void player_simulator::determine_rank(bool short_deck) {
    m_combination = combination(short_deck);
    m_combination.determine_rank(m_cards);
}

bool player_simulator::check_combination(combination const& other) const {
    // Two combinations tie when neither beats the other.
    return !(m_combination > other) && !(m_combination < other);
}

odds_calculator::odds_calculator(std::map<int, std::vector<card>> const& hands,
                                 std::vector<card> const& board_cards, bool short_deck)
    : m_board_cards(board_cards), m_short_deck(short_deck) {
    for (auto const& [player, cards] : hands) {
        m_players.emplace_back(static_cast<unsigned>(player), cards);
    }
}

void odds_calculator::determine_players_rank() {
    for (player_simulator& player : m_players) {
        player.determine_rank(m_short_deck);
    }
}

void odds_calculator::evaluate_hands() {
    if (m_players.empty()) {
        stack_tracer_utility::record_entry(__LINE__, odds_calculator_source, "evaluate_hands");
        return;
    }
    // With the best hands first, all ties for the win stand together at the front, and counting
    // can stop at the first weaker hand.
    std::stable_sort(m_players.begin(), m_players.end(),
                     [](player_simulator const& a, player_simulator const& b) {
                         return a.get_combination() > b.get_combination();
                     });
    combination const best = m_players.front().get_combination();
    std::size_t winners = 1;
    while (winners < m_players.size() && m_players[winners].check_combination(best)) {
        ++winners;
    }
    // One win is split evenly: with two tied hands out of three, each of the two gets 0.5,
    // reported as 50, and the third stays at 0.
    for (std::size_t i = 0; i < winners; ++i) {
        m_players[i].add_winning_count(1.0 / static_cast<double>(winners));
    }
}

std::map<unsigned, double> odds_calculator::calculate_odds() {
    std::map<unsigned, double> percentages;
    if (m_players.empty()) {
        stack_tracer_utility::record_entry(__LINE__, odds_calculator_source, "calculate_odds");
        return percentages;
    }
    // Shares are computed afresh: a second call must not add them again.
    for (player_simulator& player : m_players) {
        player.clear_winning_count();
    }
    determine_players_rank();
    evaluate_hands();
    for (player_simulator const& player : m_players) {
        bool const added =
            percentages.emplace(player.get_player_number(), player.get_winning_count() * 100.0)
                .second;
        if (!added) {
            stack_tracer_utility::record_entry(__LINE__, odds_calculator_source, "calculate_odds");
        }
    }
    return percentages;
}

}  // namespace seka::trinka_ledger
