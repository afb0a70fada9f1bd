/*
 * Checks that a double cube starts at zero, exposes place and value as its two properties in that
 * order, and passes through JSON unchanged. The properties lead to an object's own fields, so
 * copies and assignments are tested for mix-ups between objects.
 */
#include <gtest/gtest.h>

#include <database/settings.h>
#include <globals/byte_array.h>
#include <tavla_ledger/double_cube.h>

namespace {

using backgammon::tavla_ledger::double_cube;

TEST(DoubleCube, StartsAtPlaceZeroWithValueZero) {
    double_cube const cube;
    EXPECT_EQ(cube.place, 0u);
    EXPECT_EQ(cube.value, 0);
    EXPECT_EQ(cube.get_template_file(), vantorin::database::xml_path + "/double_cube.xml");
    ASSERT_EQ(cube.properties().size(), 2u);
    EXPECT_EQ(cube.properties()[0].first, "place");
    EXPECT_EQ(cube.properties()[1].first, "value");
}

// A copy reads and writes its own fields; an assignment keeps the target's properties.
TEST(DoubleCube, CopiesTravelWithTheirOwnFields) {
    double_cube cube;
    cube.place = static_cast<double_cube::place_type>(4294967295u);
    cube.value = -64;
    double_cube copy(cube);
    // Changed after the copy was made: if the copy's properties still led to the source, the JSON
    // would hold 2 instead of -64.
    cube.value = 2;
    globals::byte_array bytes = copy.serialize(protocol::utilities::json);

    double_cube read;
    ASSERT_TRUE(read.deserialize(bytes));
    EXPECT_EQ(read.place, 4294967295u);
    EXPECT_EQ(read.value, -64);

    double_cube assigned;
    assigned = cube;
    EXPECT_EQ(assigned.value, 2);
    globals::byte_array other(R"({"value":"8"})", -1);
    ASSERT_TRUE(assigned.deserialize(other));
    EXPECT_EQ(assigned.value, 8);
    EXPECT_EQ(cube.value, 2);
}

}  // namespace
