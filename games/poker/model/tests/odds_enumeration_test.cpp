#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <holdem_ledger/odds_enumeration.h>

#include "playing_cards.h"
#include "trace_recording.h"

using poker::holdem_ledger::card_code;
using poker::holdem_ledger::card_code_count;
using poker::holdem_ledger::enumerate_odds;
using poker::holdem_ledger::odds_counts;
using poker::holdem_ledger::odds_enumeration_input;
using poker::holdem_ledger::testing::cards_of;
using poker::holdem_ledger::testing::RecordsTraces;

namespace {

std::vector<card_code> codes_of(std::string const& text) {
    std::vector<card_code> codes;
    for (auto const& playing_card : cards_of(text)) {
        codes.push_back(make_card_code(playing_card));
    }
    return codes;
}

// The full deck without the hands' cards, the board's cards moved to its front.
odds_enumeration_input input_of(std::vector<std::string> const& hands,
                                std::string const& board = "") {
    odds_enumeration_input input;
    std::vector<card_code> const board_cards = codes_of(board);
    input.deck = board_cards;
    for (std::string const& hand : hands) {
        input.hands.push_back(codes_of(hand));
    }
    for (int code = 0; code < card_code_count; ++code) {
        auto const is_dealt = [code](std::vector<card_code> const& cards) {
            return std::count(cards.begin(), cards.end(), card_code(code)) != 0;
        };
        if (!is_dealt(board_cards) &&
            std::none_of(input.hands.begin(), input.hands.end(), is_dealt)) {
            input.deck.push_back(card_code(code));
        }
    }
    input.board_size = board_cards.size();
    input.end_position = input.deck.size();
    return input;
}

odds_counts enumerate(odds_enumeration_input const& input, std::uint32_t skip_step = 50) {
    std::atomic<std::uint32_t> const step{skip_step};
    std::atomic<bool> const stop{false};
    auto counts = enumerate_odds(input, step, stop);
    EXPECT_TRUE(counts.has_value());
    return counts.value_or(odds_counts{});
}

// Every evaluated board is won by one hand or shared: the shares add up to the boards.
void expect_shares_add_up(odds_counts const& counts) {
    double shares = 0;
    for (std::size_t hand = 0; hand < counts.wins.size(); ++hand) {
        shares += counts.wins[hand];
        for (std::size_t k = 1; k < odds_counts::max_hands; ++k) {
            shares += counts.win_tie[hand][k] / static_cast<double>(k + 1);
        }
    }
    EXPECT_NEAR(shares, counts.total_boards, 1e-6);
}

using OddsEnumerationTraces = RecordsTraces;

}  // namespace

// Two two-card hands leave 48 unseen cards; each worker samples the boards whose first card
// lies in its range of deck positions.
TEST(OddsEnumeration, PreFlopSamplingEvaluatesTheKnownBoardCounts) {
    struct range_case {
        std::uint32_t skip_step;
        std::size_t start;
        std::size_t end;
        std::int32_t evaluated;
    };
    range_case const cases[] = {
        {50, 0, 2, 6831},   {50, 2, 4, 5695},  {50, 4, 7, 6733},   {50, 7, 12, 7449},
        {50, 12, 48, 7540}, {20, 0, 4, 31315}, {20, 4, 10, 29204}, {20, 10, 48, 25098},
    };
    odds_enumeration_input input = input_of({"As Ah", "7c 2d"});
    ASSERT_EQ(input.deck.size(), 48u);
    for (range_case const& c : cases) {
        SCOPED_TRACE("step " + std::to_string(c.skip_step) + " from " + std::to_string(c.start));
        input.start_position = c.start;
        input.end_position = c.end;
        odds_counts const counts = enumerate(input, c.skip_step);
        EXPECT_EQ(counts.total_boards, c.evaluated);
        expect_shares_add_up(counts);
    }
}

// The last eight deck positions hold C(8, 5) = 56 boards.
TEST(OddsEnumeration, StepsOfZeroAndOneEvaluateEveryBoard) {
    odds_enumeration_input input = input_of({"As Ah", "7c 2d"});
    input.start_position = 40;
    struct step_case {
        std::uint32_t skip_step;
        std::int32_t evaluated;
    };
    for (step_case const c :
         {step_case{0, 56}, step_case{1, 56}, step_case{2, 28}, step_case{50, 2}}) {
        SCOPED_TRACE(c.skip_step);
        EXPECT_EQ(enumerate(input, c.skip_step).total_boards, c.evaluated);
    }
}

TEST(OddsEnumeration, ABoardIsCompletedInEveryWayAndNotSampled) {
    struct board_case {
        char const* board;
        std::int32_t evaluated;
    };
    // 48 unseen cards: the board's own and those still to come.
    board_case const cases[] = {
        {"2s 5s 7s 9s Js", 1},
        {"2s 5s 7s 9s", 44},
        {"2s 5s 7s", 45 * 44 / 2},
    };
    for (board_case const& c : cases) {
        SCOPED_TRACE(c.board);
        odds_counts const counts = enumerate(input_of({"As Ah", "7c 2d"}, c.board));
        EXPECT_EQ(counts.total_boards, c.evaluated);
        expect_shares_add_up(counts);
    }
}

// On a board of five spades the ace pair wins when a hand must play exactly two hole cards;
// with any hole cards allowed, the queen of spades makes a flush.
TEST(OddsEnumeration, AHandBeyondTwoCardsPlaysExactlyTwoOfThem) {
    struct hand_case {
        char const* name;
        char const* pair_of_aces;
        char const* lone_spade;
        std::int32_t winner;
    };
    hand_case const cases[] = {
        {"hold'em", "Ah Ad", "Qs 3c", 1},
        {"omaha", "Ah Ad Kh Kd", "Qs 3c 4d Kc", 0},
        {"five-card omaha", "Ah Ad Kh Kd Tc", "Qs 3c 4d Kc 2c", 0},
        {"six cards", "Ah Ad Kh Kd Tc 3h", "Qs 3c 4d Kc 2c 6h", 0},
    };
    for (hand_case const& c : cases) {
        SCOPED_TRACE(c.name);
        odds_counts const counts =
            enumerate(input_of({c.pair_of_aces, c.lone_spade}, "2s 5s 7s 9s Js"));
        std::vector<std::int32_t> expected_wins(2, 0);
        expected_wins[c.winner] = 1;
        EXPECT_EQ(counts.wins, expected_wins);
    }
}

TEST(OddsEnumeration, HandsThatAllPlayTheBoardShareIt) {
    odds_counts const counts =
        enumerate(input_of({"2c 3d", "2d 3h", "4c 5d", "4d 5h", "6c 7d"}, "As Ks Qs Js Ts"));
    EXPECT_EQ(counts.total_boards, 1);
    EXPECT_EQ(counts.wins, std::vector<std::int32_t>(5, 0));
    ASSERT_EQ(counts.win_tie.size(), odds_counts::max_hands);
    for (std::size_t hand = 0; hand < odds_counts::max_hands; ++hand) {
        SCOPED_TRACE(hand);
        std::vector<std::int32_t> expected(odds_counts::max_hands, 0);
        if (hand < 5) {
            expected[4] = 1;
        }
        EXPECT_EQ(counts.win_tie[hand], expected);
    }
}

TEST(OddsEnumeration, AStopSetBeforeTheFirstBoardGivesNothing) {
    std::atomic<std::uint32_t> const step{50};
    std::atomic<bool> const stop{true};
    EXPECT_FALSE(enumerate_odds(input_of({"As Ah", "7c 2d"}, "2s 5s 7s"), step, stop));
    EXPECT_FALSE(enumerate_odds(input_of({"As Ah", "7c 2d"}), step, stop));
}

TEST_F(OddsEnumerationTraces, NoHandsCountBoardsWithAnEntryForEach) {
    odds_counts const counts = enumerate(input_of({}, "2s 5s 7s 9s"));
    EXPECT_EQ(counts.total_boards, 48);
    EXPECT_TRUE(counts.wins.empty());
    EXPECT_EQ(take_entries(), std::vector<std::string>(
                                  48, "games/poker/model/src/odds_enumeration enumerate_odds"));
}

TEST_F(OddsEnumerationTraces, MoreThanTenHandsAreNotEvaluated) {
    std::vector<std::string> hands;
    for (char const* rank : {"2", "3", "4", "5", "6", "7", "8", "9", "T", "J", "Q"}) {
        hands.push_back(std::string(rank) + "s " + rank + "h");
    }
    odds_counts const counts = enumerate(input_of(hands, "Ac Ad Kc Kd Jd"));
    EXPECT_EQ(counts.total_boards, 0);
    EXPECT_EQ(counts.wins, std::vector<std::int32_t>(11, 0));
    EXPECT_EQ(take_entries(),
              std::vector<std::string>{"games/poker/model/src/odds_enumeration enumerate_odds"});
}
