/*
 * Checks how cards are named, ordered and registered as records. The first two tests call the
 * naming and ordering helpers on plain values. The typed test runs once for each card type in
 * game_cards and takes the template it expects from the matching card_record specialisation. It
 * changes the process-wide xml_path while the card is built, so the old value has to be put back
 * before other code reads it.
 */
#include <game_kit/card.h>

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <database/settings.h>
#include <holdem_ledger/card.h>
#include <pineapple_ledger/card.h>

namespace {

using games::kit::card_text;
using games::kit::name_at;
using games::kit::ranks_before;
using games::kit::suit_names;

// Shorter than suit_names, so index 3 is still a suit but no longer a rank: one index tests both
// sides of a table's end.
char const* const rank_names[3] = {"ten", "jack", "max_rank_type"};

// A card as the order reads it: a signed rank and a suit of any type.
struct plain_card {
    std::int32_t rank;
    std::uint32_t suit;
};

// What a game's card record registers, on which template.
template <typename Card>
struct card_record;

// The primary template has no body, so a card type added to game_cards without a specialisation of
// its own does not compile.
template <>
struct card_record<poker::holdem_ledger::card> {
    static constexpr char const* template_file = "templates/card.xml";
};

template <>
struct card_record<ofc_poker::pineapple_ledger::card> {
    static constexpr char const* template_file = "templates/ofc_poker_card.xml";
};

template <typename Card>
class CardRecord : public ::testing::Test {};

using game_cards = ::testing::Types<poker::holdem_ledger::card, ofc_poker::pineapple_ledger::card>;
TYPED_TEST_SUITE(CardRecord, game_cards);

}  // namespace

TEST(CardText, NamesWithinTheTablesAndUnknownOutside) {
    struct name_case {
        long long index;
        char const* suit;
        char const* rank;
    };
    name_case const cases[] = {
        {0, "spade", "ten"},
        {2, "diamond", "max_rank_type"},
        {3, "heart", "unknown"},
        {4, "max_suit_type", "unknown"},
        {5, "unknown", "unknown"},
        {-1, "unknown", "unknown"},
        {0x7FFFFFFF, "unknown", "unknown"},
    };
    for (name_case const& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_STREQ(name_at(suit_names, c.index), c.suit);
        EXPECT_STREQ(name_at(rank_names, c.index), c.rank);
    }
    EXPECT_EQ(card_text("heart", "ace"), "[heart, ace]");
}

TEST(CardOrder, HighestRankFirstThenHeartDiamondClubSpade) {
    // Rank decides first: 12 of suit 0 goes before 11 of suit 3. The suit counts only between
    // equal ranks.
    EXPECT_TRUE(ranks_before(plain_card{12, 0}, plain_card{11, 3}));
    EXPECT_FALSE(ranks_before(plain_card{11, 3}, plain_card{12, 0}));
    EXPECT_TRUE(ranks_before(plain_card{5, 3}, plain_card{5, 2}));
    EXPECT_TRUE(ranks_before(plain_card{5, 1}, plain_card{5, 0}));
    // Equal cards go neither way, the strict order that a sort's comparison needs.
    EXPECT_FALSE(ranks_before(plain_card{5, 1}, plain_card{5, 1}));
    // Signed ranks: -1 below 0; suits as signed numbers, so a suit past 2^31 comes last.
    EXPECT_TRUE(ranks_before(plain_card{0, 0}, plain_card{-1, 0}));
    // Read as a signed 32-bit number, 0x80000000 is -2147483648, which is below suit 0.
    EXPECT_TRUE(ranks_before(plain_card{5, 0}, plain_card{5, 0x80000000u}));
}

TYPED_TEST(CardRecord, RegistersSuitRankAndIsClosedOnItsTemplate) {
    using card = TypeParam;
    std::string const saved_path = vantorin::database::xml_path;
    // The expected template name starts with this folder and is compared after the path is put
    // back, so the card has to fix the name while it is built.
    vantorin::database::xml_path = "templates";
    card playing_card(card::club, card::seven);
    vantorin::database::xml_path = saved_path;

    EXPECT_EQ(playing_card.get_template_file(), card_record<card>::template_file);
    auto const& properties = playing_card.properties();
    // Asserted, because the indexes below need three entries.
    ASSERT_EQ(properties.size(), 3u);
    EXPECT_EQ(properties[0].first, "suit");
    EXPECT_EQ(properties[1].first, "rank");
    EXPECT_EQ(properties[2].first, "is_closed");
    EXPECT_EQ(properties[0].second->get_type(), protocol::property::uinteger_type);
    EXPECT_EQ(properties[1].second->get_type(), protocol::property::uinteger_type);
    EXPECT_EQ(properties[2].second->get_type(), protocol::property::boolean_type);
    // Each property reads and writes the card's own field.
    std::vector<void*> const own_fields = {&playing_card.suit, &playing_card.rank,
                                           &playing_card.is_closed};
    // Addresses are compared, not values: a property that held a copy of the field would fail, and
    // so would two properties in swapped order.
    std::vector<void*> fields;
    for (auto const& [name, value] : properties) {
        fields.push_back(value->get_data());
    }
    EXPECT_EQ(fields, own_fields);
}
