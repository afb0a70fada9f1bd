#pragma once

#include <map>
#include <vector>

#include <trinka_ledger/card.h>
#include <trinka_ledger/combination.h>

namespace seka::trinka_ledger {

// One known hand of a showdown: the player's cards in the order received, their
// combination and the share of the showdown the player has won so far.
class player_simulator {
public:
    player_simulator(unsigned player_number, std::vector<card> const& cards);

    void set_player_number(unsigned player_number) { m_player_number = player_number; }
    unsigned get_player_number() const { return m_player_number; }
    void set_player_cards(std::vector<card> const& cards) { m_cards = cards; }
    std::vector<card> const& get_player_cards() const { return m_cards; }
    void add_winning_count(double share) { m_winning_count += share; }
    double get_winning_count() const { return m_winning_count; }
    void clear_winning_count() { m_winning_count = 0.0; }
    combination const& get_combination() const { return m_combination; }

    // A new combination of the cards as they stand, null cards included, so a hand with
    // a hidden card values as no combination.
    void determine_rank(bool short_deck);
    // Whether the player's combination ties with `other`.
    bool check_combination(combination const& other) const;

private:
    std::vector<card> m_cards;
    combination m_combination;
    unsigned m_player_number;
    double m_winning_count = 0.0;
};

// Which share of a showdown each known hand takes: the hands that tie for the best
// combination share it equally, the others take nothing. Exact and deterministic: it
// compares the hands once on the caller's thread and never throws.
class odds_calculator {
public:
    // One player per entry of `hands`, in ascending key order; the key is the player
    // number. The board cards are kept but take no part.
    odds_calculator(std::map<int, std::vector<card>> const& hands,
                    std::vector<card> const& board_cards, bool short_deck);

    void determine_players_rank();
    // Adds each winner's share, 1 / number of winners, to its winning count.
    void evaluate_hands();
    // The percentage per player number, from fresh shares on every call: 100 for a sole
    // winner (one hand alone included), 0 for the others; empty, after a call-trace
    // entry, without hands.
    std::map<unsigned, double> calculate_odds();

private:
    std::vector<player_simulator> m_players;
    std::vector<card> m_board_cards;
    bool m_short_deck;
};

}  // namespace seka::trinka_ledger
