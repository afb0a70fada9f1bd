/*
 * Checks which five cards a combination picks from a hand and a board, how it orders them, and the
 * type, ranks and cost it reports. Expected results come from a table of hands worked by hand, and
 * for random hands from the cost storage of the same deck, so the choice is checked against a
 * second search. Tests on the CombinationEntries fixture also take the diagnostic entries that the
 * calls record. Taking them empties the record, so a comparison covers what was recorded since the
 * previous take, and a take left out would spill entries into the next check. The later tests
 * cover hands before the flop, cards that cannot take part, comparisons and the order of hand
 * types in both decks.
 */
#include <holdem_ledger/combination.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <holdem_ledger/combination_cost_storage.h>

#include "playing_cards.h"
#include "reference_ranking.h"
#include "trace_recording.h"

using poker::holdem_ledger::card;
using poker::holdem_ledger::card_code;
using poker::holdem_ledger::combination;
using poker::holdem_ledger::combination_cost_storage;
using poker::holdem_ledger::testing::cards_of;
using poker::holdem_ledger::testing::RecordsTraces;
namespace testing_ = poker::holdem_ledger::testing;

namespace {

// Expected entries are this path without an extension, a space and the function's name, so
// renaming a recording function in combination changes the expected strings below.
std::string const combination_file = "games/poker/model/src/combination";

// The two decks have separate cost tables. A cost means something only beside costs of the same
// deck, so the flag must match the one given to the combination under test.
combination_cost_storage const* storage_of(bool is_short_deck) {
    return is_short_deck ? combination_cost_storage::short_deck_storage()
                         : combination_cost_storage::storage();
}

// The storage gets a bare pointer and no length, so the vector must hold five cards. An empty
// result must not be passed here.
combination::cost_type cost_of(std::vector<card> const& five, bool is_short_deck) {
    return storage_of(is_short_deck)->get_combination_cost(five.data());
}

// Dropping the suits lets a test accept any of several tied choices while still checking the ranks
// and their order.
std::vector<int> ranks_of(std::vector<card> const& cards) {
    std::vector<int> ranks;
    for (card const& c : cards) {
        ranks.push_back(c.rank);
    }
    return ranks;
}

using CombinationEntries = RecordsTraces;

// One evaluation with its expected result. The card strings are parsed by cards_of, and the
// expected cards are compared in order, so a row fixes the arrangement as well as the choice.
struct flop_case {
    char const* name;
    bool is_short_deck;
    char const* hand;
    char const* board;
    combination::type type;
    // In display order.
    char const* cards;
    // The two ranks follow the type and not simply the highest cards. A full house of threes over
    // nines gives three, then nine; a pair of jacks with a nine as best kicker gives jack, then
    // nine; the straight from ace to five gives five, then four.
    int high_rank;
    int next_high_rank;
    // From the published tables; 0: whatever the storage gives the expected cards.
    int cost;
};

// Hands worked by hand. Where candidates tie, the first in the order of weighing stays:
// the board's first five cards, then four board cards with one hand card, then three board
// cards with two hand cards.
flop_case const flop_cases[] = {
    {"straight flush from both hands", false, "As Ks", "Qs Js Ts 2d 3c",
     combination::straight_flush, "Ts Js Qs Ks As", card::ace, card::king, 7462},
    // The hand's five of diamonds makes the same straight later and does not replace it.
    {"the board's straight stays", false, "5d 2c", "9s 8h 7d 6c 5s", combination::straight,
     "5s 6c 7d 8h 9s", card::nine, card::eight, 0},
    {"ace-low straight", false, "Ac 2d", "3s 4h 5c Kd Qs", combination::straight, "Ac 2d 3s 4h 5c",
     card::five, card::four, 5854},
    {"ace-low straight flush", false, "As 2s", "3s 4s 5s Kd Qh", combination::straight_flush,
     "As 2s 3s 4s 5s", card::five, card::four, 7453},
    {"short deck ace-low straight", true, "Ac 6d", "7h 8s 9c Kd Qs", combination::straight,
     "Ac 6d 7h 8s 9c", card::nine, card::eight, 877},
    {"short deck ace-low straight flush", true, "Ah 6h", "7h 8h 9h Kd Qs",
     combination::straight_flush, "Ah 6h 7h 8h 9h", card::nine, card::eight, 1399},
    {"ace to nine is no straight in the full deck", false, "Ac 6d", "7h 8s 9c Kd Qs",
     combination::high_card, "8s 9c Qs Kd Ac", card::ace, card::king, 0},
    {"short deck trips beat a straight", true, "Tc Td", "6h 7s 8d 9c Th", combination::trips,
     "8d 9c Th Tc Td", card::ten, card::nine, 0},
    {"the full deck's straight beats trips", false, "Tc Td", "6h 7s 8d 9c Th",
     combination::straight, "6h 7s 8d 9c Th", card::ten, card::nine, 0},
    {"omaha takes exactly two hole cards: trips, not quads", false, "As Ah Ad Kc", "Ac 7d 2h",
     combination::trips, "2h 7d Ac As Ah", card::ace, card::seven, 0},
    {"omaha: no flush from one suited hole card", false, "Ah Ad Kh Kd", "2s 5s 7s 9s Js",
     combination::pair, "7s 9s Js Ah Ad", card::ace, card::jack, 0},
    {"omaha flush from two suited hole cards", false, "Ah Ks Kh Qs", "2s 5s 7s 9d Jd",
     combination::flush, "2s 5s 7s Qs Ks", card::king, card::queen, 0},
    {"two pair, kicker first", false, "Kc Kd", "5s 5h Ac 2d 7c", combination::two_pair,
     "Ac 5s 5h Kc Kd", card::king, card::five, 0},
    {"full house, pair first", false, "3c 3d", "3h 9s 9d Kc 2h", combination::full_house,
     "9s 9d 3h 3c 3d", card::three, card::nine, 0},
    {"quads, kicker first", false, "7c 7d", "7h 7s Kd 2c 3c", combination::quads, "Kd 7h 7s 7c 7d",
     card::seven, card::king, 0},
    {"pair, kickers ascending first", false, "Jc 4d", "Js 9h 6c 3d 2s", combination::pair,
     "4d 6c 9h Js Jc", card::jack, card::nine, 0},
    {"flush from one hand card", false, "Ah 2c", "Kh 9h 5h 3h Qd", combination::flush,
     "3h 5h 9h Kh Ah", card::ace, card::king, 0},
    {"high card", false, "Ah 2c", "Kd 9s 7h 4c 3d", combination::high_card, "4c 7h 9s Kd Ah",
     card::ace, card::king, 0},
    {"the flop alone", false, "Ah Kh", "Qh Jh Th", combination::straight_flush, "Th Jh Qh Kh Ah",
     card::ace, card::king, 7462},
    {"the turn", false, "9c 9d", "9h 2s 2d 5c", combination::full_house, "2s 2d 9h 9c 9d",
     card::nine, card::two, 0},
};

}  // namespace

// Compares whole cards, suits included. That works because the rows keep their cards in a fixed
// order, which settles which of several equal candidates is weighed first.
TEST_F(CombinationEntries, WorkedHands) {
    for (flop_case const& c : flop_cases) {
        SCOPED_TRACE(c.name);
        combination const result(cards_of(c.board), cards_of(c.hand), c.is_short_deck);
        std::vector<card> const expected = cards_of(c.cards);
        EXPECT_EQ(result.get_type(), c.type);
        EXPECT_EQ(result.get_cards(), expected);
        EXPECT_EQ(result.get_high_rank(), c.high_rank);
        EXPECT_EQ(result.get_next_high_rank(), c.next_high_rank);
        // A row with its own cost pins the table's value, such as 7462 for the ace-high straight
        // flush. A row with 0 shows only that the combination reports what the storage gives for
        // the expected five cards.
        EXPECT_EQ(result.get_cost(), c.cost != 0 ? c.cost : cost_of(expected, c.is_short_deck));
        // Ordinary evaluations record nothing. Taking the entries inside the loop ties a stray one
        // to the row named in the trace.
        EXPECT_TRUE(take_entries().empty());
    }
}

// Shuffling changes which of several tied candidates is weighed first, so suits cannot be compared
// here. With As Ah Ad Kc in hand and Ac on the board, any two of the three aces in hand make equal
// trips, and the order decides which two are kept. Type, ranks and their order must stay the same.
TEST(Combination, CardOrderDoesNotMatter) {
    // The fixed seed repeats the same shuffles on the next run, so a failing round can be
    // reproduced.
    std::mt19937 random(20240701);
    for (flop_case const& c : flop_cases) {
        SCOPED_TRACE(c.name);
        std::vector<card> hand = cards_of(c.hand);
        std::vector<card> board = cards_of(c.board);
        // The vectors live outside this loop, so a round shuffles the order left by the round
        // before it.
        for (int round = 0; round < 10; ++round) {
            std::shuffle(hand.begin(), hand.end(), random);
            std::shuffle(board.begin(), board.end(), random);
            combination const result(board, hand, c.is_short_deck);
            EXPECT_EQ(result.get_type(), c.type);
            EXPECT_EQ(ranks_of(result.get_cards()), ranks_of(cards_of(c.cards)));
            EXPECT_EQ(result.get_high_rank(), c.high_rank);
            EXPECT_EQ(result.get_next_high_rank(), c.next_high_rank);
        }
    }
}

// Random hands of both decks against the storage's own best-cost search: hold'em may use
// any five of its seven cards, omaha exactly two hole cards and three board cards.
TEST(Combination, TakesTheBestCostOfRandomHands) {
    // Joins the flag that the combination takes with the function that gives the rules of the same
    // deck. A mismatch would deal cards that the chosen storage does not cover.
    struct deck_case {
        bool is_short_deck;
        testing_::deck_rules const& (*rules)();
    };
    deck_case const decks[] = {{false, &testing_::full_deck_rules},
                               {true, &testing_::short_deck_rules}};
    std::mt19937 random(20240702);
    for (deck_case const& deck : decks) {
        SCOPED_TRACE(deck.is_short_deck ? "short deck" : "full deck");
        combination_cost_storage const* storage = storage_of(deck.is_short_deck);
        // The storage searches by card codes and the combination takes cards. Keeping the codes
        // lets one deal be handed to both in their own form.
        std::vector<card_code> codes = testing_::deck_cards(deck.rules());
        for (int round = 0; round < 500; ++round) {
            // Taking the first nine codes of a shuffled deck gives nine different cards, so no
            // candidate is skipped for a repeated card.
            std::shuffle(codes.begin(), codes.end(), random);
            std::vector<card> cards;
            for (std::size_t i = 0; i < 9; ++i) {
                // A code holds rank times four plus suit. Code 30 gives suit 30 % 4 = 2 and rank
                // 30 / 4 = 7.
                int const value = static_cast<int>(codes[i]);
                cards.emplace_back(static_cast<card::suit_type>(value % 4),
                                   static_cast<card::rank_type>(value / 4));
            }
            // Positions 0 to 3 are the omaha hand and 4 to 8 the board. Hold'em uses positions 0
            // and 1 and leaves 2 and 3 out of play. The code lists passed to the storage below
            // must follow the same layout.
            std::vector<card> const board(cards.begin() + 4, cards.end());
            std::vector<card> const omaha(cards.begin(), cards.begin() + 4);
            std::vector<card> const holdem(cards.begin(), cards.begin() + 2);

            combination const holdem_result(board, holdem, deck.is_short_deck);
            EXPECT_EQ(
                holdem_result.get_cost(),
                storage->get_best_holdem_cost({codes[0], codes[1]},
                                              {codes[4], codes[5], codes[6], codes[7], codes[8]}));
            combination const omaha_result(board, omaha, deck.is_short_deck);
            // A wrong omaha cost ends the test at once, whereas a wrong hold'em cost lets the
            // rounds go on.
            ASSERT_EQ(
                omaha_result.get_cost(),
                storage->get_best_omaha_cost({codes[0], codes[1], codes[2], codes[3]},
                                             {codes[4], codes[5], codes[6], codes[7], codes[8]}));
            // A right cost alone does not prove that the right cards are reported. Looking up the
            // type and cost again from the reported five ties all three together.
            for (combination const* result : {&holdem_result, &omaha_result}) {
                // This has to stop the test on failure, because the lookups below read five cards
                // through a bare pointer.
                ASSERT_EQ(result->get_cards().size(), 5u);
                EXPECT_EQ(result->get_type(),
                          storage->get_combination_type(result->get_cards().data()));
                EXPECT_EQ(result->get_cost(),
                          storage->get_combination_cost(result->get_cards().data()));
            }
            // Counts the reported cards that came from the omaha hand. The nine cards differ, so a
            // board card cannot be counted by mistake.
            auto const hole_cards_used =
                std::count_if(omaha_result.get_cards().begin(), omaha_result.get_cards().end(),
                              [&](card const& used) {
                                  return std::find(omaha.begin(), omaha.end(), used) != omaha.end();
                              });
            EXPECT_EQ(hole_cards_used, 2);
        }
    }
}

// With no board, a pair is preferred to higher single cards: Ac 3d Kh 3s gives the threes, not ace
// and king. Among pairs the higher one wins wherever it stands in the hand, and three of a rank
// give the first two. Without a pair the two highest cards are kept, the lower one first.
TEST_F(CombinationEntries, PreFlopIsTheBestPairOrTheTwoHighestCards) {
    struct pre_flop_case {
        char const* name;
        char const* hand;
        combination::type type;
        char const* cards;
    };
    pre_flop_case const cases[] = {
        {"queen seven", "Qd 7c", combination::high_card, "7c Qd"},
        {"two highest of four", "Kc 5d Qh 7s", combination::high_card, "Qh Kc"},
        {"the higher of two pairs", "8c 8d Kh Ks", combination::pair, "Kh Ks"},
        {"the lower pair found second", "Ks Kh 8c 8d", combination::pair, "Ks Kh"},
        {"the first pair of three of a rank", "9c 9d 9h 2s", combination::pair, "9c 9d"},
        {"a pair beats higher cards", "Ac 3d Kh 3s", combination::pair, "3d 3s"},
    };
    for (pre_flop_case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaving the board out and passing an empty one must give the same result, so both
        // constructors run on the same hand. The cost stays 0 because there are no five cards to
        // look up.
        for (combination const& result :
             {combination(cards_of(c.hand), false), combination({}, cards_of(c.hand), false)}) {
            EXPECT_EQ(result.get_type(), c.type);
            EXPECT_EQ(result.get_cards(), cards_of(c.cards));
            EXPECT_EQ(result.get_cost(), 0);
        }
        EXPECT_TRUE(take_entries().empty());
    }

    // One card is too few for a pair or for two high cards. The combination stays without type or
    // cards, and the call records one entry.
    combination const one_card(cards_of("Ah"), false);
    EXPECT_EQ(one_card.get_type(), combination::none);
    EXPECT_TRUE(one_card.get_cards().empty());
    EXPECT_EQ(take_entries(),
              std::vector<std::string>{combination_file + " make_pre_flop_combination"});
}

// A second call on the same object does not start afresh. It takes the new cards, but a type
// already reached may stay, and it records entries that a first call does not.
TEST_F(CombinationEntries, PreFlopOnAFormedCombinationGoesOnFromIt) {
    combination result(cards_of("Qd 7c"), false);
    result.make_pre_flop_combination(cards_of("Kc 2d"));
    EXPECT_EQ(result.get_cards(), cards_of("2d Kc"));
    EXPECT_EQ(take_entries(),
              std::vector<std::string>{combination_file + " make_pre_flop_combination"});

    // After a full evaluation the type remains straight flush while the cards become the two aces,
    // so type and cards then describe different hands. This single call records three entries,
    // against one when the earlier result was itself made before the flop.
    combination evaluated(cards_of("Ts 9s 8s"), cards_of("Js Qs"), false);
    ASSERT_EQ(evaluated.get_type(), combination::straight_flush);
    evaluated.make_pre_flop_combination(cards_of("Ac Ad"));
    EXPECT_EQ(evaluated.get_type(), combination::straight_flush);
    EXPECT_EQ(evaluated.get_cards(), cards_of("Ac Ad"));
    EXPECT_EQ(take_entries(),
              (std::vector<std::string>{combination_file + " make_pre_flop_combination",
                                        combination_file + " make_pre_flop_combination",
                                        combination_file + " make_pre_flop_combination"}));
}

// Cards the client has not seen, or that the deck cannot hold, take no part: the candidates
// that hold them are skipped, with one entry for the whole evaluation.
TEST_F(CombinationEntries, SkipsCandidatesWithCardsThatCannotTakePart) {
    // A hand and board in which some cards cannot be used, with the best result from the rest. In
    // the first row six known cards remain, As Ks Qs Js 3c 2d; four spades make no flush, so the
    // result is high card with the three as last kicker.
    struct skip_case {
        char const* name;
        bool is_short_deck;
        char const* hand;
        char const* board;
        combination::type type;
        char const* cards;
    };
    skip_case const cases[] = {
        {"a hidden board card", false, "As Ks", "Qs Js ?? 2d 3c", combination::high_card,
         "3c Js Qs Ks As"},
        {"a card given twice", false, "As Ks", "As Qs Js Ts 2d", combination::straight_flush,
         "Ts Js Qs Ks As"},
        {"cards below six in the short deck", true, "As Ks", "Qs Js Ts 2d 3c",
         combination::straight_flush, "Ts Js Qs Ks As"},
        {"one hidden hand card", false, "?? Kd", "Kc Ks 7h 5d 2c", combination::trips,
         "5d 7h Kc Ks Kd"},
    };
    for (skip_case const& c : cases) {
        SCOPED_TRACE(c.name);
        combination const result(cards_of(c.board), cards_of(c.hand), c.is_short_deck);
        EXPECT_EQ(result.get_type(), c.type);
        EXPECT_EQ(ranks_of(result.get_cards()), ranks_of(cards_of(c.cards)));
        // The cost is looked up from the cards actually chosen, so it must belong to them
        // whichever suits were kept.
        EXPECT_EQ(result.get_cost(), cost_of(result.get_cards(), c.is_short_deck));
        // Seven cards give 1 + 10 + 10 = 21 candidates. In the short deck row only the one without
        // 2d and 3c remains, and the 20 skipped ones still leave a single entry.
        EXPECT_EQ(take_entries(),
                  std::vector<std::string>{combination_file + " make_flop_with_hand_combination"});
    }

    // A hidden hold'em hand still plays the board; a hidden omaha hand has no candidate.
    combination const hidden_holdem(cards_of("Kc Ks 7h 5d 2c"), cards_of("?? ??"), false);
    EXPECT_EQ(hidden_holdem.get_type(), combination::pair);
    EXPECT_EQ(hidden_holdem.get_cards(), cards_of("2c 5d 7h Kc Ks"));
    EXPECT_EQ(take_entries(),
              std::vector<std::string>{combination_file + " make_flop_with_hand_combination"});

    combination const hidden_hand(cards_of("Kc Ks 7h 5d 2c"), cards_of("?? ?? ?? ??"), false);
    EXPECT_EQ(hidden_hand.get_type(), combination::none);
    EXPECT_EQ(hidden_hand.get_cost(), 0);
    EXPECT_TRUE(hidden_hand.get_cards().empty());
    // The skip is recorded first. Ordering then runs although no type was formed, and adds two
    // entries of its own.
    EXPECT_EQ(take_entries(),
              (std::vector<std::string>{combination_file + " make_flop_with_hand_combination",
                                        combination_file + " reorder_cards",
                                        combination_file + " reorder_cards"}));

    // Two hidden cards do not count as a pair of each other, and the ace alone is not enough. Two
    // entries are recorded here, against one for a hand that really holds a single card.
    combination const hidden_pre_flop(cards_of("?? ?? Ah"), false);
    EXPECT_EQ(hidden_pre_flop.get_type(), combination::none);
    EXPECT_EQ(take_entries(),
              (std::vector<std::string>{combination_file + " make_pre_flop_combination",
                                        combination_file + " make_pre_flop_combination"}));
}

// Two board cards are too few for any candidate. The result is the empty state: no type or cards,
// cost 0 and -1 for both ranks. Ordering still runs on it and records twice.
TEST_F(CombinationEntries, ABoardOfTheWrongSizeIsRecorded) {
    combination const too_short(cards_of("Kc Ks"), cards_of("Ah Ad"), false);
    EXPECT_EQ(too_short.get_type(), combination::none);
    EXPECT_EQ(too_short.get_cost(), 0);
    EXPECT_TRUE(too_short.get_cards().empty());
    EXPECT_EQ(too_short.get_high_rank(), -1);
    EXPECT_EQ(too_short.get_next_high_rank(), -1);
    EXPECT_EQ(take_entries(),
              (std::vector<std::string>{combination_file + " make_flop_with_hand_combination",
                                        combination_file + " reorder_cards",
                                        combination_file + " reorder_cards"}));

    // The board holds a pair of kings by itself, yet with one card in hand nothing is formed. Its
    // own size is right, so only the ordering records entries.
    combination const one_hand_card(cards_of("Kc Ks 7h 5d 2c"), cards_of("Ah"), false);
    EXPECT_EQ(one_hand_card.get_type(), combination::none);
    EXPECT_EQ(take_entries(), (std::vector<std::string>{combination_file + " reorder_cards",
                                                        combination_file + " reorder_cards"}));

    // Six board cards: recorded, then weighed all the same.
    combination const six_cards(cards_of("2c 3d 4h 9s Kc 5s"), cards_of("Ah 7d"), false);
    EXPECT_EQ(six_cards.get_type(), combination::straight);
    // The five of spades is the sixth board card. It completes the straight together with 2c 3d 4h
    // and the ace from the hand, which shows that the extra card is really weighed.
    EXPECT_EQ(six_cards.get_cards(), cards_of("Ah 2c 3d 4h 5s"));
    EXPECT_EQ(take_entries(),
              std::vector<std::string>{combination_file + " make_flop_with_hand_combination"});
}

// A result made before the flop is already in order, and reordering leaves it as it is, with one
// entry to tell that nothing was ranked.
TEST_F(CombinationEntries, ReorderingAnUnrankedTypeLeavesTheCards) {
    combination pre_flop(cards_of("Ah Kd"), false);
    pre_flop.reorder_cards();
    EXPECT_EQ(pre_flop.get_cards(), cards_of("Kd Ah"));
    EXPECT_EQ(take_entries(), std::vector<std::string>{combination_file + " reorder_cards"});

    // Built from the deck flag alone, this one has neither type nor cards, and the same call
    // records two entries where the hand above records one.
    combination empty(false);
    empty.reorder_cards();
    EXPECT_EQ(take_entries(), (std::vector<std::string>{combination_file + " reorder_cards",
                                                        combination_file + " reorder_cards"}));
}

// The two pairs of aces share the kickers queen, jack and two but differ in suits. They must
// compare equal, so equality means equal strength and not the same cards.
TEST_F(CombinationEntries, ComparisonsOrderByCost) {
    combination const royal(cards_of("Qh Jh Th"), cards_of("Ah Kh"), false);
    combination const pair(cards_of("Qh Jh 2c"), cards_of("Ah Ad"), false);
    combination const same_pair(cards_of("Qs Jc 2d"), cards_of("Ac As"), false);
    EXPECT_TRUE(royal > pair);
    EXPECT_TRUE(royal >= pair);
    EXPECT_FALSE(royal < pair);
    EXPECT_TRUE(pair < royal);
    EXPECT_FALSE(royal == pair);
    EXPECT_TRUE(pair == same_pair);
    EXPECT_TRUE(pair >= same_pair);
    EXPECT_FALSE(pair > same_pair);
    EXPECT_TRUE(take_entries().empty());

    // Not evaluated: recorded, and compared all the same.
    combination const pre_flop(cards_of("Ah Kd"), false);
    EXPECT_FALSE(pre_flop > royal);
    EXPECT_FALSE(pre_flop >= royal);
    EXPECT_TRUE(pre_flop < royal);
    EXPECT_FALSE(pre_flop == royal);
    EXPECT_EQ(take_entries(), (std::vector<std::string>{
                                  combination_file + " operator>",
                                  combination_file + " operator>=", combination_file + " operator<",
                                  combination_file + " operator=="}));

    // Costs of different decks are on different scales: the ace-low straight flush costs 7453 in
    // the full deck and 1399 in the short one. The comparison still answers, but it leaves an
    // entry.
    combination const short_deck_pair(cards_of("Qh Jh 6c"), cards_of("Ah Ad"), true);
    EXPECT_TRUE(royal > short_deck_pair);
    EXPECT_EQ(take_entries(), std::vector<std::string>{combination_file + " operator>"});
}

// A higher position beats a lower one; the short deck ranks trips above a straight and a
// flush above a full house.
TEST(Combination, HandTypesRankEachDeck) {
    // The table is indexed by type first and deck second. The deck index is 0 for the full deck
    // and 1 for the short one.
    auto const position = [](combination::type type, int deck) {
        return combination::hand_types[type][deck];
    };
    int const full_deck = 0;
    int const short_deck = 1;
    EXPECT_LT(position(combination::trips, full_deck), position(combination::straight, full_deck));
    EXPECT_GT(position(combination::trips, short_deck),
              position(combination::straight, short_deck));
    EXPECT_LT(position(combination::flush, full_deck),
              position(combination::full_house, full_deck));
    EXPECT_GT(position(combination::flush, short_deck),
              position(combination::full_house, short_deck));
    for (int type = 0; type < 15; ++type) {
        SCOPED_TRACE(type);
        // Only positions 3 to 6 differ between the decks. In the full deck a type's position is
        // its own number, so the other rows must be equal in both columns.
        bool const is_swapped = type >= 3 && type <= 6;
        EXPECT_EQ(combination::hand_types[type][full_deck], type);
        if (!is_swapped) {
            EXPECT_EQ(combination::hand_types[type][short_deck], type);
        }
    }
    // These settle the four rows that the loop leaves open. Two neighbouring pairs trade places:
    // straight drops below trips, and full house drops below flush.
    EXPECT_EQ(position(combination::straight, short_deck), 3);
    EXPECT_EQ(position(combination::trips, short_deck), 4);
    EXPECT_EQ(position(combination::full_house, short_deck), 5);
    EXPECT_EQ(position(combination::flush, short_deck), 6);
}
