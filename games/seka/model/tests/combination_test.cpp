/*
 * Checks how three cards become a hand type with a list of ranks, and how two hands compare by
 * type first and ranks second. Hands are built both through the constructor and through reset,
 * which must agree on complete hands but treat hidden cards differently. Incomplete hands get no
 * type and lose to real ones, and each incomplete side of a greater-than comparison leaves one
 * trace entry, which the fixture collects.
 */
#include <trinka_ledger/combination.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <test_support/records_traces.h>
#include <trinka_ledger/odds_calculator.h>

#include "seka_cards.h"

using seka::trinka_ledger::card;
using seka::trinka_ledger::combination;
using seka::trinka_ledger::player_simulator;
using seka::trinka_ledger::testing::cards_of;

namespace {

using SekaCombination = test_support::RecordsTraces;

combination of(std::string const& cards) {
    return combination(cards_of(cards), false);
}

}  // namespace

TEST_F(SekaCombination, HandsValueByPositionAsTheyLie) {
    struct hand_case {
        char const* cards;
        combination::type type;
        // Ranks stay in the order of the cards. Three of a kind appends the rank it is made of, so
        // "Js Jh X" gives 9, 9, 13 and then 9 again for the jacks.
        std::vector<int> ranks;
        bool determined;
    };
    hand_case const cases[] = {
        {"X Ah Kh", combination::thirty_two_points, {13, 12, 11}, true},
        // The joker counts as the second ace only when it is not first.
        {"Ah X Kh", combination::two_aces, {12, 13, 11}, true},
        {"As Ks Ts", combination::thirty_one_points, {12, 11, 8}, true},
        {"X Kh Th", combination::thirty_one_points, {13, 11, 8}, true},
        {"As Ks Qs", combination::twenty_points, {12, 11, 10}, true},
        {"Ah As Kd", combination::two_aces, {12, 12, 11}, true},
        {"As Qd Jc", combination::eleven_points, {12, 10, 9}, true},
        {"Ks Qd Jc", combination::ten_points, {11, 10, 9}, true},
        {"Ah Kh Qs", combination::twenty_one_points, {12, 11, 10}, false},
        {"Js Jh X", combination::three_jacks, {9, 9, 13, 9}, true},
        {"Kc X Kh", combination::three_kings, {11, 13, 11, 11}, true},
        {"Ac Ad Ah", combination::three_aces, {12, 12, 12, 12}, true},
        // Three tens and thirty points are never tried.
        {"Ts Th Td", combination::ten_points, {8, 8, 8}, true},
        {"Ks Qs Js", combination::twenty_points, {11, 10, 9}, true},
    };
    for (hand_case const& c : cases) {
        SCOPED_TRACE(c.cards);
        combination hand(false);
        // The result of reset is checked apart from the type: "Ah Kh Qs" returns false and still
        // has its type and ranks.
        EXPECT_EQ(hand.reset(cards_of(c.cards)), c.determined);
        EXPECT_EQ(hand.get_type(), c.type);
        EXPECT_EQ(hand.get_ranks(), c.ranks);
        EXPECT_EQ(hand.get_cards(), cards_of(c.cards));

        combination const built = of(c.cards);
        EXPECT_EQ(built.get_type(), c.type);
        EXPECT_EQ(built.get_ranks(), c.ranks);
    }
}

TEST_F(SekaCombination, TiesBreakFromTheLastRankBackwards) {
    combination const ace_queen_ten = of("As Qh Th");
    combination const king_queen_jack = of("Kc Qd Jd");
    ASSERT_EQ(ace_queen_ten.get_type(), combination::twenty_points);
    ASSERT_EQ(king_queen_jack.get_type(), combination::twenty_points);

    // Both hands are twenty points, with ranks 12, 10, 8 against 11, 10, 9. The comparison starts
    // at the back, where 9 beats 8, so the leading ace is never reached.
    EXPECT_TRUE(king_queen_jack > ace_queen_ten);
    EXPECT_TRUE(ace_queen_ten < king_queen_jack);
    EXPECT_FALSE(ace_queen_ten >= king_queen_jack);
    EXPECT_TRUE(king_queen_jack >= ace_queen_ten);
    EXPECT_FALSE(king_queen_jack == ace_queen_ten);

    combination const same_ranks = of("Kh Qs Js");
    EXPECT_TRUE(same_ranks == king_queen_jack);
    EXPECT_FALSE(same_ranks > king_queen_jack);
    EXPECT_TRUE(same_ranks >= king_queen_jack);

    // Types order before ranks: any two aces beat the best twenty points.
    EXPECT_TRUE(of("Ac Ad Ts") > of("Kh Qh Jd"));
    // The high rank is the last entry and the next one stands before it: ranks 11, 10, 9 give 9
    // and then 10.
    EXPECT_EQ(of("Kh Qh Jd").get_high_rank(), 9);
    EXPECT_EQ(of("Kh Qh Jd").get_next_high_rank(), 10);
}

TEST_F(SekaCombination, IncompleteAndHiddenHandsRankBelowEveryRealHand) {
    std::vector<card> const with_hidden = cards_of("Ah ?? Kh");

    combination const two_cards = of("Ah As");
    // The constructor drops the hidden card and keeps two, whereas reset below keeps all three.
    // Neither way yields a combination.
    combination const hidden_dropped(with_hidden, false);
    combination hidden_kept(false);
    EXPECT_FALSE(hidden_kept.reset(with_hidden));
    EXPECT_EQ(hidden_kept.get_cards().size(), 3u);
    player_simulator simulated(1, with_hidden);
    simulated.determine_rank(false);

    combination const lowest = of("Ks Qd Jc");
    ASSERT_EQ(lowest.get_type(), combination::ten_points);
    // The list points at locals and into the simulator, so all of them must outlive the loop.
    std::vector<combination const*> const incomplete = {&two_cards, &hidden_dropped, &hidden_kept,
                                                        &simulated.get_combination()};
    for (combination const* hand : incomplete) {
        EXPECT_EQ(hand->get_type(), combination::no_combination);
        EXPECT_TRUE(hand->get_ranks().empty());
        EXPECT_EQ(hand->get_high_rank(), -1);
        EXPECT_EQ(hand->get_next_high_rank(), -1);
        // Empties the log first, so that the single entry below can only come from the one
        // comparison that follows.
        take_records();
        EXPECT_TRUE(lowest > *hand);
        EXPECT_EQ(take_functions("combination"), std::vector<std::string>{"operator>"});
        EXPECT_FALSE(*hand > lowest);
        EXPECT_TRUE(*hand < lowest);
        // An incomplete hand equals itself and is not greater than itself, so the order stays
        // consistent even without ranks to compare.
        EXPECT_TRUE(*hand == *hand);
        EXPECT_FALSE(*hand > *hand);
    }
    EXPECT_EQ(hidden_dropped.get_cards().size(), 2u);
    // Both sides incomplete: one entry for each.
    take_records();
    EXPECT_FALSE(two_cards > hidden_kept);
    EXPECT_EQ(take_functions("combination"), (std::vector<std::string>{"operator>", "operator>"}));
    // The exported order table is kept as it is.
    EXPECT_EQ(combination::hand_types[combination::no_combination][0], 13);
    EXPECT_EQ(combination::hand_types[combination::no_combination][1], 13);
}
