/*
 * Checks the odds enumeration by feeding it small deals written as text and comparing the boards
 * it counts, the sole wins and the ties with known figures. Card text becomes codes, then an input
 * whose deck starts with the board, which a wrapper runs with a given sampling step and no stop
 * request. Later tests watch the trace entries left by deals with no hands or too many. The last
 * test deals at random and compares the counts with a slow reference that rebuilds the board order
 * and tries every allowed five cards for each hand.
 */
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <holdem_ledger/combination_cost_storage.h>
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

// Codes come back in the order written, and empty text gives an empty list, which is how a deal
// without a board is expressed.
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
    // Hands and board must not share a card: board cards enter the deck without being checked
    // against the hands. The start position keeps its default here, so a test that wants a
    // narrower range sets it afterwards.
    odds_enumeration_input input;
    std::vector<card_code> const board_cards = codes_of(board);
    input.deck = board_cards;
    for (std::string const& hand : hands) {
        input.hands.push_back(codes_of(hand));
    }
    // The remaining cards follow in ascending code order, which fixes the order of the boards and
    // so which ones a sampling step picks. Two hold'em hands and a flop give a deck of 48, the
    // flop in positions 0 to 2 and 45 cards still to come.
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

// The atomics live on this stack frame and do not change during the call, so the step is constant
// and no stop is ever requested. A missing result is recorded as a failure without ending the
// test, and the caller goes on with default counts.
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
        // Index k counts the boards a hand shared with k others, so each is worth 1/(k + 1) to it.
        // Three hands tied on one board each have a 1 at index 2, and 3 * 1/3 gives back that
        // board. Index 0 is skipped because a board won alone is counted in wins. The sum can only
        // match when there is at least one hand.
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
    // Sampling restarts in each range and takes its boards 1, 51, 101 and so on, so the count is
    // the range's boards divided by the step, rounded up. First positions 0 and 1 begin C(47, 4) +
    // C(46, 4) = 341550 boards, and a step of 50 leaves 6831. Positions 2 and 3 begin 284746,
    // which rounds up to 5695.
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
    // The end position stays at 48 as set by the helper, so eight positions remain.
    input.start_position = 40;
    struct step_case {
        std::uint32_t skip_step;
        std::int32_t evaluated;
    };
    // Step 2 takes the odd-numbered boards, 28 of 56, and step 50 takes boards 1 and 51.
    for (step_case const c :
         {step_case{0, 56}, step_case{1, 56}, step_case{2, 28}, step_case{50, 2}}) {
        SCOPED_TRACE(c.skip_step);
        EXPECT_EQ(enumerate(input, c.skip_step).total_boards, c.evaluated);
    }
}

// The default step of 50 is passed here too, so the full counts show that the step has no effect
// once a board is given.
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
    // With any five allowed, Qs joins four board spades for a queen-high flush, which beats the
    // jack-high flush the aces play from the board. With exactly two hole cards, only three come
    // from the board, so one spade in hand makes four at most and the pair of aces wins. The
    // winner is the index of the hand in the input.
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

// The board is a royal flush, which no hole card can improve, so all five hands tie.
TEST(OddsEnumeration, HandsThatAllPlayTheBoardShareIt) {
    odds_counts const counts =
        enumerate(input_of({"2c 3d", "2d 3h", "4c 5d", "4d 5h", "6c 7d"}, "As Ks Qs Js Ts"));
    EXPECT_EQ(counts.total_boards, 1);
    EXPECT_EQ(counts.wins, std::vector<std::int32_t>(5, 0));
    // Stops the test before the loop below could index past a shorter table. The table has a row
    // for each possible hand, not just for the five dealt.
    ASSERT_EQ(counts.win_tie.size(), odds_counts::max_hands);
    for (std::size_t hand = 0; hand < odds_counts::max_hands; ++hand) {
        SCOPED_TRACE(hand);
        std::vector<std::int32_t> expected(odds_counts::max_hands, 0);
        if (hand < 5) {
            // Index 4 means shared with four others. Rows from 5 on belong to no hand and must
            // stay zero.
            expected[4] = 1;
        }
        EXPECT_EQ(counts.win_tie[hand], expected);
    }
}

// Calls the enumeration directly, since the wrapper never asks for a stop and treats a missing
// result as a failure. Both the completed-board and the sampled case are covered.
TEST(OddsEnumeration, AStopSetBeforeTheFirstBoardGivesNothing) {
    std::atomic<std::uint32_t> const step{50};
    std::atomic<bool> const stop{true};
    EXPECT_FALSE(enumerate_odds(input_of({"As Ah", "7c 2d"}, "2s 5s 7s"), step, stop));
    EXPECT_FALSE(enumerate_odds(input_of({"As Ah", "7c 2d"}), step, stop));
}

// With no hole cards removed, 52 - 4 = 48 cards can complete the board. Each of these boards is
// counted and leaves one trace entry, though there is no hand to win it.
TEST_F(OddsEnumerationTraces, NoHandsCountBoardsWithAnEntryForEach) {
    odds_counts const counts = enumerate(input_of({}, "2s 5s 7s 9s"));
    EXPECT_EQ(counts.total_boards, 48);
    EXPECT_TRUE(counts.wins.empty());
    EXPECT_EQ(take_entries(), std::vector<std::string>(
                                  48, "games/poker/model/src/odds_enumeration enumerate_odds"));
}

// Eleven pairs, one hand over the limit. The result still has a zero win entry for each hand, but
// no board is counted and a single trace entry is left.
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

namespace {

using poker::holdem_ledger::combination_cost_storage;

// A hand's best cost on a board the long way: every five of hand and board cards that the
// rule allows, one look-up each. Hold'em takes any five, omaha exactly two hole cards.
combination_cost_storage::cost_type best_by_every_five(std::vector<card_code> const& hand,
                                                       std::array<card_code, 5> const& board) {
    // Two hole cards are what marks hold'em here; any other hand size falls under the rule of
    // exactly two from the hand.
    bool const is_holdem = hand.size() == 2;
    std::vector<card_code> cards = hand;
    cards.insert(cards.end(), board.begin(), board.end());
    combination_cost_storage::cost_type best = 0;
    // Each bit of the mask selects one card, and only masks with five bits set are looked up.
    // Hold'em has 7 cards, so 21 of 128 masks qualify; four-card omaha has 9, and C(4, 2) * C(5,
    // 3) = 60 of 512 do.
    for (unsigned mask = 0; mask < (1u << cards.size()); ++mask) {
        std::array<card_code, 5> five;
        std::size_t count = 0;
        std::size_t from_hand = 0;
        for (std::size_t i = 0; i < cards.size(); ++i) {
            if ((mask >> i) & 1) {
                // Larger selections go on counting without writing past the array, so the test for
                // exactly five below rejects them.
                if (count < five.size()) {
                    five[count] = cards[i];
                }
                ++count;
                // Hand cards were placed before the board cards, so a position below the hand's
                // size is a hole card.
                from_hand += i < hand.size() ? 1 : 0;
            }
        }
        if (count == 5 && (is_holdem || from_hand == 2)) {
            best = std::max(best,
                            combination_cost_storage::storage()->get_combination_cost(five.data()));
        }
    }
    return best;
}

// What the enumeration must count, worked out board by board in the same order: every board
// after the fixed ones, or before the flop the n-th board when n modulo the step is 1.
odds_counts expected_counts(odds_enumeration_input const& input, std::uint32_t skip_step) {
    odds_counts expected;
    expected.wins.assign(input.hands.size(), 0);
    expected.win_tie.assign(odds_counts::max_hands,
                            std::vector<std::int32_t>(odds_counts::max_hands, 0));
    std::size_t const deck_size = input.deck.size();
    std::size_t const fixed = input.board_size;
    // With a board given, the start and end positions are ignored and the outer loop runs once, at
    // position 0.
    std::size_t const first_begin = fixed > 0 ? 0 : input.start_position;
    std::size_t const first_end = fixed > 0 ? 1 : input.end_position;
    std::int64_t board_number = 0;
    std::array<std::size_t, 5> p{};
    // Limits the loop of a fixed position to one pass: it starts at p[i - 1] + 1 and ends before
    // p[i - 1] + 2. A flop thus holds positions 0, 1 and 2 while the last two loops run over the
    // rest of the deck. It reads p by reference to see the current value, and must not be called
    // with 0, which has no predecessor.
    auto const fixed_or = [&](std::size_t i, std::size_t end) {
        return i < fixed ? p[i - 1] + 2 : end;
    };
    for (p[0] = first_begin; p[0] < first_end; ++p[0]) {
        for (p[1] = p[0] + 1; p[1] < fixed_or(1, deck_size); ++p[1]) {
            for (p[2] = p[1] + 1; p[2] < fixed_or(2, deck_size); ++p[2]) {
                for (p[3] = p[2] + 1; p[3] < fixed_or(3, deck_size); ++p[3]) {
                    for (p[4] = p[3] + 1; p[4] < fixed_or(4, deck_size); ++p[4]) {
                        // Counted before the skip, so passed-over boards also advance the number
                        // that the step is measured against.
                        ++board_number;
                        // Steps 0 and 1 need the guard: modulo 0 is undefined, and n modulo 1 is
                        // never 1, so no board would be taken.
                        if (fixed == 0 && skip_step > 1 && board_number % skip_step != 1) {
                            continue;
                        }
                        ++expected.total_boards;
                        std::array<card_code, 5> board;
                        for (std::size_t i = 0; i < board.size(); ++i) {
                            board[i] = input.deck[p[i]];
                        }
                        std::vector<combination_cost_storage::cost_type> costs;
                        for (std::vector<card_code> const& hand : input.hands) {
                            costs.push_back(best_by_every_five(hand, board));
                        }
                        // Needs at least one hand, as the largest element of an empty list cannot
                        // be read. A higher cost is the better hand.
                        auto const best = *std::max_element(costs.begin(), costs.end());
                        auto const holders = std::count(costs.begin(), costs.end(), best);
                        for (std::size_t hand = 0; hand < costs.size(); ++hand) {
                            if (costs[hand] != best) {
                                continue;
                            }
                            if (holders == 1) {
                                ++expected.wins[hand];
                            } else {
                                // Every tied hand gets its own entry, at the number of others it
                                // shares the board with: two holders write to index 1.
                                ++expected.win_tie[hand][static_cast<std::size_t>(holders - 1)];
                            }
                        }
                    }
                }
            }
        }
    }
    return expected;
}

}  // namespace

// Random deals, each board worked out the long way: the enumeration shares each board's work
// between the hands, and must count exactly what every hand's own best five give.
TEST(OddsEnumeration, CountsWhatEachHandsBestFiveCardsGive) {
    // The fixed seed makes the deals repeat from run to run, and one generator serves all cases,
    // so adding or reordering cases changes the later deals.
    std::mt19937 random(20240920);
    struct deal_case {
        char const* name;
        std::size_t hand_size;
        std::size_t board_size;
        std::uint32_t skip_step;
    };
    deal_case const cases[] = {
        {"hold'em on the flop", 2, 3, 50},         {"hold'em on the turn", 2, 4, 50},
        {"hold'em before the flop", 2, 0, 7},      {"omaha on the flop", 4, 3, 50},
        {"five-card omaha on the turn", 5, 4, 50}, {"omaha before the flop", 4, 0, 5},
    };
    char const* const ranks = "23456789TJQKA";
    char const* const suits = "scdh";
    for (deal_case const& c : cases) {
        SCOPED_TRACE(c.name);
        for (int round = 0; round < 4; ++round) {
            std::vector<std::string> cards;
            for (int code = 0; code < card_code_count; ++code) {
                // Any spelling order would do, as the cards are shuffled next; what matters is
                // that all 52 differ. Code 0 gives "2s" and code 51 gives "Ah".
                cards.push_back(std::string{ranks[code / 4], suits[code % 4]});
            }
            std::shuffle(cards.begin(), cards.end(), random);
            std::size_t const hand_count = 2 + random() % 3;
            std::vector<std::string> hands;
            // One iterator runs through the shuffled deck for all hands and then the board, so no
            // card is dealt twice.
            auto next = cards.begin();
            for (std::size_t h = 0; h < hand_count; ++h) {
                std::string hand;
                for (std::size_t i = 0; i < c.hand_size; ++i, ++next) {
                    hand += *next + " ";
                }
                hands.push_back(hand);
            }
            std::string board;
            for (std::size_t i = 0; i < c.board_size; ++i, ++next) {
                board += *next + " ";
            }
            odds_enumeration_input input = input_of(hands, board);
            // The twelve last positions hold C(12, 5) = 792 boards, of which step 7 evaluates 114
            // and step 5 evaluates 159.
            if (c.board_size == 0) {
                // A range near the deck's end keeps the long way short.
                input.start_position = input.deck.size() - 12;
            }
            odds_counts const counts = enumerate(input, c.skip_step);
            odds_counts const expected = expected_counts(input, c.skip_step);
            EXPECT_EQ(counts.total_boards, expected.total_boards);
            EXPECT_EQ(counts.wins, expected.wins);
            EXPECT_EQ(counts.win_tie, expected.win_tie);
        }
    }
}
