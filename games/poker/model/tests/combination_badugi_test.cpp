/*
 * Checks how a badugi hand is evaluated and compared: out of the first four cards it picks the
 * largest set without a shared suit or rank, turns the set's size into a type and its ranks into a
 * cost, and keeps the picked cards sorted. Comparison goes by type first and then by cost, where
 * the lower cost wins. take_entries hands over the recorded trace entries and empties the list, so
 * a test can tell a silent result from a recorded one.
 */
#include <holdem_ledger/combination_badugi.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "playing_cards.h"
#include "trace_recording.h"

using poker::holdem_ledger::card;
using poker::holdem_ledger::combination;
using poker::holdem_ledger::combination_badugi;
using poker::holdem_ledger::testing::cards_of;
using poker::holdem_ledger::testing::RecordsTraces;

namespace {

std::string const badugi_file = "games/poker/model/src/combination_badugi";

using BadugiEntries = RecordsTraces;

}  // namespace

// Costs are rank sets: bit 0 for the ace, bit rank + 1 for two (bit 1) to king (bit 12).
TEST_F(BadugiEntries, ChoosesTheLargestSetOfDifferentSuitsAndRanks) {
    struct badugi_case {
        char const* name;
        char const* hand;
        combination::type type;
        int cost;
        // Highest rank first, the ace last.
        char const* cards;
    };
    // Traced for the mixed hand: the king gives 4096, the seven (rank 5) bit 6 or 64, the four
    // (rank 2) bit 3 or 8 and the ace 1, together 4169. Between sets of equal size the lower cost
    // is kept: in Ah Kh Qd Jc the ace is preferred to the king, 2048 + 1024 + 1 = 3073.
    badugi_case const cases[] = {
        {"the best hand", "As 2h 3d 4c", combination::badugi_four, 15, "4c 3d 2h As"},
        {"the worst four", "Ks Qh Jd Tc", combination::badugi_four, 7680, "Ks Qh Jd Tc"},
        {"mixed", "7h 4c Kd As", combination::badugi_four, 4169, "Kd 7h 4c As"},
        // King of spades and two of diamonds tie with it and come later.
        {"a pair and a shared suit", "Ks Kh 2d 3d", combination::badugi_two, 4098, "Kh 2d"},
        {"four aces: the first found", "Ac Ad Ah As", combination::badugi_one, 1, "As"},
        {"one suit: the lowest card", "2s 3s 4s 5s", combination::badugi_one, 2, "2s"},
        {"two of one suit: the lower stays", "Ah Kh Qd Jc", combination::badugi_three, 3073,
         "Qd Jc Ah"},
        {"the same card twice", "5c 5c 2d 3h", combination::badugi_three, 22, "5c 3h 2d"},
        {"only the first four cards", "Ks Qh Jd Tc As", combination::badugi_four, 7680,
         "Ks Qh Jd Tc"},
        {"three cards", "4c 4d 7c", combination::badugi_two, 72, "7c 4d"},
        {"two cards", "9s 3h", combination::badugi_two, 260, "9s 3h"},
        {"one card", "Kd", combination::badugi_one, 4096, "Kd"},
    };
    for (badugi_case const& c : cases) {
        SCOPED_TRACE(c.name);
        combination_badugi const result(cards_of(c.hand));
        EXPECT_EQ(result.get_type(), c.type);
        EXPECT_EQ(result.get_cost(), c.cost);
        EXPECT_EQ(result.get_cards(), cards_of(c.cards));
        EXPECT_TRUE(take_entries().empty());
    }
}

TEST_F(BadugiEntries, HiddenCardsTakeNoPartAndNothingChosenIsNone) {
    // Two hidden cards leave a single entry, and the rest is judged as a two-card hand: 2 for the
    // two and 4 for the three give 6.
    combination_badugi const half_hidden(cards_of("?? 2d ?? 3h"));
    EXPECT_EQ(half_hidden.get_type(), combination::badugi_two);
    EXPECT_EQ(half_hidden.get_cost(), 6);
    EXPECT_EQ(half_hidden.get_cards(), cards_of("3h 2d"));
    EXPECT_EQ(take_entries(), std::vector<std::string>{badugi_file + " combination_badugi"});

    combination_badugi const hidden(cards_of("?? ?? ?? ??"));
    combination_badugi const empty(std::vector<card>{});
    // An evaluated hand with nothing chosen costs 0xFFFF, above the 7680 of the worst four; the
    // hand further down that was never evaluated has the same type but cost 0.
    for (combination_badugi const* nothing : {&hidden, &empty}) {
        EXPECT_EQ(nothing->get_type(), combination::none);
        EXPECT_EQ(nothing->get_cost(), 0xFFFF);
        EXPECT_TRUE(nothing->get_cards().empty());
    }
    EXPECT_EQ(take_entries(), (std::vector<std::string>{badugi_file + " combination_badugi",
                                                        badugi_file + " combination_badugi",
                                                        badugi_file + " combination_badugi"}));

    combination_badugi const not_evaluated;
    EXPECT_EQ(not_evaluated.get_type(), combination::none);
    EXPECT_EQ(not_evaluated.get_cost(), 0);
    EXPECT_TRUE(not_evaluated.get_cards().empty());
}

TEST_F(BadugiEntries, MoreCardsWinThenLowerCards) {
    // The costs are 7680, 7, 15 and 29 (1 + 4 + 8 + 16 for ace, three, four and five). The worst
    // four beats the best three although 7680 is far above 7, so size has to be compared before
    // cost.
    combination_badugi const worst_four(cards_of("Ks Qh Jd Tc"));
    combination_badugi const best_three(cards_of("As 2h 3d 3c"));
    combination_badugi const best_four(cards_of("As 2h 3d 4c"));
    combination_badugi const next_four(cards_of("As 3h 4d 5c"));
    // Same ranks in other suits: the cost holds no suit, so both hands cost 15 and tie.
    combination_badugi const best_four_again(cards_of("Ad 2c 3h 4s"));
    ASSERT_EQ(next_four.get_cost(), 29);

    EXPECT_TRUE(worst_four > best_three);
    EXPECT_FALSE(best_three > worst_four);
    EXPECT_TRUE(best_three < worst_four);
    EXPECT_TRUE(best_four > next_four);
    EXPECT_TRUE(best_four >= next_four);
    EXPECT_FALSE(best_four < next_four);
    EXPECT_TRUE(next_four < best_four);

    EXPECT_FALSE(best_four > best_four_again);
    EXPECT_FALSE(best_four_again > best_four);
    EXPECT_TRUE(best_four >= best_four_again);
    EXPECT_TRUE(best_four_again >= best_four);
    EXPECT_TRUE(best_four == best_four_again);
    EXPECT_TRUE(take_entries().empty());
}

// "none" ranks below every badugi, though its ranking position is the highest.
TEST_F(BadugiEntries, NoneRanksBelowEveryBadugi) {
    combination_badugi const worst_one(cards_of("Kd"));
    combination_badugi const nothing(std::vector<card>{});
    combination_badugi const not_evaluated;
    // Drops what building the hands recorded, so that the last check sees the comparisons alone.
    take_entries();

    EXPECT_TRUE(worst_one > nothing);
    EXPECT_FALSE(nothing > worst_one);
    EXPECT_TRUE(nothing < worst_one);
    EXPECT_FALSE(nothing >= worst_one);
    EXPECT_TRUE(worst_one > not_evaluated);
    // The costs differ, 0xFFFF against 0, yet neither hand is greater: between two hands of type
    // none the cost must not decide.
    EXPECT_FALSE(nothing > not_evaluated);
    EXPECT_FALSE(not_evaluated > nothing);
    EXPECT_TRUE(nothing >= not_evaluated);
    EXPECT_TRUE(take_entries().empty());
}

TEST_F(BadugiEntries, AComparisonWithAPokerHandIsRecorded) {
    // Ten to ace in hearts still loses to a lone king, so the answer is no measure of strength
    // across the two games; the entry marks the mixed comparison.
    combination const poker_hand(cards_of("Qh Jh Th"), cards_of("Ah Kh"), false);
    combination_badugi const badugi(cards_of("Kd"));
    EXPECT_TRUE(badugi > poker_hand);
    EXPECT_EQ(take_entries(), std::vector<std::string>{badugi_file + " operator>"});
}

TEST_F(BadugiEntries, SetHandParamNamesTheSetSize) {
    combination_badugi const badugi;
    EXPECT_EQ(badugi.setHandParam(1), combination::badugi_one);
    EXPECT_EQ(badugi.setHandParam(2), combination::badugi_two);
    EXPECT_EQ(badugi.setHandParam(3), combination::badugi_three);
    EXPECT_EQ(badugi.setHandParam(4), combination::badugi_four);
    EXPECT_TRUE(take_entries().empty());
    // The size must lie between 1 and 4; outside that range the result is none, with one entry per
    // call.
    for (int count : {0, 5, -1}) {
        SCOPED_TRACE(count);
        EXPECT_EQ(badugi.setHandParam(count), combination::none);
        EXPECT_EQ(take_entries(), std::vector<std::string>{badugi_file + " setHandParam"});
    }
}

TEST_F(BadugiEntries, ConflictsAreSharedSuitsOrRanks) {
    struct conflict_case {
        char const* cards;
        int count;
        bool has_conflict;
    };
    // The count limits how many cards are looked at. With As 2h 3d 4c 4s a count of 4 stops before
    // the second four and finds nothing, while a count of 5 meets it. Counts of 1, 0 and -3 leave
    // no pair to compare and record nothing.
    conflict_case const cases[] = {
        {"As 2h 3d 4c", 4, false},    {"As 2s", 2, true},          {"As Ah", 2, true},
        {"As 2s", 1, false},          {"As 2s", 0, false},         {"As 2s", -3, false},
        {"As 2h 3d 4c 4s", 4, false}, {"As 2h 3d 4c 4s", 5, true},
    };
    combination_badugi const badugi;
    for (conflict_case const& c : cases) {
        SCOPED_TRACE(std::string(c.cards) + " count " + std::to_string(c.count));
        std::vector<card> const cards = cards_of(c.cards);
        EXPECT_EQ(badugi.has_badugi_conflict(cards.data(), c.count), c.has_conflict);
    }
    EXPECT_TRUE(take_entries().empty());
    // A null pointer is answered with false as well but, unlike a small count, it is recorded.
    EXPECT_FALSE(badugi.has_badugi_conflict(nullptr, 2));
    EXPECT_EQ(take_entries(), std::vector<std::string>{badugi_file + " has_badugi_conflict"});
}
