/*
 * Tests how an odds calculator splits 100 percent among players according to their hands. Card
 * texts per player become a calculator, whose result is compared player by player with the
 * expected shares. The table covers a sole winner, ties and hands that are short or hidden, and a
 * separate test covers having no players at all.
 */
#include <trinka_ledger/odds_calculator.h>

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <globals/money.h>
#include <test_support/records_traces.h>

#include "seka_cards.h"

using seka::trinka_ledger::card;
using seka::trinka_ledger::odds_calculator;
using seka::trinka_ledger::testing::cards_of;

namespace {

using SekaShares = test_support::RecordsTraces;

using hands = std::map<int, std::string>;
using shares = std::map<unsigned, double>;

odds_calculator calculator_of(hands const& texts) {
    std::map<int, std::vector<card>> cards;
    for (auto const& [player, text] : texts) {
        cards[player] = cards_of(text);
    }
    return odds_calculator(cards, cards_of("Ts"), false);
}

// Equal sizes plus a lookup of each expected player rule out both extra and missing players. The
// count check also keeps at() from throwing. A failed ASSERT leaves just this helper, so the
// caller goes on with its next step.
void expect_shares(shares const& actual, shares const& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (auto const& [player, share] : expected) {
        ASSERT_EQ(actual.count(player), 1u) << "player " << player;
        EXPECT_TRUE(globals::is_equal(actual.at(player), share))
            << "player " << player << ": " << actual.at(player) << " for " << share;
    }
}

}  // namespace

TEST_F(SekaShares, TheBestHandsShareTheShowdownEqually) {
    struct share_case {
        char const* name;
        hands players;
        shares expected;
    };
    share_case const cases[] = {
        {"sole best", {{3, "X Ah Kh"}, {7, "Ks Qd Jc"}}, {{3, 100.0}, {7, 0.0}}},
        {"two tied for the best",
         {{1, "Kc Qd Jd"}, {2, "As Qh Th"}, {4, "Kh Qs Js"}},
         {{1, 50.0}, {2, 0.0}, {4, 50.0}}},
        {"three equal",
         {{1, "Ks Qd Jc"}, {2, "Kd Qc Jh"}, {3, "Kc Qh Js"}},
         {{1, 100.0 / 3}, {2, 100.0 / 3}, {3, 100.0 / 3}}},
        {"a two-card hand against a real one",
         {{1, "Ah As"}, {2, "Ks Qd Jc"}},
         {{1, 0.0}, {2, 100.0}}},
        {"a hidden card against a real one",
         {{1, "Ah ?? X"}, {2, "Ks Qd Jc"}},
         {{1, 0.0}, {2, 100.0}}},
        {"one hand", {{5, "Ks Qd Jc"}}, {{5, 100.0}}},
    };
    for (share_case const& c : cases) {
        SCOPED_TRACE(c.name);
        // One calculator serves both calls below, since a fresh one could not show shares carried
        // over from the first.
        odds_calculator calculator = calculator_of(c.players);
        expect_shares(calculator.calculate_odds(), c.expected);
        // Shares start afresh: a sole winner never shows 200.
        expect_shares(calculator.calculate_odds(), c.expected);
    }
}

TEST_F(SekaShares, NoHandsGiveAnEmptyResultAfterAnEntry) {
    odds_calculator calculator = calculator_of({});
    EXPECT_NO_THROW(EXPECT_TRUE(calculator.calculate_odds().empty()));
    // Taking the entries also removes them, which is why the second expectation lists
    // evaluate_hands alone.
    EXPECT_EQ(take_functions("odds_calculator"), std::vector<std::string>{"calculate_odds"});
    calculator.evaluate_hands();
    EXPECT_EQ(take_functions("odds_calculator"), std::vector<std::string>{"evaluate_hands"});
}
