/*
 * Drives lists through accessor_base, the interface that adds, overrides, pops, clears and
 * measures elements whatever container is behind it. The flat lists of a ledger (deck, values,
 * positions) are vectors of elements, while the cards of a hand_seat lie in several hands and are
 * addressed by one running index. Bytes go in through the accessor, and the result is read
 * straight from the owner's container. Failures come in two kinds: some throw and leave the
 * container as it was, others only record an entry, which take_functions hands over and removes.
 */
#include <protocol/collection_wrapper.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <globals/exception.h>
#include <globals/vt_registrator.h>
#include <protocol/serializer.h>

#include "list_support.h"
#include "records.h"

using namespace test_lists;
using protocol::property;
using test_records::card;
using test_records::hand_seat;
using test_records::ledger;

namespace {

// Turns a card into the JSON that add_element and override_element read back when they are given
// an empty name.
globals::byte_array bytes_of(card const& value) {
    return globals::byte_array(value.serialize(protocol::utilities::json));
}

// Replaces all hands of the seat, empty ones included, so a test starts from exactly the shape it
// states.
void set_hands(hand_seat& seat, hands const& vectors) {
    seat.cards.get_list().assign(vectors.begin(), vectors.end());
}

using CollectionWrapper = recording_test;

// An owner whose getter yields no container.
struct without_deck : protocol::serializer {
    // The getter belongs to this class, so the cast in add_collection succeeds and the list is
    // registered. That the getter yields null shows only when the list is used.
    without_deck() {
        add_collection("deck", &std::vector<card>::begin, &std::vector<card>::end,
                       &without_deck::get_deck, true);
    }
    std::vector<card>* get_deck() { return nullptr; }
};

}  // namespace

// The same bytes name only a rank, so the other members reveal the starting value: overriding
// card(3, 7, true) gives card(3, 5, true), while adding gives card(0, 5, false).
TEST_F(CollectionWrapper, AddReadsFromADefaultAndOverrideFromTheCurrentElement) {
    ledger owner;
    owner.deck = {card(3, 7, true)};
    protocol::accessor_base& deck = accessor(owner, "deck");
    globals::byte_array rank_only(R"({"rank":"5"})");

    deck.override_element(0, &rank_only, property::serializer_type, "");
    deck.add_element(&rank_only, property::serializer_type, "");
    EXPECT_EQ(owner.deck, (std::vector<card>{card(3, 5, true), card(0, 5, false)}));
    EXPECT_EQ(deck.get_size(), 2u);

    // With a name, the element is read from the object under that key instead of from the top
    // level.
    globals::byte_array named(R"({"card":{"suit":"2"}})");
    deck.add_element(&named, property::serializer_type, "card");
    EXPECT_EQ(owner.deck.back(), card(2, 0, false));
    EXPECT_TRUE(take_functions().empty());
}

// A deck of one card has index 0 only, so index 1 is already out of range. The bytes are valid,
// which leaves the index as the reason for the throw.
TEST_F(CollectionWrapper, OverridePastTheEndThrowsBeforeReading) {
    ledger owner;
    owner.deck = {ace};
    globals::byte_array bytes = bytes_of(two);
    EXPECT_THROW(accessor(owner, "deck").override_element(1, &bytes, property::serializer_type, ""),
                 std::out_of_range);
    EXPECT_EQ(owner.deck, std::vector<card>{ace});
}

// The conversion has to succeed before the container is touched: "four" is no number, so nothing
// is appended and the 4 at index 0 stays.
TEST_F(CollectionWrapper, AReadingThatThrowsChangesNothing) {
    ledger owner;
    owner.positions = {4};
    protocol::accessor_base& positions = accessor(owner, "positions");
    globals::byte_array not_a_number("four");
    EXPECT_THROW(positions.add_element(&not_a_number, property::uinteger_type, ""),
                 globals::exception);
    EXPECT_THROW(positions.override_element(0, &not_a_number, property::uinteger_type, ""),
                 globals::exception);
    EXPECT_EQ(owner.positions, std::vector<unsigned>{4});
}

TEST_F(CollectionWrapper, NumbersConvertByTheTagAndHaveNoTemplate) {
    ledger owner;
    protocol::accessor_base& values = accessor(owner, "values");
    globals::byte_array half("0.5");
    globals::byte_array minus_two("-2");
    values.add_element(&half, property::real_type, "");
    values.add_element(&minus_two, property::real_type, "");
    // The list is {0.5, -2} at this point; overriding index 0 makes it {-2, -2}, which also shows
    // that the size stays the same.
    values.override_element(0, &minus_two, property::real_type, "");
    EXPECT_EQ(owner.values, (std::vector<double>{-2.0, -2.0}));
    EXPECT_EQ(values.get_template_file(property::real_type), "");
}

TEST_F(CollectionWrapper, PopClearAndOverrideRealCollection) {
    ledger owner;
    protocol::accessor_base& deck = accessor(owner, "deck");
    // Popping or clearing an empty list is allowed and changes nothing. No entry results either,
    // as the check at the end of the test confirms.
    deck.pop_element();
    deck.clear();
    EXPECT_TRUE(owner.deck.empty());
    EXPECT_EQ(deck.get_size(), 0u);
    EXPECT_EQ(deck.get_template_file(property::serializer_type), "__NULL__");

    owner.deck = {ace, two, three};
    deck.pop_element();
    EXPECT_EQ(owner.deck, (std::vector<card>{ace, two}));
    deck.clear();
    EXPECT_TRUE(owner.deck.empty());

    // Nothing ever reaches the temporaries of a list of values.
    owner.deck = {ace};
    // Puts the temporaries in place of the real elements. There are none, so the ace is lost and
    // the deck ends up empty.
    deck.override_real_collection();
    EXPECT_TRUE(owner.deck.empty());
    EXPECT_TRUE(take_functions().empty());
}

// The overloads that also take finder bytes are for elements held as references. A deck holds its
// cards by value, so they throw for either tag, and no card or temporary is added.
TEST_F(CollectionWrapper, ElementsAsReferencesAreRefused) {
    struct refusal_case {
        char const* name;
        bool is_temporary;
        property::type tag;
        // Entries expected besides the exception: the record tag leaves one, the reference tag
        // leaves none.
        std::vector<std::string> entries;
    };
    refusal_case const cases[] = {
        {"add_element as a record", false, property::serializer_type, {"add_element"}},
        {"add_element as a reference", false, property::serializer_pointer_type, {}},
        {"add_temp_element as a record", true, property::serializer_type, {"add_temp_element"}},
        {"add_temp_element as a reference", true, property::serializer_pointer_type, {}},
    };
    ledger owner;
    owner.deck = {ace};
    protocol::accessor_base& deck = accessor(owner, "deck");
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        globals::byte_array bytes = bytes_of(two);
        globals::byte_array finder("{}");
        // Written as try and catch because the message is compared as well. A call that returns is
        // reported as a failure, and the checks below still run.
        try {
            if (c.is_temporary) {
                deck.add_temp_element(&bytes, &finder, c.tag, "");
            } else {
                deck.add_element(&bytes, &finder, c.tag, "");
            }
            ADD_FAILURE() << "nothing thrown";
        } catch (globals::exception const& error) {
            EXPECT_STREQ(error.what(),
                         "Trying to add collection element as pointer which is object.");
        }
        // Taking the entries also empties the recorder, so the next case starts from none.
        EXPECT_EQ(take_functions(), c.entries);
        EXPECT_EQ(owner.deck, std::vector<card>{ace});
    }
    // If a refused call had left a temporary behind, it would turn up in the deck now.
    deck.override_real_collection();
    EXPECT_TRUE(owner.deck.empty());
}

// Indexes run over the cards of all hands in order and skip empty hands: with 2, 0 and 3 cards,
// index 2 is the first card of the third hand and index 4 its last.
TEST_F(CollectionWrapper, NestedIndexesCountAcrossTheHands) {
    hand_seat seat;
    set_hands(seat, {{ace, two}, {}, {three, four, five}});
    protocol::accessor_base& cards = accessor(seat, "cards");
    EXPECT_EQ(cards.get_size(), 5u);

    // Only is_closed is given, so suit and rank must survive the override.
    globals::byte_array closed(R"({"is_closed":"1"})");
    cards.override_element(2, &closed, property::serializer_type, "");
    cards.override_element(4, &closed, property::serializer_type, "");
    card closed_three = three;
    closed_three.is_closed = true;
    card closed_five = five;
    closed_five.is_closed = true;
    hands const expected{{ace, two}, {}, {closed_three, four, closed_five}};
    EXPECT_EQ(hands_of(seat), expected);

    // Index 5 equals the size and is the first invalid one. The message is checked because it
    // names the nested collection as the source.
    try {
        cards.override_element(5, &closed, property::serializer_type, "");
        FAIL() << "index 5 of 5 cards was overridden";
    } catch (std::out_of_range const& error) {
        EXPECT_STREQ(error.what(), "Out of range in serializable_nested_collection.");
    }
    EXPECT_EQ(hands_of(seat), expected);
}

TEST_F(CollectionWrapper, NestedAdditionsAndRemovalsKeepTheHands) {
    struct shape_case {
        char const* name;
        hands before;
        bool is_addition;
        hands after;
    };
    // An addition goes to the last hand even when that is empty, and it makes a hand if there is
    // none. A pop takes the last card there is, passing over empty hands at the back: {{ace, two},
    // {}} becomes {{ace}, {}}.
    shape_case const cases[] = {
        {"add to an empty last hand", {{ace, two}, {}}, true, {{ace, two}, {five}}},
        {"add without hands starts one", {}, true, {{five}}},
        {"pop keeps the emptied hands", {{ace, two}, {}}, false, {{ace}, {}}},
        {"pop from empty hands changes nothing", {{}, {}}, false, {{}, {}}},
    };
    globals::byte_array bytes = bytes_of(five);
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        hand_seat seat;
        set_hands(seat, c.before);
        protocol::accessor_base& cards = accessor(seat, "cards");
        if (c.is_addition) {
            cards.add_element(&bytes, property::serializer_type, "");
        } else {
            cards.pop_element();
        }
        EXPECT_EQ(hands_of(seat), c.after);
    }
}

// keep_state returns a function that restores what the container held when keep_state was called.
// The empty hand in the middle must come back too, so a flat copy of the two cards would not do.
TEST_F(CollectionWrapper, AKeptStatePutsTheHandsBackAsTheyWere) {
    hand_seat seat;
    set_hands(seat, {{ace}, {}, {two}});
    protocol::accessor_base& cards = accessor(seat, "cards");
    std::function<void()> const put_back = cards.keep_state();

    // Clearing drops the hands themselves, so the addition that follows starts a new one and both
    // shape and contents differ before they are put back.
    cards.clear();
    globals::byte_array bytes = bytes_of(five);
    cards.add_element(&bytes, property::serializer_type, "");
    put_back();
    EXPECT_EQ(hands_of(seat), (hands{{ace}, {}, {two}}));
}

TEST_F(CollectionWrapper, NestedEmptyHandsCountAsAnEmptyList) {
    hand_seat seat;
    set_hands(seat, {{}, {}});
    protocol::accessor_base& cards = accessor(seat, "cards");
    EXPECT_EQ(cards.get_size(), 0u);
    EXPECT_EQ(cards.get_template_file(property::serializer_type), "__NULL__");
    // Clear removes the hands as well, even when they hold no card.
    cards.clear();
    EXPECT_TRUE(seat.cards.get_list().empty());

    // The first card lies in the second hand, and the empty hand before it must not hide it.
    set_hands(seat, {{}, {ace}});
    EXPECT_EQ(cards.get_template_file(property::serializer_type), "card.xml");
}

// A getter that yields no container is never read through: each operation records
// its entry and leaves everything as it was.
TEST_F(CollectionWrapper, AMissingContainerIsNeverReached) {
    without_deck owner;
    protocol::accessor_base& deck = accessor(owner, "deck");
    globals::byte_array bytes = bytes_of(ace);

    // The size is found from the two ends of the list, and each of them records its own entry
    // because neither has a container.
    EXPECT_EQ(deck.get_size(), 0u);
    EXPECT_EQ(take_functions(), (std::vector<std::string>{"begin", "end"}));
    EXPECT_EQ(deck.get_template_file(property::serializer_type), "__NULL__");
    EXPECT_EQ(take_functions(), (std::vector<std::string>{"begin", "end"}));
    // Two positions without a container compare equal, so a loop over such a list ends before its
    // first step.
    EXPECT_TRUE(deck.begin(property::serializer_type) == deck.end(property::serializer_type));
    // Discards the entries of the comparison above, so that the list checked below holds only what
    // the changing operations record.
    take_functions();

    deck.add_element(&bytes, property::serializer_type, "");
    // Without a container this returns after its entry; it does not throw std::out_of_range as an
    // index past the end of a real list does.
    deck.override_element(0, &bytes, property::serializer_type, "");
    deck.pop_element();
    deck.clear();
    deck.override_real_collection();
    // Calls keep_state and at once the function it returns. Neither adds an entry, so the expected
    // list ends with override_real_collection.
    deck.keep_state()();
    EXPECT_EQ(take_functions(),
              (std::vector<std::string>{"add_element_helper", "override_element_helper",
                                        "pop_element_helper", "clear_helper",
                                        "override_real_collection"}));
}
