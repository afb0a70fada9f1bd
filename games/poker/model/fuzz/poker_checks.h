#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include <database/kinds.h>
#include <fuzz_support/money.h>
#include <fuzz_support/reading.h>
#include <fuzz_support/table_bench.h>
#include <fuzz_support/table_play.h>
#include <holdem_ledger/board.h>
#include <holdem_ledger/card.h>
#include <holdem_ledger/match.h>
#include <holdem_ledger/step.h>
#include <holdem_ledger/table_options.h>
#include <session/table_session.h>

#include "../tests/poker_events.h"

// The poker targets' kept tables, and what a poker table must keep whatever the server
// sends, checked around each step by both poker targets that play steps:
// - money is neither made nor lost: wagers, collections and wins move it between
//   the seats' balances (the match's), their bets and the pots, and only a cash-out
//   adds to it; counted while the board and the match have the same seats, as a
//   seat the match does not have has no balance to move;
// - every amount stays a finite number: a step whose sums would pass the largest
//   double moves no money, so no balance (the match's or the table's), bet, pot or
//   share of a pot becomes infinite or NaN;
// - no card is twice on the board (the flop, the second flop, each seat's current
//   hand) when it was not before and the step brings cards that are neither on the
//   board nor twice among themselves;
// - no hand holds more cards than a deck.
namespace poker_fuzz {

namespace ledger = poker::holdem_ledger;
namespace db = vantorin::database;

namespace detail {

// The money on the table; none counted while board and match differ in seats.
inline std::optional<fuzz_support::money> money_on(db::table const& table) {
    auto const* const board = dynamic_cast<ledger::board const*>(table.get_board(0));
    auto const* const match = dynamic_cast<ledger::match const*>(table.get_match(0));
    if (board == nullptr || match == nullptr ||
        board->get_seats()->size() != match->get_seats().size()) {
        return std::nullopt;
    }
    fuzz_support::money counted;
    for (std::size_t index = 0; index < board->get_seats()->size(); ++index) {
        counted.add((*board->get_seats())[index].bet);
        counted.add(match->get_balance(static_cast<unsigned>(index + 1)));
    }
    for (ledger::board::pot const& pot : *board->get_pots()) {
        counted.add(pot.value);
    }
    return counted;
}

// Every amount on the table, the match's balances too, whatever the seats of board and
// match: only whether each is finite counts.
inline fuzz_support::money amounts_on(db::table const& table) {
    fuzz_support::money noted;
    fuzz_support::note_amounts(noted, dynamic_cast<ledger::board const*>(table.get_board(0)),
                               table);
    if (auto const* const match = dynamic_cast<ledger::match const*>(table.get_match(0))) {
        for (unsigned seat = 1; seat <= match->get_seats().size(); ++seat) {
            noted.note(match->get_balance(seat));
        }
    }
    return noted;
}

using card_key = std::pair<int, int>;

inline card_key key_of(ledger::card const& card) {
    return {static_cast<int>(card.suit), static_cast<int>(card.rank)};
}

// How often each card lies on the board; null cards are no cards.
inline std::map<card_key, int> cards_on(ledger::board const& board) {
    std::map<card_key, int> counted;
    auto const count = [&counted](std::vector<ledger::card> const& cards) {
        for (ledger::card const& card : cards) {
            if (!card.is_null()) {
                ++counted[key_of(card)];
            }
        }
    };
    count(*board.get_flop());
    count(*board.get_second_flop());
    for (ledger::board::seat const& seat : *board.get_seats()) {
        if (!seat.cards.get_list().empty()) {
            count(seat.cards.get_list().back());
        }
    }
    return counted;
}

inline bool has_twice(std::map<card_key, int> const& counted) {
    for (auto const& [card, count] : counted) {
        if (count > 1) {
            return true;
        }
    }
    return false;
}

// The cards the step puts on the board: of a discard, the cards drawn.
inline std::vector<ledger::card> new_cards_of(ledger::step const& step) {
    std::vector<ledger::card> const& cards = step.get_cards();
    if (step.get_type() != ledger::step::discard_cards) {
        return cards;
    }
    std::vector<ledger::card> drawn;
    for (std::size_t index = 1; index < cards.size(); index += 2) {
        drawn.push_back(cards[index]);
    }
    return drawn;
}

}  // namespace detail

// Checks the table around steps. A step, or a replayed group of steps, is checked
// from its before to its after; object data between steps only sets the new
// starting point.
class table_watch : public fuzz_support::line_watch<ledger::step> {
public:
    explicit table_watch(db::table const& table) : m_table(table) {}

    void before_step(ledger::step const& step) override { before({&step}); }
    void after_step(ledger::step const& step) override { after({&step}); }

    void before(std::vector<ledger::step const*> const& steps) {
        m_money = detail::money_on(m_table);
        m_were_amounts_finite = detail::amounts_on(m_table).is_finite();
        m_is_card_check_due = false;
        auto const* const board = board_of();
        if (board == nullptr) {
            return;
        }
        std::map<detail::card_key, int> counted = detail::cards_on(*board);
        if (detail::has_twice(counted)) {
            return;
        }
        for (ledger::step const* step : steps) {
            for (ledger::card const& card : detail::new_cards_of(*step)) {
                if (!card.is_null() && ++counted[detail::key_of(card)] > 1) {
                    return;
                }
            }
        }
        m_is_card_check_due = true;
    }

    void after(std::vector<ledger::step const*> const& steps) {
        check_money(steps);
        auto const* const board = board_of();
        if (board == nullptr) {
            return;
        }
        if (m_is_card_check_due && detail::has_twice(detail::cards_on(*board))) {
            fuzz_support::fail("a step put a card on the board twice",
                               board->serialize(protocol::utilities::json).to_string());
        }
        for (ledger::board::seat const& seat : *board->get_seats()) {
            for (std::vector<ledger::card> const& hand : seat.cards.get_list()) {
                if (hand.size() > ledger::board::max_hand_size) {
                    fuzz_support::fail("a hand holds more cards than a deck");
                }
            }
        }
    }

private:
    ledger::board const* board_of() const {
        return dynamic_cast<ledger::board const*>(m_table.get_board(0));
    }

    void check_money(std::vector<ledger::step const*> const& steps) const {
        if (m_were_amounts_finite && !detail::amounts_on(m_table).is_finite()) {
            fuzz_support::fail(
                "a step left an amount that is no finite number",
                fmt::format("step type {}", static_cast<unsigned>(steps.front()->get_type())));
        }
        for (ledger::step const* step : steps) {
            if (step->get_type() == ledger::step::cash_out_players) {
                return;
            }
        }
        std::optional<fuzz_support::money> const now = detail::money_on(m_table);
        if (!m_money || !now || !m_money->is_finite() || !now->is_finite()) {
            return;
        }
        if (!now->is_same_as(*m_money)) {
            fuzz_support::fail("a step made or lost money",
                               fmt::format("step type {}: {} before, {} after",
                                           static_cast<unsigned>(steps.front()->get_type()),
                                           m_money->total(), now->total()));
        }
    }

    db::table const& m_table;
    std::optional<fuzz_support::money> m_money;
    bool m_were_amounts_finite = false;
    bool m_is_card_check_due = false;
};

// The bench of the poker targets: poker's models built on the creation events, and
// its step events, as the director builds and registers them.
inline fuzz_support::table_bench& bench() {
    static auto* const made = new fuzz_support::table_bench([](session::table_session& tables) {
        ledger::testing::register_poker_events();
        tables.use_models(3, session::models_of<ledger::match, ledger::board, ledger::table_options,
                                                ledger::table_category_options>());
    });
    return *made;
}

}  // namespace poker_fuzz
