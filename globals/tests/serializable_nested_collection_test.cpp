/*
 * Checks a collection that shows a list of inner vectors as one flat run of records. Tests build
 * the nested layout directly, act through the flat interface (at, push_back, pop_back, iterators)
 * and compare the layout afterwards. Empty inner vectors are the recurring edge case: they add no
 * records, yet they stay in the list and affect where a push lands and where a wrapped iterator
 * stands.
 */
#include <globals/serializable_nested_collection.h>

#include <list>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using hands = globals::serializable_nested_collection<std::list<std::vector<std::string>>>;
using shape = std::vector<std::vector<std::string>>;

// Inner vectors as given, in list order.
hands make(shape const& vectors) {
    hands collection;
    for (auto const& vector : vectors) {
        // Goes past the collection's own push_back, which adds records to the last vector and so
        // could not lay out empty or separate vectors.
        collection.get_list().push_back(vector);
    }
    return collection;
}

shape shape_of(hands const& collection) {
    // Copies the list into a vector of vectors, so that empty inner vectors show up in the
    // comparison too.
    return shape(collection.get_list().begin(), collection.get_list().end());
}

std::vector<std::string> walk(hands& collection) {
    std::vector<std::string> records;
    for (auto position = collection.begin(); position != collection.end(); ++position) {
        records.push_back(*position);
    }
    return records;
}

}  // namespace

TEST(SerializableNestedCollection, EmptyInnerVectorsAddNoRecords) {
    hands collection = make({{}, {"a", "b"}, {}, {"c"}});

    EXPECT_EQ(collection.size(), 3u);
    EXPECT_EQ(walk(collection), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(collection.at(0), "a");
    EXPECT_EQ(collection.at(2), "c");
    // Flat index 1 is the second record of the second vector; at gives a reference, so the write
    // lands in that vector.
    collection.at(1) = "B";
    EXPECT_EQ(shape_of(collection), (shape{{}, {"a", "B"}, {}, {"c"}}));
    // Caught by hand because the message is compared as well as the type.
    try {
        collection.at(3);
        FAIL() << "index 3 of 3 records was read";
    } catch (std::out_of_range const& error) {
        EXPECT_STREQ(error.what(), "Out of range in serializable_nested_collection.");
    }
}

TEST(SerializableNestedCollection, WithoutRecordsBeginIsEnd) {
    struct empty_case {
        char const* name;
        shape vectors;
    };
    empty_case const cases[] = {{"no inner vector", {}},
                                {"one empty inner vector", {{}}},
                                {"three empty inner vectors", {{}, {}, {}}}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        hands collection = make(c.vectors);
        EXPECT_EQ(collection.size(), 0u);
        EXPECT_TRUE(collection.begin() == collection.end());
        EXPECT_FALSE(collection.begin().has_element());
        EXPECT_THROW(collection.at(0), std::out_of_range);
        // With no record to take, the call changes nothing and keeps the empty vectors.
        collection.pop_back();
        EXPECT_EQ(shape_of(collection), c.vectors);
    }
}

TEST(SerializableNestedCollection, PushBackAddsToTheLastInnerVectorOnly) {
    struct push_case {
        char const* name;
        shape before;
        shape after;
    };
    // The last vector takes the record even when it is empty: after {a, b}, {} the "x" goes into
    // the second vector, not behind "b". A vector is made only when there is none.
    push_case const cases[] = {
        {"no inner vector starts one", {}, {{"x"}}},
        {"a held record is followed", {{"w"}}, {{"w", "x"}}},
        {"an empty last vector takes it", {{"a", "b"}, {}}, {{"a", "b"}, {"x"}}},
        {"earlier vectors stay as they are", {{}, {"a"}}, {{}, {"a", "x"}}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        hands collection = make(c.before);
        collection.push_back("x");
        EXPECT_EQ(shape_of(collection), c.after);
    }
}

TEST(SerializableNestedCollection, PopBackTakesFromTheLastVectorHoldingARecord) {
    struct pop_case {
        char const* name;
        shape before;
        shape after;
    };
    // The search runs backwards past empty vectors: from {a, b}, {} it takes "b". No vector is
    // removed, not even the one just emptied.
    pop_case const cases[] = {
        {"empty vectors after it remain", {{"a", "b"}, {}}, {{"a"}, {}}},
        {"a vector it empties remains", {{"a"}, {"b"}}, {{"a"}, {}}},
        {"the last vector first", {{"a"}, {}, {"b", "c"}}, {{"a"}, {}, {"b"}}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        hands collection = make(c.before);
        collection.pop_back();
        EXPECT_EQ(shape_of(collection), c.after);
    }
}

TEST(SerializableNestedCollection, ClearAndCopyWorkOnTheInnerVectors) {
    hands collection = make({{"a"}, {}});
    hands copy;
    // The copy has its own inner vectors, so clearing the source later leaves it whole.
    copy = collection;
    EXPECT_EQ(shape_of(copy), (shape{{"a"}, {}}));

    // Removes the inner vectors themselves, where pop_back would leave them empty.
    collection.clear();
    EXPECT_TRUE(collection.get_list().empty());
    EXPECT_EQ(shape_of(copy), (shape{{"a"}, {}}));
}

TEST(SerializableNestedCollection, AdvancingTheEndStartsOverAtTheFront) {
    hands collection = make({{"a", "b"}, {"c"}});
    auto position = collection.end();
    // Stepping on from the end wraps to the front, so a loop has to compare with end() before each
    // step or it starts over.
    ++position;
    EXPECT_TRUE(position == collection.begin());
    EXPECT_EQ(*position, "a");
}

// The front after the wrap can be an empty inner vector: a position without a
// record, which is never read and is stepped off to the next record.
TEST(SerializableNestedCollection, TheWrapOntoAnEmptyVectorHoldsNoRecord) {
    hands collection = make({{}, {"a"}, {}});
    auto position = collection.end();
    // The wrap lands on the first vector as it is, while begin() skips to the first vector with a
    // record. Here the position is therefore neither begin nor end.
    ++position;
    EXPECT_FALSE(position.has_element());
    EXPECT_FALSE(position == collection.end());
    EXPECT_FALSE(position == collection.begin());
    EXPECT_THROW(*position, std::out_of_range);

    ++position;
    EXPECT_TRUE(position == collection.begin());
    EXPECT_EQ(*position, "a");
    // Only an empty vector follows "a", and a normal step skips it and reaches the end.
    ++position;
    EXPECT_TRUE(position == collection.end());
}

TEST(SerializableNestedCollection, AdvancingWithoutInnerVectorsStaysAtTheEnd) {
    hands collection;
    auto position = collection.end();
    // There is no front to wrap to, so the position stays where it is.
    ++position;
    EXPECT_TRUE(position == collection.end());
    EXPECT_FALSE(position.has_element());
}
