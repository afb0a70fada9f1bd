/*
 * Checks positions in a list on two levels: iterator_value, which wraps one container iterator
 * together with a tag, and iterator, the handle that begin and end of an accessor return. A walk
 * compares handles, steps with ++ and reads each element through get_value. Misuse such as
 * comparing with null or using an empty handle is answered with a recorded entry instead of a
 * crash. Cards held in several hands get tests of their own, because stepping past their end leads
 * back to the front.
 */
#include <protocol/iterator.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <globals/vt_registrator.h>
#include <protocol/serializer.h>

#include "list_support.h"
#include "records.h"

using protocol::property;
using test_lists::accessor;
using test_records::card;
using test_records::hand_seat;
using test_records::ledger;

namespace {

auto const json = protocol::utilities::json;

// Limits take_functions to entries recorded by the iterator code.
std::string const iterator_file = "protocol/inc/protocol/iterator";

using CollectionIteration = test_lists::recording_test;

using card_position = protocol::iterator_value<std::vector<card>::iterator>;
using real_position = protocol::iterator_value<std::vector<double>::iterator>;

}  // namespace

// Each element reads as the element's own property of that type would under the
// same name.
TEST_F(CollectionIteration, AWalkVisitsEveryElementOnceInOrder) {
    ledger owner;
    owner.deck = {card(1, 12, false), card(2, 0, true), card(3, -1, false)};
    protocol::accessor_base& deck = accessor(owner, "deck");

    std::vector<globals::byte_array> seen;
    protocol::iterator position = deck.begin(property::serializer_type);
    protocol::iterator const last = deck.end(property::serializer_type);
    // The loop needs only == and prefix ++ from the handle.
    for (; !(position == last); ++position) {
        seen.push_back(position.get_value()->get_element_value(json, "card"));
    }
    ASSERT_EQ(seen.size(), owner.deck.size());
    for (std::size_t index = 0; index < seen.size(); ++index) {
        // The expected bytes come from a field property over the same card, so a list element and
        // a plain field must read alike.
        protocol::property_value<card> own(property::serializer_type, "", &owner.deck[index], true);
        EXPECT_EQ(seen[index], own.get(json, "card"));
    }
    // One result is also spelled out, since the comparison above would pass if both sides were
    // wrong in the same way.
    EXPECT_EQ(seen[1], globals::byte_array(R"({"card":{"suit":"2","rank":"0","is_closed":"1"}})"));
    EXPECT_TRUE(take_functions().empty());
}

TEST_F(CollectionIteration, AnEmptyListBeginsAtItsEnd) {
    ledger owner;
    for (char const* name : {"values", "deck"}) {
        SCOPED_TRACE(name);
        protocol::accessor_base& list = accessor(owner, name);
        // The tag is real_type for the deck of cards too: with no element to read, only the places
        // count.
        EXPECT_TRUE(list.begin(property::real_type) == list.end(property::real_type));
    }
}

// The same place with two different tags is equal, and the next place with the same tag is not.
// The operator takes a pointer, hence the addresses.
TEST_F(CollectionIteration, PositionsCompareByPlaceNotByTag) {
    std::vector<card> cards{card(), card()};
    card_position const as_record(cards.begin(), property::serializer_type);
    card_position const as_max(cards.begin(), property::max_type);
    card_position const second(cards.begin() + 1, property::serializer_type);
    EXPECT_TRUE(as_record == &as_max);
    EXPECT_FALSE(as_record == &second);
    EXPECT_TRUE(take_functions().empty());
}

TEST_F(CollectionIteration, ForeignOrMissingPositionsAreNeverEqual) {
    std::vector<card> cards{card()};
    std::vector<double> values{1.0};
    card_position const position(cards.begin(), property::serializer_type);
    real_position const real(values.begin(), property::real_type);

    // Null records two entries, whereas a position over another container type, below, records
    // one. Both answer false, so neither can pass for the end of a walk.
    EXPECT_FALSE(position == nullptr);
    EXPECT_EQ(take_functions(iterator_file),
              (std::vector<std::string>{"operator==", "operator=="}));
    EXPECT_FALSE(position == &real);
    EXPECT_EQ(take_functions(iterator_file), std::vector<std::string>{"operator=="});
}

// Comparing, stepping and destroying an empty handle each leave one entry. The inner scope makes
// both destructors run before the last check, and the handle that holds a position records nothing
// there.
TEST_F(CollectionIteration, AHandleWithoutPositionRecordsEachUse) {
    std::vector<card> cards{card()};
    {
        protocol::iterator empty(nullptr);
        protocol::iterator held(new card_position(cards.begin(), property::serializer_type));
        EXPECT_FALSE(empty == held);
        EXPECT_EQ(take_functions(iterator_file), std::vector<std::string>{"operator=="});
        ++empty;
        EXPECT_EQ(take_functions(iterator_file), std::vector<std::string>{"operator++"});
    }
    EXPECT_EQ(take_functions(iterator_file), std::vector<std::string>{"~iterator"});
}

TEST_F(CollectionIteration, ElementsHaveNoFinder) {
    ledger owner;
    owner.deck = {card(1, 1, true)};
    owner.values = {0.5};
    // Records and numbers behave alike: the finder bytes are empty, and the one entry comes from
    // the property code, not from the iterator.
    for (char const* name : {"deck", "values"}) {
        SCOPED_TRACE(name);
        protocol::iterator position = accessor(owner, name).begin(property::serializer_type);
        EXPECT_TRUE(position.get_value()->get_element_finder_value(json).empty());
        EXPECT_EQ(take_functions("protocol/inc/protocol/property"),
                  std::vector<std::string>{"get_finder_helper"});
    }
    EXPECT_EQ(owner.deck, std::vector<card>{card(1, 1, true)});
}

// The wrap can stand on an empty first hand: a position without a card, which is
// refused with an entry instead of being read.
TEST_F(CollectionIteration, TheNestedWrapIsNeverReadThrough) {
    hand_seat seat;
    seat.cards.get_list() = {{}, {card(2, 5, false)}};
    protocol::accessor_base& cards = accessor(seat, "cards");

    // The end steps round to the first hand, which has no card. Both reads there must give empty
    // bytes and one entry each.
    protocol::iterator position = cards.end(property::serializer_type);
    ++position;
    EXPECT_TRUE(position.get_value()->get_element_value(json, "").empty());
    EXPECT_TRUE(position.get_value()->get_element_finder_value(json).empty());
    EXPECT_EQ(take_functions(iterator_file),
              (std::vector<std::string>{"get_element_value", "get_element_finder_value"}));

    // The next step leaves the empty hand and reaches card(2, 5, false), which is where begin
    // starts. One more step is the end again, so the walk goes round as end, empty hand, card,
    // end.
    ++position;
    EXPECT_TRUE(position == cards.begin(property::serializer_type));
    EXPECT_EQ(position.get_value()->get_element_value(json, "c"),
              globals::byte_array(R"({"c":{"suit":"2","rank":"5","is_closed":"0"}})"));
    ++position;
    EXPECT_TRUE(position == cards.end(property::serializer_type));
}

// Here the first hand has cards, so a single step from the end lands on card(1, 1, false), the
// same place as begin, and nothing is recorded.
TEST_F(CollectionIteration, TheEndOfCardsInHandsWrapsToTheFirstCard) {
    hand_seat seat;
    seat.cards.get_list() = {{card(1, 1, false), card(1, 2, false)}, {card(1, 3, false)}};
    protocol::accessor_base& cards = accessor(seat, "cards");
    protocol::iterator position = cards.end(property::serializer_type);
    ++position;
    EXPECT_TRUE(position == cards.begin(property::serializer_type));
    EXPECT_TRUE(take_functions().empty());
}
