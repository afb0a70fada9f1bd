#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cross_library/cross_library.h"
#include "support.h"

using namespace event_tests;

// A typed event made in one shared library and notified in another reaches the
// listeners joined here, and its dynamic type is one type across all three.
TEST(CrossLibrary, AnEventMadeInOneLibraryIsNotifiedInAnother) {
    blocks3 blocks;
    table const seat_table{7};
    std::vector<std::string> calls;
    int const key = 0;
    blocks.typed.add_to_map(make_probe<globals::functional::ternary<table const*, unsigned, step>>(
                                [&calls](table const* t, unsigned seat, step const& s) {
                                    calls.push_back(std::to_string(t->id) + "/" +
                                                    std::to_string(seat) + "/" +
                                                    std::to_string(s.type));
                                }),
                            &key, blocks.typed.m_map);
    blocks.serializers.add_to_map(
        make_probe<bytes_functor>(
            [&calls](globals::byte_array const& bytes) { calls.push_back(bytes.to_string()); }),
        &key, blocks.serializers.m_map);

    std::unique_ptr<events::base_event> const event(
        cross_library::make_event(blocks, &seat_table, 3, make_step(1, 4)));
    ASSERT_NE(dynamic_cast<event3*>(event.get()), nullptr);
    EXPECT_TRUE(cross_library::notify_as_typed(event.get()));
    EXPECT_EQ(calls,
              (std::vector<std::string>{"7/3/4", R"({"event":{"name":"e_cross_library"}})"}));

    event2 other("e_other", false);
    EXPECT_FALSE(cross_library::notify_as_typed(&other));
}

// A name registered by one library is joined and fired by another: both reach the
// one registry, and the wrapper made in the first makes events the second can cast.
TEST(CrossLibrary, ANameRegisteredInOneLibraryIsJoinedAndFiredFromAnother) {
    table const mine{1};
    table const other{2};
    cross_library::register_in_maker("e_cross_library_registered");
    EXPECT_EQ(cross_library::join_and_fire_in_notifier("e_cross_library_registered", &mine,
                                                       {&other, &mine, &other}),
              (std::vector<int>{4}));
}
