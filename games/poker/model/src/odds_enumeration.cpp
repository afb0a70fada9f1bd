#include <holdem_ledger/odds_enumeration.h>

#include <algorithm>
#include <array>

#include <globals/stack_tracer.h>
#include <holdem_ledger/combination_cost_storage.h>

#include "ranking_lookups.h"
#include "source_traces.h"

namespace poker::holdem_ledger {

namespace {

using cost_type = combination_cost_storage::cost_type;
using five_cards = std::array<card_code, 5>;
using detail::seven_card_sum;

// What every hand reads of one board, made once for all of them.
struct board_view {
    five_cards cards{};
    // The board's five cards added up.
    seven_card_sum sum;
    // Made only when some hand plays omaha.
    detail::omaha_board omaha;
};

// The best cost one hand reaches on a board. Hold'em and omaha hands of checked input read
// the ranking tables with the board's shared work; input that holds a card twice or a code
// that is no card goes through the storage's checked look-ups, and any other hand size puts
// its cards into a copy of the board slot by slot.
class hand_evaluator {
public:
    hand_evaluator(std::vector<card_code> const& hand, bool is_holdem, bool is_checked,
                   combination_cost_storage const& storage)
        : m_hand(&hand), m_storage(&storage), m_is_holdem(is_holdem), m_is_checked(is_checked) {
        std::copy_n(hand.begin(), std::min(hand.size(), m_cards.size()), m_cards.begin());
        if (is_holdem && hand.size() == 2) {
            m_rule = rule::holdem;
        } else if (!is_holdem && hand.size() == 4) {
            m_rule = rule::omaha;
        } else if (!is_holdem && hand.size() == 5) {
            m_rule = rule::five_card_omaha;
        }
        if (!is_checked) {
            return;
        }
        detail::ranking_tables const& tables = storage.tables();
        m_hole = detail::sum_of<seven_card_sum>(tables, hand.data(), hand.size());
        if (m_rule == rule::omaha) {
            m_omaha = detail::omaha_hole_of<4>(tables, m_cards.data(), m_hole.suit_ranks);
        } else if (m_rule == rule::five_card_omaha) {
            m_five_card_omaha = detail::omaha_hole_of<5>(tables, m_cards.data(), m_hole.suit_ranks);
        }
    }

    // Whether the hand reads the board's omaha part.
    bool needs_omaha_board() const {
        return m_is_checked && (m_rule == rule::omaha || m_rule == rule::five_card_omaha);
    }

    cost_type best_cost(board_view const& board) const {
        if (m_is_checked) {
            detail::ranking_tables const& tables = m_storage->tables();
            switch (m_rule) {
                case rule::holdem:
                    return detail::seven_card_cost(tables, board.sum + m_hole);
                case rule::omaha:
                    return detail::best_omaha_cost(tables, board.omaha, m_omaha);
                case rule::five_card_omaha:
                    return detail::best_omaha_cost(tables, board.omaha, m_five_card_omaha);
                case rule::by_substitution:
                    break;
            }
        }
        switch (m_rule) {
            case rule::holdem:
                return m_storage->get_best_holdem_cost({m_cards[0], m_cards[1]}, board.cards);
            case rule::omaha:
                return m_storage->get_best_omaha_cost(
                    {m_cards[0], m_cards[1], m_cards[2], m_cards[3]}, board.cards);
            case rule::five_card_omaha:
                return m_storage->get_best_five_card_omaha_cost(m_cards, board.cards);
            case rule::by_substitution:
                break;
        }
        return best_by_substitution(board.cards);
    }

private:
    enum class rule { holdem, omaha, five_card_omaha, by_substitution };

    // Hold'em: the board alone and with one or two hand cards in it; omaha: with exactly two.
    cost_type best_by_substitution(five_cards const& board) const {
        five_cards slots = board;
        cost_type best = 0;
        auto const consider = [&] {
            best = std::max(best, m_storage->get_combination_cost(slots.data()));
        };
        std::vector<card_code> const& hand = *m_hand;
        if (m_is_holdem) {
            consider();
            for (card_code const hand_card : hand) {
                for (std::size_t s = 0; s < slots.size(); ++s) {
                    slots[s] = hand_card;
                    consider();
                    slots[s] = board[s];
                }
            }
        }
        for (std::size_t a = 0; a < hand.size(); ++a) {
            for (std::size_t b = a + 1; b < hand.size(); ++b) {
                for (std::size_t s = 0; s < slots.size(); ++s) {
                    for (std::size_t t = s + 1; t < slots.size(); ++t) {
                        slots[s] = hand[a];
                        slots[t] = hand[b];
                        consider();
                        slots[s] = board[s];
                        slots[t] = board[t];
                    }
                }
            }
        }
        return best;
    }

    std::vector<card_code> const* m_hand;
    combination_cost_storage const* m_storage;
    five_cards m_cards{};
    bool m_is_holdem;
    bool m_is_checked;
    rule m_rule = rule::by_substitution;
    seven_card_sum m_hole;
    detail::omaha_hole<4> m_omaha;
    detail::omaha_hole<5> m_five_card_omaha;
};

// Whether the hands' and the deck's codes are all cards of the deck, each once: then no
// board can make a hand of invalid cards, and the look-ups need no check of their own.
bool are_distinct_deck_cards(odds_enumeration_input const& input,
                             detail::ranking_tables const& tables) {
    std::array<bool, detail::card_words::by_code().size()> is_seen{};
    auto const take = [&](card_code code) {
        std::size_t const index = detail::index_of(code);
        bool const is_new =
            !is_seen[index] && (tables.cards.suit_ranks[index] & detail::not_in_deck) == 0;
        is_seen[index] = true;
        return is_new;
    };
    bool is_right = std::all_of(input.deck.begin(), input.deck.end(), take);
    for (std::vector<card_code> const& hand : input.hands) {
        is_right = is_right && std::all_of(hand.begin(), hand.end(), take);
    }
    return is_right;
}

// How many boards complete the positions fixed so far, when `still_open` more cards follow
// position `position` in a deck of `deck_size` cards: C(deck_size - 1 - position, still_open).
std::uint64_t boards_after(std::size_t position, std::size_t still_open, std::size_t deck_size) {
    std::uint64_t const free = deck_size - 1 - position;
    std::uint64_t count = 1;
    for (std::uint64_t k = 0; k < still_open; ++k) {
        count = count * (free - k) / (k + 1);
    }
    return count;
}

// The sampling of boards before the flop: the n-th board of the enumeration is evaluated when
// n modulo the step is 1. The sampler tells how many boards come before the next evaluated
// one, so that runs of skipped boards are passed at once. The step is read at every evaluated
// board: a change applies from the next one on.
class board_sampler {
public:
    explicit board_sampler(std::atomic<std::uint32_t> const& skip_step) : m_skip_step(skip_step) {}

    // Passes `count` boards when none of them is to be evaluated; whether it did.
    bool passes(std::uint64_t count) {
        if (m_gap < count) {
            return false;
        }
        m_gap -= count;
        m_board_count += count;
        return true;
    }

    // The boards to pass before the next evaluated one; they are counted as passed.
    std::uint64_t take_gap() {
        std::uint64_t const gap = m_gap;
        m_board_count += gap;
        m_gap = 0;
        return gap;
    }

    // Counts the board just evaluated and finds the gap to the next one.
    void count_evaluated() {
        ++m_board_count;
        std::uint32_t const step = m_skip_step.load(std::memory_order_relaxed);
        m_gap = step > 1 ? (step - m_board_count % step) % step : 0;
    }

private:
    std::atomic<std::uint32_t> const& m_skip_step;
    std::uint64_t m_board_count = 0;
    // The first board is evaluated.
    std::uint64_t m_gap = 0;
};

class odds_enumerator {
public:
    odds_enumerator(odds_enumeration_input const& input,
                    std::atomic<std::uint32_t> const& skip_step, std::atomic<bool> const& stop)
        : m_input(input),
          m_storage(*(input.is_short_deck ? combination_cost_storage::short_deck_storage()
                                          : combination_cost_storage::storage())),
          m_sampler(skip_step),
          m_stop(stop) {
        detail::ranking_tables const& tables = m_storage.tables();
        bool const is_holdem = !input.hands.empty() && input.hands.front().size() == 2;
        bool const is_checked = are_distinct_deck_cards(input, tables);
        m_evaluators.reserve(input.hands.size());
        for (std::vector<card_code> const& hand : input.hands) {
            m_evaluators.emplace_back(hand, is_holdem, is_checked, m_storage);
            m_needs_omaha_board = m_needs_omaha_board || m_evaluators.back().needs_omaha_board();
        }
        m_deck_sums.reserve(input.deck.size());
        for (card_code const code : input.deck) {
            m_deck_sums.push_back(detail::sum_of<seven_card_sum>(tables, &code, 1));
        }
        m_counts.wins.assign(input.hands.size(), 0);
        m_counts.win_tie.assign(odds_counts::max_hands,
                                std::vector<std::int32_t>(odds_counts::max_hands, 0));
    }

    std::optional<odds_counts> run() {
        if (m_input.hands.size() > odds_counts::max_hands) {
            stack_tracer_utility::record_entry(__LINE__, odds_enumeration_source, "enumerate_odds");
            return m_counts;
        }
        bool const is_complete =
            m_input.board_size == 0 ? enumerate_sampled_boards() : enumerate_every_board();
        return is_complete ? std::optional<odds_counts>(std::move(m_counts)) : std::nullopt;
    }

private:
    // Positions p0 < p1 < ... < p4 of the deck, each ascending; a position held by a board
    // card is fixed right after the one before it.
    bool enumerate_every_board() {
        std::size_t const deck_size = m_input.deck.size();
        std::size_t const board_size = m_input.board_size;
        auto const end_after = [&](std::size_t position, bool is_fixed) {
            return is_fixed ? std::min(position + 2, deck_size) : deck_size;
        };
        std::array<std::size_t, 5> p{};
        for (p[0] = 0; p[0] < std::min<std::size_t>(1, deck_size); ++p[0]) {
            for (p[1] = p[0] + 1; p[1] < end_after(p[0], true); ++p[1]) {
                for (p[2] = p[1] + 1; p[2] < end_after(p[1], true); ++p[2]) {
                    for (p[3] = p[2] + 1; p[3] < end_after(p[2], board_size > 3); ++p[3]) {
                        seven_card_sum const first_four =
                            sum_at(p[0]) + sum_at(p[1]) + sum_at(p[2]) + sum_at(p[3]);
                        for (p[4] = p[3] + 1; p[4] < end_after(p[3], board_size > 4); ++p[4]) {
                            if (!visit_board(p, first_four)) {
                                return false;
                            }
                        }
                    }
                }
            }
        }
        return true;
    }

    // Before the flop: every board whose first card lies in the worker's range of positions,
    // sampled; the runs of boards that hold no evaluated one are passed at once.
    bool enumerate_sampled_boards() {
        std::size_t const deck_size = m_input.deck.size();
        std::size_t const first_end = std::min(m_input.end_position, deck_size);
        std::array<std::size_t, 5> p{};
        for (p[0] = m_input.start_position; p[0] < first_end; ++p[0]) {
            if (m_sampler.passes(boards_after(p[0], 4, deck_size))) {
                continue;
            }
            for (p[1] = p[0] + 1; p[1] < deck_size; ++p[1]) {
                if (m_sampler.passes(boards_after(p[1], 3, deck_size))) {
                    continue;
                }
                for (p[2] = p[1] + 1; p[2] < deck_size; ++p[2]) {
                    if (m_sampler.passes(boards_after(p[2], 2, deck_size))) {
                        continue;
                    }
                    for (p[3] = p[2] + 1; p[3] < deck_size; ++p[3]) {
                        if (!visit_sampled_row(p)) {
                            return false;
                        }
                    }
                }
            }
        }
        return true;
    }

    // The boards whose last card follows position p[3]; false when the enumeration is to stop.
    bool visit_sampled_row(std::array<std::size_t, 5>& p) {
        std::size_t const deck_size = m_input.deck.size();
        if (m_sampler.passes(deck_size - 1 - p[3])) {
            return true;
        }
        seven_card_sum const first_four = sum_at(p[0]) + sum_at(p[1]) + sum_at(p[2]) + sum_at(p[3]);
        for (p[4] = p[3] + 1; p[4] < deck_size; ++p[4]) {
            if (m_sampler.passes(deck_size - p[4])) {
                return true;
            }
            p[4] += m_sampler.take_gap();
            if (!visit_board(p, first_four)) {
                return false;
            }
            m_sampler.count_evaluated();
        }
        return true;
    }

    seven_card_sum const& sum_at(std::size_t position) const { return m_deck_sums[position]; }

    bool visit_board(std::array<std::size_t, 5> const& p, seven_card_sum const& first_four) {
        if (m_stop.load(std::memory_order_acquire)) {
            return false;
        }
        ++m_counts.total_boards;
        if (m_evaluators.empty()) {
            stack_tracer_utility::record_entry(__LINE__, odds_enumeration_source, "enumerate_odds");
            return true;
        }
        for (std::size_t i = 0; i < p.size(); ++i) {
            m_board.cards[i] = m_input.deck[p[i]];
        }
        m_board.sum = first_four + sum_at(p[4]);
        if (m_needs_omaha_board) {
            m_board.omaha = detail::omaha_board_of(m_storage.tables(), m_board.cards.data(),
                                                   m_board.sum.key, m_board.sum.suit_ranks);
        }
        count_best_hands();
        return true;
    }

    void count_best_hands() {
        cost_type best = 0;
        std::size_t holder_count = 0;
        for (std::size_t hand = 0; hand < m_evaluators.size(); ++hand) {
            cost_type const cost = m_evaluators[hand].best_cost(m_board);
            if (hand == 0 || cost > best) {
                best = cost;
                holder_count = 0;
            }
            if (cost == best) {
                m_holders[holder_count++] = hand;
            }
        }
        if (holder_count == 1) {
            ++m_counts.wins[m_holders[0]];
            return;
        }
        for (std::size_t i = 0; i < holder_count; ++i) {
            ++m_counts.win_tie[m_holders[i]][holder_count - 1];
        }
    }

    odds_enumeration_input const& m_input;
    combination_cost_storage const& m_storage;
    board_sampler m_sampler;
    std::atomic<bool> const& m_stop;
    std::vector<hand_evaluator> m_evaluators;
    bool m_needs_omaha_board = false;
    // The sum of each deck card's words, by position.
    std::vector<seven_card_sum> m_deck_sums;
    odds_counts m_counts;
    board_view m_board;
    std::array<std::size_t, odds_counts::max_hands> m_holders{};
};

}  // namespace

std::optional<odds_counts> enumerate_odds(odds_enumeration_input const& input,
                                          std::atomic<std::uint32_t> const& skip_step,
                                          std::atomic<bool> const& stop) {
    return odds_enumerator(input, skip_step, stop).run();
}

}  // namespace poker::holdem_ledger
