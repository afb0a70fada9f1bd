/*
 * Checks how a seka step packs its data into one flat list of doubles plus a list of cards, with
 * the type deciding what each position means. Writers are tested against the exact layout and
 * readers against what the writers left; validity, ordering and the text form follow. Malformed
 * values, set directly, must give a neutral result and a recorded entry. Taking the entries
 * empties the record, so a check sees what came after the previous one.
 */
#include <trinka_ledger/step.h>

#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <globals/byte_array.h>
#include <test_support/records_traces.h>
#include <test_support/server_numbers.h>

#include "seka_cards.h"

using seka::trinka_ledger::card;
using seka::trinka_ledger::step;
using seka::trinka_ledger::testing::card_of;
using seka::trinka_ledger::testing::cards_of;
using seka::trinka_ledger::testing::open_card;

namespace {

using SekaStep = test_support::RecordsTraces;
using values = std::vector<double>;
using entries = std::vector<std::string>;

using test_support::not_a_number;

// Stores the numbers as they are, past the writers, so that tests can also build lists that no
// layout fits.
step of_type(step::type type, values const& numbers = {}, unsigned player = 0) {
    step made;
    made.set_type(type);
    *made.get_values() = numbers;
    made.set_current_player(player);
    return made;
}

// Seats 2 and 5 show three open cards each.
step two_seats_showing() {
    // Each seat owns one count in the values and a run in the shared card list: seats 2 and 5 give
    // counts 0, 3, 0, 0, 3 and then five zeros, with seat 5's cards after seat 2's.
    step shown = of_type(step::show_cards);
    shown.add_showing_cards(2, {open_card("Ah"), open_card("Kh"), open_card("Th")}, false);
    shown.add_showing_cards(5, {open_card("As"), open_card("X"), open_card("Js")}, false);
    return shown;
}

}  // namespace

TEST_F(SekaStep, WritersLayTheValuesOutByType) {
    struct writer_case {
        char const* name;
        std::function<step()> build;
        values expected;
    };
    writer_case const cases[] = {
        {"deal recipients, then the dealer",
         [] {
             // A deal is the dealer, the number of recipients, then a seat and card count for
             // each. The dealer is set last here and still lands in front: 2, then 2 recipients,
             // then 3, 3 and 5, 3.
             step dealt = of_type(step::deal);
             dealt.add_cards_recipient(3, 3);
             dealt.add_cards_recipient(5, 3);
             dealt.set_dealer(2);
             return dealt;
         },
         {2, 2, 3, 3, 5, 3}},
        {"wager amount first",
         [] {
             step wager = of_type(step::wager);
             wager.set_wager(25.0);
             return wager;
         },
         {0, 25}},
        {"wager amount, then bet type",
         [] {
             step wager = of_type(step::wager);
             wager.set_wager(25.0);
             wager.set_bet_type(step::new_total_bet);
             return wager;
         },
         {4, 25}},
        {"wager amount replaced",
         [] {
             step wager = of_type(step::wager);
             wager.set_wager(25.0);
             wager.set_bet_type(step::new_total_bet);
             wager.set_wager(30.0);
             return wager;
         },
         {4, 30}},
        {"card shown",
         [] {
             step state = of_type(step::player_show_card);
             state.set_player_card_state(2, true);
             return state;
         },
         {2, 1}},
        {"card state replaced",
         [] {
             step state = of_type(step::player_show_card);
             state.set_player_card_state(2, true);
             state.set_player_card_state(0, false);
             return state;
         },
         {0, 0}},
        {"seats 2 and 5 showing three cards", two_seats_showing, {0, 3, 0, 0, 3, 0, 0, 0, 0, 0}},
        {"collect pots and wins",
         [] {
             // Pots follow each other in threes without a leading count, so their number comes
             // from the length: 6 values are 2 pots.
             step collected = of_type(step::collect_pot);
             collected.add_pot({2, 30, 1});
             collected.add_pot({4, 5, 0});
             return collected;
         },
         {2, 30, 1, 4, 5, 0}},
    };
    for (writer_case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(*c.build().get_values(), c.expected);
    }
    EXPECT_TRUE(take_records("step").empty());

    // The cases are picked by position, so inserting or moving a row above means changing these
    // indexes.
    step dealt = cases[0].build();
    EXPECT_EQ(dealt.get_dealer(), 2u);
    EXPECT_EQ(dealt.get_number_of_cards_recipients(), 2u);
    EXPECT_EQ(dealt.get_cards_recipient(1), (std::pair<unsigned, unsigned>(5, 3)));
    step const wager = cases[3].build();
    EXPECT_EQ(wager.get_bet_type(), step::new_total_bet);
    EXPECT_EQ(wager.get_wager(), 30.0);
    step const state = cases[4].build();
    EXPECT_EQ(state.get_player_shown_card_index(), 2u);
    EXPECT_TRUE(state.is_player_card_shown());
    step const collected = cases[7].build();
    ASSERT_EQ(collected.get_number_of_pots(), 2u);
    // Pots count from 1, while recipients count from 0: pot 2 is the second triplet, 4, 5, 0.
    EXPECT_EQ(collected.get_pot(2).first, 4.0);
    EXPECT_EQ(collected.get_pot(2).second, 5.0);
    EXPECT_EQ(collected.get_pot(2).third, 0.0);
    EXPECT_TRUE(take_records("step").empty());
}

TEST_F(SekaStep, ShowStepsHandEachSeatItsOwnCards) {
    step const shown = two_seats_showing();
    ASSERT_EQ(shown.get_cards()->size(), 6u);
    // Finding a seat's cards means skipping the counts before it: 0 + 3 + 0 + 0 puts seat 5 at the
    // fourth of the six cards.
    std::vector<card> const seat_5 = shown.get_showing_cards(5);
    EXPECT_EQ(seat_5, cards_of("As X Js"));
    EXPECT_FALSE(seat_5.front().is_closed);
    EXPECT_EQ(shown.get_showing_cards(2), cards_of("Ah Kh Th"));
    EXPECT_TRUE(shown.get_showing_cards(3).empty());
    EXPECT_TRUE(take_records("step").empty());

    for (bool const show_closed : {false, true}) {
        SCOPED_TRACE(show_closed ? "shown closed" : "hidden");
        step raised = of_type(step::show_raised_cards);
        raised.add_showing_cards(1, {card_of("Qd"), open_card("Jc")}, show_closed);
        std::vector<card> const seat_1 = raised.get_showing_cards(1);
        ASSERT_EQ(seat_1.size(), 2u);
        // A closed card keeps its place either way, but with show_closed off it becomes the null
        // card; the open Jc stays readable in both runs.
        EXPECT_EQ(seat_1[0].is_null(), !show_closed);
        EXPECT_TRUE(seat_1[0].is_closed);
        EXPECT_EQ(seat_1[1], card_of("Jc"));
    }
}

TEST_F(SekaStep, ValidityFollowsTheType) {
    struct validity_case {
        char const* name;
        step checked;
        bool is_valid;
    };
    // A deal needs a dealer other than 0, and the fold, check and type 9 cases fail without a
    // current player, while pots, shows and wins pass without one. Types 11, 12 and -1 fail even
    // with a player; 11 is new_step, the type a step has until it is given another.
    validity_case const cases[] = {
        {"a new step", step(), false},
        {"deal by dealer 0", of_type(step::deal, {0, 0}), false},
        {"deal by dealer 2", of_type(step::deal, {2, 0}), true},
        {"fold without a player", of_type(step::fold), false},
        {"fold by seat 3", of_type(step::fold, {}, 3), true},
        {"check without a player", of_type(step::check), false},
        {"wager by seat 1", of_type(step::wager, {0, 5}, 1), true},
        {"collect pot", of_type(step::collect_pot), true},
        {"show cards", of_type(step::show_cards), true},
        {"show raised cards", of_type(step::show_raised_cards), true},
        {"player show card", of_type(step::player_show_card, {0, 1}), true},
        {"win without a player", of_type(step::win, {1, 40, 3}), true},
        {"win by seat 2", of_type(step::win, {1, 40, 3}, 2), true},
        {"type 9 without a player", of_type(static_cast<step::type>(9)), false},
        {"type 10 by seat 4", of_type(static_cast<step::type>(10), {}, 4), true},
        {"type 11 by seat 4", of_type(step::new_step, {}, 4), false},
        {"type 12 by seat 4", of_type(static_cast<step::type>(12), {}, 4), false},
        {"type -1 by seat 4", of_type(static_cast<step::type>(-1), {}, 4), false},
    };
    for (validity_case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.checked.is_valid(), c.is_valid);
        EXPECT_EQ(c.checked.get_step_type_as_integer(), static_cast<int>(c.checked.get_type()));
    }
    EXPECT_EQ(step().get_type(), step::new_step);
}

TEST(SekaStepOrder, OrdersByPlayerTypeAndCountsOnly) {
    step const won = of_type(step::win, {1, 40, 3}, 2);
    step const won_other_amount = of_type(step::win, {2, 15.5, 1}, 2);
    // Neither is less than the other, so an ordered set would treat two wins with different
    // amounts as one: just the count of 3 values matters, not their contents.
    EXPECT_FALSE(won < won_other_amount);
    EXPECT_FALSE(won_other_amount < won);

    step const fewer_values = of_type(step::win, {}, 2);
    EXPECT_TRUE(fewer_values < won);
    EXPECT_FALSE(won < fewer_values);
    // The player decides before the type, the type before the counts.
    EXPECT_TRUE(of_type(step::win, {1, 2, 3}, 1) < of_type(step::deal, {}, 2));
    // Four values against three would sort the deal last if the counts came before the type.
    EXPECT_TRUE(of_type(step::deal, {1, 2, 3, 4}, 2) < won);
    step with_card = won;
    with_card.add_card(card_of("Ah"));
    EXPECT_TRUE(won < with_card);
}

TEST(SekaStepText, EveryTypeRoundTripsAsAsciiWithoutCommaBlank) {
    step shown = two_seats_showing();
    shown.set_current_player(4);
    shown.set_reserve_time(0, 12);
    std::vector<step> const steps = {
        of_type(step::deal, {2, 2, 3, 3, 5, 3}),
        of_type(step::fold, {}, 3),
        of_type(step::check, {}, 3),
        of_type(step::wager, {4, 25.75}, 3),
        of_type(step::collect_pot, {2, 30, 1, 4, 0.1, 0}),
        shown,
        of_type(step::show_raised_cards),
        of_type(step::player_show_card, {2, 1}, 5),
        of_type(step::win, {1, 40, 3}),
        of_type(static_cast<step::type>(9), {}, 1),
        of_type(static_cast<step::type>(10), {}, 1),
        step(),
    };
    for (step const& original : steps) {
        SCOPED_TRACE(original.get_step_type_as_integer());
        globals::byte_array text = original.serialize(protocol::utilities::text);
        // The cast matters where char is signed, since a byte above 0x7f would be negative there
        // and pass the comparison.
        for (char const c : text) {
            EXPECT_LT(static_cast<unsigned char>(c), 0x80u);
        }
        EXPECT_EQ(text.find(", "), std::string::npos) << text;
        step read;
        ASSERT_TRUE(read.deserialize(text));
        EXPECT_EQ(read.get_type(), original.get_type());
        // The doubles are compared exactly, so the text must carry enough digits to bring back a
        // value such as 0.1.
        EXPECT_EQ(*read.get_values(), *original.get_values());
        EXPECT_EQ(*read.get_cards(), *original.get_cards());
        EXPECT_EQ(read.get_current_player(), original.get_current_player());
        // Writing the copy again covers what has no comparison of its own above, such as the
        // reserve time.
        EXPECT_EQ(read.serialize(protocol::utilities::text), text);
    }
}

TEST(SekaStepText, PrintWritesTheTypeAndTheValues) {
    step const wager = of_type(step::wager, {4, 25});
    ::testing::internal::CaptureStdout();
    // The capture has to begin before this call. The expected line is the type's number 3, then
    // the values, with 25.0 written as 25.
    wager.print();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "3 - 4, 25\n");
}

TEST_F(SekaStep, MalformedStepsReadNeutralValuesAfterEntries) {
    // A card index cannot use 0 as its neutral value, because 0 is a usable index. The lambdas
    // read this without capturing it, which works as long as it is a const integer with a constant
    // initialiser.
    unsigned const all_ones = step::no_card_index;
    struct malformed_case {
        char const* name;
        std::function<bool()> reads_neutral;
        entries expected;
    };
    malformed_case const cases[] = {
        {"NaN as dealer",
         [] {
             return of_type(step::deal, {not_a_number, 0}).get_dealer() == 0;
         },
         {"get_dealer"}},
        {"-1 as dealer",
         [] {
             return of_type(step::deal, {-1, 0}).get_dealer() == 0;
         },
         {"get_dealer"}},
        {"1e300 as the count of recipients",
         [] {
             // 1e300 does not fit an unsigned, and converting it anyway would be undefined
             // behaviour, so the count has to be rejected first.
             return of_type(step::deal, {1, 1e300}).get_number_of_cards_recipients() == 0;
         },
         {"get_number_of_cards_recipients"}},
        {"more recipients counted than present",
         [] {
             // Five recipients are claimed, but only the pair 2, 3 follows, so the count drops to
             // the 1 that is there.
             return of_type(step::deal, {1, 5, 2, 3}).get_number_of_cards_recipients() == 1;
         },
         {"get_number_of_cards_recipients"}},
        {"NaN as a recipient's seat",
         [] {
             auto const recipient =
                 of_type(step::deal, {1, 1, not_a_number, 3}).get_cards_recipient(0);
             return recipient == std::make_pair(0u, 3u);
         },
         {"get_cards_recipient"}},
        {"a recipient beyond the values, far off",
         [] {
             // The pair would start at 2 + 2 * 4294967295, which is 0 in 32-bit arithmetic, so a
             // wrapped position would return 1, 1 here.
             auto const recipient = of_type(step::deal, {1, 1, 2, 3})
                                        .get_cards_recipient(std::numeric_limits<unsigned>::max());
             return recipient == std::make_pair(0u, 0u);
         },
         {"get_cards_recipient"}},
        {"a dealer of an empty deal",
         [] { return of_type(step::deal).get_dealer() == 0; },
         {"get_dealer"}},
        {"a wager of one value",
         [] { return of_type(step::wager, {4}).get_wager() == 0.0; },
         {"get_wager"}},
        {"values not a multiple of 3",
         [] {
             return of_type(step::collect_pot, {2, 30, 1, 4}).get_number_of_pots() == 1;
         },
         {"get_number_of_pots"}},
        {"pot 0",
         [] {
             step::triplet const pot = of_type(step::collect_pot, {2, 30, 1}).get_pot(0);
             return pot.first == 0 && pot.second == 0 && pot.third == 0;
         },
         {"get_pot"}},
        {"a pot beyond the values",
         [] {
             return of_type(step::collect_pot, {2, 30, 1}).get_pot(2).second == 0.0;
         },
         {"get_pot"}},
        {"a win beyond the values, far off",
         [] {
             return of_type(step::win, {1, 30, 2}).get_win(0x80000000U).second == 0.0;
         },
         {"get_win"}},
        {"a card index of NaN",
         [] {
             return of_type(step::player_show_card, {not_a_number, 1})
                        .get_player_shown_card_index() == all_ones;
         },
         {"get_player_shown_card_index"}},
        {"a card state without values",
         [] {
             // is_player_card_shown reads the index as well, hence a second index entry ahead of
             // its own.
             step const empty = of_type(step::player_show_card);
             return empty.get_player_shown_card_index() == all_ones &&
                    !empty.is_player_card_shown();
         },
         {"get_player_shown_card_index", "get_player_shown_card_index", "is_player_card_shown"}},
        {"four counts",
         [] {
             // Seat 5 has no count here and gets nothing. Seat 4 skips 0 + 1 + 0 cards and finds
             // Ks, and the two reads together leave a single entry.
             step shown = of_type(step::show_cards, {0, 1, 0, 1});
             shown.add_card(card_of("Ah"));
             shown.add_card(card_of("Ks"));
             return shown.get_showing_cards(5).empty() &&
                    shown.get_showing_cards(4) == cards_of("Ks");
         },
         {"get_showing_cards"}},
        {"counts beyond the cards",
         [] {
             // Seat 2 claims 3 cards and gets the 2 that exist.
             step shown = of_type(step::show_cards, {0, 3, 0, 0, 0, 0, 0, 0, 0, 0});
             shown.add_card(card_of("Ah"));
             shown.add_card(card_of("Ks"));
             return shown.get_showing_cards(2) == cards_of("Ah Ks");
         },
         {"get_showing_cards"}},
        {"a count of NaN before the seat",
         [] {
             // NaN before the seat counts as 0 cards, so seat 2 starts at the first card.
             step shown = of_type(step::show_cards, {not_a_number, 1, 0, 0, 0, 0, 0, 0, 0, 0});
             shown.add_card(card_of("Ah"));
             return shown.get_showing_cards(2) == cards_of("Ah");
         },
         {"get_showing_cards"}},
        {"a count of 1e300 for the seat",
         [] {
             // A count that fits no unsigned reads as 0, whereas the 3 above was cut to the cards
             // present.
             step shown = of_type(step::show_cards, {1e300, 0, 0, 0, 0, 0, 0, 0, 0, 0});
             shown.add_card(card_of("Ah"));
             return shown.get_showing_cards(1).empty();
         },
         {"get_showing_cards"}},
        {"showing seat 0",
         [] { return two_seats_showing().get_showing_cards(0).empty(); },
         {"get_showing_cards"}},
        {"adding cards for seats 0 and 11",
         [] {
             // Seats run from 1 to 10. Both calls are refused without changing anything, which
             // leaves 6 cards and 10 counts.
             step shown = two_seats_showing();
             shown.add_showing_cards(0, cards_of("Qd"), true);
             shown.add_showing_cards(11, cards_of("Qd"), true);
             return shown.get_cards()->size() == 6 && shown.get_values()->size() == 10;
         },
         {"add_showing_cards", "add_showing_cards"}},
        {"a reader of another type",
         [] {
             // The reader still counts the 3 values as one triplet; the mismatch of type shows in
             // the entry alone.
             return of_type(step::win, {1, 40, 3}).get_number_of_pots() == 1;
         },
         {"get_number_of_pots"}},
    };
    for (malformed_case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what earlier cases left. The steps are built inside the lambdas, so whatever
        // building them records falls after this and is checked too.
        take_records();
        EXPECT_TRUE(c.reads_neutral());
        EXPECT_EQ(take_functions("step"), c.expected);
    }
}
