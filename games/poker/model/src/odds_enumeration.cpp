#include <holdem_ledger/odds_enumeration.h>

#include <algorithm>
#include <array>

#include <globals/stack_tracer.h>
#include <holdem_ledger/combination_cost_storage.h>

namespace poker::holdem_ledger {

namespace {

char const* const source_file = "games/poker/model/src/odds_enumeration";

using cost_type = combination_cost_storage::cost_type;
using five_cards = std::array<card_code, 5>;

// The best cost one hand reaches on a board. The common hand sizes go to the storage's
// best-cost look-ups; any other size puts its cards into a copy of the board slot by slot.
class hand_evaluator {
public:
    hand_evaluator(std::vector<card_code> const& hand, bool is_holdem,
                   combination_cost_storage const& storage)
        : m_hand(&hand), m_storage(&storage), m_is_holdem(is_holdem) {
        std::copy_n(hand.begin(), std::min(hand.size(), m_cards.size()), m_cards.begin());
        if (is_holdem && hand.size() == 2) {
            m_rule = rule::holdem;
        } else if (!is_holdem && hand.size() == 4) {
            m_rule = rule::omaha;
        } else if (!is_holdem && hand.size() == 5) {
            m_rule = rule::five_card_omaha;
        }
    }

    cost_type best_cost(five_cards const& board) const {
        switch (m_rule) {
            case rule::holdem:
                return m_storage->get_best_holdem_cost({m_cards[0], m_cards[1]}, board);
            case rule::omaha:
                return m_storage->get_best_omaha_cost(
                    {m_cards[0], m_cards[1], m_cards[2], m_cards[3]}, board);
            case rule::five_card_omaha:
                return m_storage->get_best_five_card_omaha_cost(m_cards, board);
            case rule::by_substitution:
                break;
        }
        return best_by_substitution(board);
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
    rule m_rule = rule::by_substitution;
};

// Counts the sampling of boards before the flop: the n-th board is evaluated when
// n modulo the step is 1. The boards come in rows that share their first four cards; the
// sampler tells for each row which of its boards are evaluated, so that the skipped ones
// cost nothing. The step is read once per row, and a change applies from the next row on.
class board_sampler {
public:
    struct row {
        std::size_t first;
        std::size_t stride;
    };

    explicit board_sampler(std::atomic<std::uint32_t> const& skip_step)
        : m_skip_step(skip_step), m_step(skip_step.load(std::memory_order_relaxed)) {}

    // Of the next `count` boards, those at first, first + stride, ... are evaluated.
    row next_row(std::size_t count) {
        std::uint32_t const step = m_skip_step.load(std::memory_order_relaxed);
        if (step != m_step) {
            m_step = step;
            m_remainder = step > 1 ? m_board_count % step : 0;
        }
        m_board_count += count;
        if (step <= 1) {
            return {0, 1};
        }
        // Board j of the row (from 1) is the (count before + j)-th: evaluated when
        // remainder + j is 1 modulo the step.
        // Rows are shorter than the usual steps: subtracting beats dividing.
        std::uint64_t first = step + 1 - m_remainder;
        if (first > step) {
            first -= step;
        }
        m_remainder += count;
        while (m_remainder >= step) {
            m_remainder -= step;
        }
        return {static_cast<std::size_t>(first - 1), step};
    }

private:
    std::atomic<std::uint32_t> const& m_skip_step;
    std::uint64_t m_board_count = 0;
    std::uint32_t m_step;
    std::uint64_t m_remainder = 0;
};

class odds_enumerator {
public:
    odds_enumerator(odds_enumeration_input const& input,
                    std::atomic<std::uint32_t> const& skip_step, std::atomic<bool> const& stop)
        : m_input(input), m_sampler(skip_step), m_stop(stop) {
        combination_cost_storage const& storage =
            *(input.is_short_deck ? combination_cost_storage::short_deck_storage()
                                  : combination_cost_storage::storage());
        bool const is_holdem = !input.hands.empty() && input.hands.front().size() == 2;
        m_evaluators.reserve(input.hands.size());
        for (std::vector<card_code> const& hand : input.hands) {
            m_evaluators.emplace_back(hand, is_holdem, storage);
        }
        m_counts.wins.assign(input.hands.size(), 0);
        m_counts.win_tie.assign(odds_counts::max_hands,
                                std::vector<std::int32_t>(odds_counts::max_hands, 0));
    }

    std::optional<odds_counts> run() {
        if (m_input.hands.size() > odds_counts::max_hands) {
            stack_tracer_utility::record_entry(__LINE__, source_file, "enumerate_odds");
            return m_counts;
        }
        return enumerate() ? std::optional<odds_counts>(std::move(m_counts)) : std::nullopt;
    }

private:
    // Positions p0 < p1 < ... < p4 of the deck, each ascending; a position held by a board
    // card is fixed right after the one before it.
    bool enumerate() {
        std::vector<card_code> const& deck = m_input.deck;
        std::size_t const board_size = m_input.board_size;
        std::size_t const first_begin = board_size > 0 ? 0 : m_input.start_position;
        std::size_t const first_end =
            std::min(board_size > 0 ? std::size_t{1} : m_input.end_position, deck.size());
        auto const end_after = [&](std::size_t position, bool is_fixed) {
            return is_fixed ? std::min(position + 2, deck.size()) : deck.size();
        };
        for (std::size_t p0 = first_begin; p0 < first_end; ++p0) {
            m_board[0] = deck[p0];
            for (std::size_t p1 = p0 + 1; p1 < end_after(p0, board_size > 0); ++p1) {
                m_board[1] = deck[p1];
                for (std::size_t p2 = p1 + 1; p2 < end_after(p1, board_size > 0); ++p2) {
                    m_board[2] = deck[p2];
                    for (std::size_t p3 = p2 + 1; p3 < end_after(p2, board_size > 3); ++p3) {
                        m_board[3] = deck[p3];
                        if (!visit_row(p3 + 1, end_after(p3, board_size > 4))) {
                            return false;
                        }
                    }
                }
            }
        }
        return true;
    }

    // The boards whose last card stands at a deck position from `begin` to below `end`;
    // false when the enumeration is to stop.
    bool visit_row(std::size_t begin, std::size_t end) {
        board_sampler::row sampled{0, 1};
        if (m_input.board_size == 0) {
            sampled = m_sampler.next_row(end - begin);
        }
        for (std::size_t p4 = begin + sampled.first; p4 < end; p4 += sampled.stride) {
            m_board[4] = m_input.deck[p4];
            if (!visit_board()) {
                return false;
            }
        }
        return true;
    }

    bool visit_board() {
        if (m_stop.load(std::memory_order_acquire)) {
            return false;
        }
        ++m_counts.total_boards;
        if (m_evaluators.empty()) {
            stack_tracer_utility::record_entry(__LINE__, source_file, "enumerate_odds");
            return true;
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
    board_sampler m_sampler;
    std::atomic<bool> const& m_stop;
    std::vector<hand_evaluator> m_evaluators;
    odds_counts m_counts;
    five_cards m_board{};
    std::array<std::size_t, odds_counts::max_hands> m_holders{};
};

}  // namespace

std::optional<odds_counts> enumerate_odds(odds_enumeration_input const& input,
                                          std::atomic<std::uint32_t> const& skip_step,
                                          std::atomic<bool> const& stop) {
    return odds_enumerator(input, skip_step, stop).run();
}

}  // namespace poker::holdem_ledger
