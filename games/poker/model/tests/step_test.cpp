/*
 * Checks the step record from both sides: the typed writers and readers that share one flat list
 * of numbers and one list of cards, and the serializer that carries them. Expected number lists
 * are written out by hand, so a layout change shows up here even if writer and reader change
 * together. Beside the results, the tests compare the call-trace entries: well-formed use is
 * expected to leave none, while a reader or writer that meets a malformed step leaves entries
 * under its own name. Taking the entries also clears them, so the place of each take decides which
 * calls a check covers.
 */
#include <holdem_ledger/step.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <database/settings.h>
#include <globals/byte_array.h>
#include <test_support/server_numbers.h>

#include "playing_cards.h"
#include "poker_steps.h"
#include "trace_recording.h"

namespace {

using poker::holdem_ledger::beyond_every_list;
using poker::holdem_ledger::card;
using poker::holdem_ledger::step;
using poker::holdem_ledger::to_server_unsigned;
using poker::holdem_ledger::testing::card_of;
using poker::holdem_ledger::testing::cards_of;
using poker::holdem_ledger::testing::make_step;

using values = std::vector<double>;

class StepRecord : public poker::holdem_ledger::testing::RecordsTraces {
protected:
    // The functions of the step's entries since the last take.
    static std::vector<std::string> step_entries() { return take_functions("step"); }
};

// Relies on card_of giving a closed card; the name only makes the contrast with open() visible in
// the tests.
card closed(std::string const& text) {
    return card_of(text);
}

card open(std::string const& text) {
    card shown = card_of(text);
    shown.is_closed = false;
    return shown;
}

using test_support::infinity;
using test_support::not_a_number;

}  // namespace

// The fraction is cut before the range counts, so -0.999 becomes 0 and is accepted while -1 is
// outside. At the top, 2^32 - 0.5 still cuts to 4294967295, and 2^32 is the first value too large.
// NaN and the infinities need the range check as well, because converting them straight to an
// integer is undefined in C++.
TEST(ServerNumber, TruncatesInsideTheRangeAndGivesBeyondEveryListOutside) {
    struct number_case {
        char const* name;
        double value;
        std::uint32_t expected;
    };
    number_case const cases[] = {
        {"3.9", 3.9, 3},
        {"-0.5", -0.5, 0},
        {"-0.999", -0.999, 0},
        {"0", 0.0, 0},
        {"-1", -1.0, beyond_every_list},
        {"-7", -7.0, beyond_every_list},
        {"NaN", not_a_number, beyond_every_list},
        {"+inf", infinity, beyond_every_list},
        {"-inf", -infinity, beyond_every_list},
        {"2^32", 4294967296.0, beyond_every_list},
        {"2^32 - 0.5", 4294967295.5, 4294967295u},
        {"1e300", 1e300, beyond_every_list},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(to_server_unsigned(c.value), c.expected);
    }
}

// The type of a new step is the end marker of the enumeration, 17, and not a real type, so a step
// that nobody filled in cannot pass as valid.
TEST_F(StepRecord, ANewStepHasNoTypeAndIsInvalid) {
    step fresh;
    EXPECT_EQ(fresh.get_type(), step::max_step_type);
    EXPECT_EQ(fresh.get_step_type_as_integer(), 17);
    EXPECT_TRUE(fresh.get_values().empty());
    EXPECT_TRUE(fresh.get_cards().empty());
    EXPECT_FALSE(fresh.is_valid());
    EXPECT_EQ(fresh.get_template_file(), vantorin::database::xml_path + "/poker_step.xml");
}

// The writers build the layouts the readers read; worked by hand from the layouts.
TEST_F(StepRecord, WritersBuildTheLayoutsTheReadersRead) {
    // A wager is the bet type followed by the amount. Writing the amount first puts a 0 in the bet
    // type's place, and the later bet type replaces that 0 without moving the amount.
    step wager = make_step(step::wager);
    wager.set_wager(7.5);
    EXPECT_EQ(wager.get_values(), (values{0, 7.5}));
    wager.set_bet_type(step::raise_to);
    EXPECT_EQ(wager.get_values(), (values{4, 7.5}));
    EXPECT_EQ(wager.get_bet_type(), step::raise_to);
    EXPECT_EQ(wager.get_wager(), 7.5);
    // The bet type alone does not add an amount, so the list stays one number long.
    step bet_type_only = make_step(step::wager);
    bet_type_only.set_bet_type(step::straddle);
    EXPECT_EQ(bet_type_only.get_values(), (values{6}));

    // A deal is the dealer, the number of recipients, then a seat and a card count for each.
    // Adding a recipient appends its pair and raises the count in the second place; with no dealer
    // set yet, the first place holds 0.
    step deal = make_step(step::deal);
    deal.add_cards_recipient(3, 2);
    EXPECT_EQ(deal.get_values(), (values{0, 1, 3, 2}));
    deal.add_cards_recipient(5, 2);
    EXPECT_EQ(deal.get_values(), (values{0, 2, 3, 2, 5, 2}));
    deal.set_dealer(5);
    EXPECT_EQ(deal.get_values(), (values{5, 2, 3, 2, 5, 2}));
    EXPECT_EQ(deal.get_dealer(), 5u);
    EXPECT_EQ(deal.get_number_of_cards_recipients(), 2u);
    EXPECT_EQ(deal.get_cards_recipient(0), step::recipient(3, 2));
    EXPECT_EQ(deal.get_cards_recipient(1), step::recipient(5, 2));

    // The card index and the shown flag form a pair that is overwritten in place when the list
    // holds exactly that pair.
    step card_state = make_step(step::player_show_card, {4, 0});
    card_state.set_player_card_state(1, true);
    EXPECT_EQ(card_state.get_values(), (values{1, 1}));
    EXPECT_EQ(card_state.get_player_shown_card_index(), 1u);
    EXPECT_TRUE(card_state.is_player_card_shown());
    // This take also empties the record, so the next one covers the three-value step alone.
    EXPECT_TRUE(step_entries().empty());
    // Three numbers are not the expected pair: the writer leaves them, appends its own pair behind
    // them and records an entry.
    step three_values = make_step(step::player_show_card, {1, 2, 3});
    three_values.set_player_card_state(2, false);
    EXPECT_EQ(three_values.get_values(), (values{1, 2, 3, 2, 0}));
    EXPECT_EQ(step_entries(), (std::vector<std::string>{"set_player_card_state"}));

    // The size of the second flop is stored apart from the cards: setting it to 2 leaves the
    // single card of the flop as it was.
    step flop = make_step(step::open_flop);
    EXPECT_EQ(flop.get_second_flop_size(), 0u);
    flop.add_card_to_flop(open("As"));
    flop.set_second_flop_size(2);
    EXPECT_EQ(flop.get_second_flop_size(), 2u);
    EXPECT_EQ(flop.get_flop(), cards_of("As"));

    // Wins are counted from 1, three numbers each, so get_win(2) reads the second triplet: amount
    // 4, seat 3.
    step win = make_step(step::win);
    win.add_win({1, 20.5, 2});
    win.add_win({2, 4, 3});
    EXPECT_EQ(win.get_number_of_wins(), 2u);
    EXPECT_EQ(win.get_win(2).second, 4.0);
    EXPECT_EQ(win.get_win(2).third, 3.0);
    EXPECT_TRUE(step_entries().empty());
}

TEST_F(StepRecord, ShowCardsHideClosedCardsUnlessAskedToShowThem) {
    step hidden = make_step(step::show_cards);
    hidden.add_showing_cards(2, {closed("Ah"), closed("Kd")}, false);
    // The first add lays out ten counts, one for each seat from 1 to 10. Seat 2 has its count in
    // the second place.
    values expected(10, 0.0);
    expected[1] = 2;
    EXPECT_EQ(hidden.get_values(), expected);
    // Hidden cards become null cards but keep their places. Dropping them would make the counts
    // disagree with the card list and shift the cards of later seats.
    ASSERT_EQ(hidden.get_cards().size(), 2u);
    EXPECT_TRUE(hidden.get_cards()[0].is_null());
    EXPECT_TRUE(hidden.get_cards()[1].is_null());

    step shown = make_step(step::show_cards);
    shown.add_showing_cards(2, {closed("Ah"), closed("Kd")}, true);
    EXPECT_EQ(shown.get_cards(), cards_of("Ah Kd"));
    // Hiding is decided card by card: the open ace stays readable while the closed king beside it
    // becomes null.
    step opened = make_step(step::show_raised_cards);
    opened.add_showing_cards(2, {open("Ah"), closed("Kd")}, false);
    EXPECT_EQ(opened.get_cards()[0], card_of("Ah"));
    EXPECT_TRUE(opened.get_cards()[1].is_null());
    // The first add finds values and cards both empty: no entry.
    EXPECT_TRUE(step_entries().empty());
}

// No seat number is stored with the cards, so a reader finds its start by adding up the counts of
// the lower seats. Here the counts begin 2, 0, 2: seat 3 skips 2 + 0 cards and reads the third and
// fourth. Seat 2 has count 0, which is an ordinary empty result and leaves no entry.
TEST_F(StepRecord, ShowingCardsStartAfterTheCardsOfTheSeatsBefore) {
    step show = make_step(step::show_cards);
    show.add_showing_cards(1, {open("As"), open("Ks")}, false);
    show.add_showing_cards(3, {open("Qd"), open("Jd")}, false);
    EXPECT_EQ(show.get_showing_cards(1), cards_of("As Ks"));
    EXPECT_EQ(show.get_showing_cards(3), cards_of("Qd Jd"));
    EXPECT_TRUE(show.get_showing_cards(2).empty());
    EXPECT_TRUE(step_entries().empty());
}

TEST_F(StepRecord, ValidityNeedsADealerOrAnActingSeatWhereTheTypeDoes) {
    struct validity_case {
        char const* name;
        step tested;
        bool expected;
    };
    // A deal is judged by its dealer and not by its recipients: dealer 0 fails even with a
    // recipient listed, and dealer 2 passes with none. Player actions need a seat other than 0,
    // table steps such as the open flop do not, and from type 17 up nothing is valid, whatever the
    // seat.
    validity_case const cases[] = {
        {"deal with dealer 0 and recipients", make_step(step::deal, {0, 1, 3, 2}), false},
        {"deal with dealer 2", make_step(step::deal, {2, 0}), true},
        {"fold without acting seat", make_step(step::fold), false},
        {"fold of seat 4", make_step(step::fold, {}, {}, 4), true},
        {"type 13 of seat 1", make_step(static_cast<step::type>(13), {}, {}, 1), true},
        {"type 14 without acting seat", make_step(static_cast<step::type>(14)), false},
        {"open flop without acting seat", make_step(step::open_flop), true},
        {"win percents", make_step(step::win_percents), true},
        {"type 17 with acting seat", make_step(step::max_step_type, {}, {}, 1), false},
        {"type 40", make_step(static_cast<step::type>(40), {}, {}, 1), false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.tested.is_valid(), c.expected);
    }
}

// The amounts take no part in the order, so wagers of 5 and 500 by one seat are equivalent: a
// std::set or std::map ordered this way would keep just one of them. The acting seat is compared
// first, then the type, and the list sizes decide only between steps equal in both.
TEST_F(StepRecord, OrdersByActingSeatTypeAndSizesOnly) {
    step const small = make_step(step::wager, {0, 5}, {}, 2);
    step const large = make_step(step::wager, {0, 500}, {}, 2);
    EXPECT_FALSE(small < large);
    EXPECT_FALSE(large < small);
    step const later_seat = make_step(step::fold, {}, {}, 3);
    EXPECT_TRUE(large < later_seat);
    EXPECT_FALSE(later_seat < small);
    step const check = make_step(step::check, {}, {}, 2);
    EXPECT_TRUE(check < small);
    step const more_values = make_step(step::wager, {0, 5, 1}, {}, 2);
    EXPECT_TRUE(small < more_values);
    step const more_cards = make_step(step::wager, {0, 5}, cards_of("As"), 2);
    EXPECT_TRUE(small < more_cards);
}

TEST_F(StepRecord, PrintsOneLine) {
    // The line starts with the number of the type, 3 for a wager, and then lists the values.
    step const wager = make_step(step::wager, {4, 7.5});
    ::testing::internal::CaptureStdout();
    wager.print();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "3 - 4, 7.5\n");
}

// Reading into the copy would change the source if the copy's serialization still referred to the
// source's fields. Construction and assignment are separate paths to that mistake, so both are
// tried, and the bytes differ from the source in every field to make a stray write visible.
TEST_F(StepRecord, ACopyWritesItsOwnFields) {
    step source = make_step(step::wager, {0, 5}, cards_of("As"), 2);
    step copy(source);
    globals::byte_array bytes(
        R"({"step_type":"9","values":["1","20","3"],"cards":[],"current_player":"0"})");
    ASSERT_TRUE(copy.deserialize(bytes));
    EXPECT_EQ(copy.get_type(), step::win);
    EXPECT_EQ(copy.get_values(), (values{1, 20, 3}));
    EXPECT_TRUE(copy.get_cards().empty());
    EXPECT_EQ(source.get_type(), step::wager);
    EXPECT_EQ(source.get_values(), (values{0, 5}));
    EXPECT_EQ(source.get_cards(), cards_of("As"));
    EXPECT_EQ(source.get_current_player(), 2u);

    step assigned;
    assigned = source;
    ASSERT_TRUE(assigned.deserialize(bytes));
    EXPECT_EQ(source.get_type(), step::wager);
}

// The hand-history file splits its steps at ", ": no serialized step holds it, whatever
// its numbers and cards.
TEST_F(StepRecord, RoundTripsThroughTheSerializerWithoutACommaAndBlank) {
    // One open and one closed card, a seat and a reserve time, so that each kind of field has
    // something to lose on the way.
    step written =
        make_step(step::show_cards, {0, 2, 0, 0, 0, 0, 0, 0, 0, 0}, {open("As"), closed("Kd")}, 3);
    written.set_reserve_time(0, 12);
    for (auto const protocol : {protocol::utilities::json, protocol::utilities::text}) {
        globals::byte_array bytes = written.serialize(protocol);
        EXPECT_EQ(bytes.to_string().find(", "), std::string::npos) << bytes.to_string();
        step read;
        ASSERT_TRUE(read.deserialize(bytes));
        EXPECT_EQ(read.get_type(), written.get_type());
        EXPECT_EQ(read.get_values(), written.get_values());
        EXPECT_EQ(read.get_cards(), written.get_cards());
        // The closed flags are checked on their own, beside the comparison of the card lists.
        EXPECT_FALSE(read.get_cards()[0].is_closed);
        EXPECT_TRUE(read.get_cards()[1].is_closed);
        EXPECT_EQ(read.get_current_player(), 3u);
        EXPECT_EQ(read.get_reserve_time(0), 12u);
    }
}

// Steps are server data: a reader never leaves its list and gives a neutral value after
// its entries.
TEST_F(StepRecord, MalformedStepsGiveNeutralResultsAfterTheirEntries) {
    // The entries are compared as a whole list, so both their number and their order count. A
    // reader that finds two things wrong is expected to record twice, as for the bet type of a
    // fold, which has the wrong type and no values.
    struct reader_case {
        char const* name;
        step read;
        std::function<std::string(step const&)> reader;
        std::string expected;
        std::vector<std::string> entries;
    };
    // Taking a double lets seats, amounts, bet types and flags share one textual form: both 0 and
    // false read "0.000000".
    auto const text = [](double value) { return std::to_string(value); };
    auto const triplet_text = [](step::triplet const& t) {
        return std::to_string(t.first) + "/" + std::to_string(t.second) + "/" +
               std::to_string(t.third);
    };
    auto const cards_text = [](std::vector<card> const& cards) {
        std::string listed;
        for (card const& c : cards) {
            listed += c.text();
        }
        return listed;
    };
    std::string const zeros = triplet_text({});
    // Indexes and counts are picked to break plain arithmetic. Recipient 4294967295 would start at
    // 2 + 2 * index, which wraps to 0 in 32 bits, and three times 2863311531 wraps to 1. Seven
    // values hold two whole wins, so win 3 gives zeros. With counts 1 and 5 over three cards, seat
    // 2 starts at the second card and its count is cut to the two that are left. A step of the
    // wrong type is still read if its list is long enough, with an entry.
    reader_case const cases[] = {
        {"dealer of an empty deal",
         make_step(step::deal),
         [&](step const& s) { return text(s.get_dealer()); },
         text(0),
         {"get_dealer"}},
        {"recipients of one number",
         make_step(step::deal, {3}),
         [&](step const& s) { return text(s.get_number_of_cards_recipients()); },
         text(0),
         {"get_number_of_cards_recipients"}},
        {"recipient beyond the values",
         make_step(step::deal, {3, 2, 1, 2, 4}),
         [&](step const& s) {
             // Recipient 1 would take the fifth and sixth values, and only five exist. The half
             // pair is not used: the seat 4 that is there comes back as 0 too.
             auto const r = s.get_cards_recipient(1);
             return text(r.first) + "/" + text(r.second);
         },
         text(0) + "/" + text(0),
         {"get_cards_recipient"}},
        {"huge recipient index",
         make_step(step::deal, {3, 2, 1, 2}),
         [&](step const& s) { return text(s.get_cards_recipient(4294967295u).first); },
         text(0),
         {"get_cards_recipient"}},
        {"recipient seat NaN",
         make_step(step::deal, {3, 1, not_a_number, 2}),
         [&](step const& s) { return text(s.get_cards_recipient(0).first); },
         text(beyond_every_list),
         {}},
        {"wager of one number",
         make_step(step::wager, {4}),
         [&](step const& s) { return text(s.get_wager()); },
         text(0),
         {"get_wager"}},
        {"bet type of a fold",
         make_step(step::fold),
         [&](step const& s) { return text(s.get_bet_type()); },
         text(0),
         {"get_bet_type", "get_bet_type"}},
        {"win 3 of a win of 7 values",
         make_step(step::win, {1, 2, 3, 4, 5, 6, 7}),
         [&](step const& s) { return triplet_text(s.get_win(3)); },
         zeros,
         {"get_win"}},
        {"number of wins of 7 values",
         make_step(step::win, {1, 2, 3, 4, 5, 6, 7}),
         [&](step const& s) { return text(s.get_number_of_wins()); },
         text(2),
         {"get_number_of_wins"}},
        {"win 0",
         make_step(step::win, {1, 2, 3}),
         [&](step const& s) { return triplet_text(s.get_win(0)); },
         zeros,
         {"get_win"}},
        {"pot of a win step",
         make_step(step::win, {1, 2, 3}),
         [&](step const& s) { return triplet_text(s.get_pot(1)); },
         triplet_text({1, 2, 3}),
         {"get_pot"}},
        {"huge cash-out index",
         make_step(step::cash_out_players, {1, 0, 5}),
         [&](step const& s) { return triplet_text(s.get_cash_out_amount(2863311531u)); },
         zeros,
         {"get_cash_out_amount"}},
        {"card index of no values",
         make_step(step::player_show_card),
         [&](step const& s) {
             // The index is read in a statement of its own because the operands of + may be
             // evaluated in either order, and the expected entries have a fixed one.
             std::string const index = text(s.get_player_shown_card_index());
             return index + text(s.is_player_card_shown());
         },
         text(0) + text(0),
         {"get_player_shown_card_index", "is_player_card_shown"}},
        {"showing cards of seat 0",
         make_step(step::show_cards, values(10, 1.0), cards_of("As")),
         [&](step const& s) { return cards_text(s.get_showing_cards(0)); },
         "",
         {"get_showing_cards"}},
        {"showing cards beyond the values",
         make_step(step::show_cards, {1, 1}, cards_of("As Ks")),
         [&](step const& s) { return cards_text(s.get_showing_cards(3)); },
         "",
         {"get_showing_cards"}},
        {"count beyond the cards",
         make_step(step::show_cards, {1, 5}, cards_of("As Ks 2c")),
         [&](step const& s) { return cards_text(s.get_showing_cards(2)); },
         cards_text(cards_of("Ks 2c")),
         {"get_showing_cards"}},
        {"huge count",
         make_step(step::show_cards, {4294967295.0}, cards_of("As")),
         [&](step const& s) { return cards_text(s.get_showing_cards(1)); },
         cards_text(cards_of("As")),
         {"get_showing_cards"}},
        {"offset beyond the cards",
         make_step(step::show_cards, {1e300, 2}, cards_of("As Ks")),
         [&](step const& s) { return cards_text(s.get_showing_cards(2)); },
         "",
         {"get_showing_cards"}},
        {"flop of a deal",
         make_step(step::deal, {}, cards_of("As")),
         [&](step const& s) { return cards_text(s.get_flop()); },
         cards_text(cards_of("As")),
         {"get_flop"}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops what building the cases and earlier rounds recorded, so that the entries compared
        // below come from this reader alone.
        step_entries();
        EXPECT_EQ(c.reader(c.read), c.expected);
        EXPECT_EQ(step_entries(), c.entries);
    }
}

// An add for a seat within 1 to 10 would lay out ten counts on an empty step. For a seat outside,
// even that must not happen: the values stay empty and no card is added, since a card without a
// count would shift the cards of other seats.
TEST_F(StepRecord, ShowingCardsForASeatOutsideTheValuesWriteNothing) {
    struct seat_case {
        char const* name;
        std::uint32_t seat;
        values before;
    };
    seat_case const cases[] = {
        {"seat 0", 0, {}},
        {"seat 11", 11, {}},
        {"huge seat", 4294967295u, {}},
        {"seat 5 of three values", 5, {0, 0, 0}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        step show = make_step(step::show_cards, c.before);
        step_entries();
        show.add_showing_cards(c.seat, {open("As")}, false);
        EXPECT_EQ(show.get_values(), c.before);
        EXPECT_TRUE(show.get_cards().empty());
        // The step that already has three values but no cards is expected to record one entry more
        // than the empty ones.
        EXPECT_EQ(step_entries().size(), c.before.empty() ? 1u : 2u);
    }
}
