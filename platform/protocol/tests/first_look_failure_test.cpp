#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <protocol/collection_wrapper.h>
#include <protocol/serializer.h>
#include <test_support/record_properties.h>
#include <test_support/threads_at_once.h>

#include "failing_allocation.h"

using test_support::json_of;
using test_support::property_names;

namespace {

struct card_values {
    unsigned suit = 0;
    unsigned rank = 0;
    bool is_closed = false;
    bool operator==(card_values const& other) const {
        return suit == other.suit && rank == other.rank && is_closed == other.is_closed;
    }
};

// A card as the game models keep it: its properties are built on the first look.
struct card : protocol::serializer, card_values {
    explicit card(card_values values = {}) : protocol::serializer("card.xml"), card_values(values) {
        build_properties_on_first_look(&register_properties);
    }
    card(card const& other) : protocol::serializer(other), card_values(other) {
        build_properties_on_first_look(&register_properties);
    }
    card& operator=(card const& other) {
        protocol::serializer::operator=(other);
        card_values::operator=(other);
        return *this;
    }

    static void register_properties(protocol::serializer& object) {
        auto& self = static_cast<card&>(object);
        self.add_property("suit", &self.suit);
        self.add_property("rank", &self.rank);
        self.add_property("is_closed", &self.is_closed);
    }
};

// A step: numbers, a list of numbers and a list of cards, each card with a first
// look of its own.
struct step : protocol::serializer {
    step(unsigned current_player, unsigned type, std::vector<unsigned> values,
         std::vector<card> cards)
        : protocol::serializer("step.xml"),
          current_player(current_player),
          type(type),
          values(std::move(values)),
          cards(std::move(cards)) {
        build_properties_on_first_look(&register_properties);
    }
    step(step const&) = delete;
    step& operator=(step const&) = delete;
    bool operator==(step const& other) const {
        return current_player == other.current_player && type == other.type &&
               values == other.values && cards == other.cards;
    }

    std::vector<unsigned>* get_values() { return &values; }
    std::vector<card>* get_cards() { return &cards; }

    static void register_properties(protocol::serializer& object) {
        auto& self = static_cast<step&>(object);
        self.add_property("current_player", &self.current_player);
        self.add_property("step_type", &self.type);
        using numbers = std::vector<unsigned>;
        self.create_property(
            "values",
            protocol::make_collection(protocol::property::uinteger_type, "values", &numbers::begin,
                                      &numbers::end, &step::get_values, &self, true)
                .release());
        self.add_collection("cards", &std::vector<card>::begin, &std::vector<card>::end,
                            &step::get_cards, true);
    }

    unsigned current_player;
    unsigned type;
    std::vector<unsigned> values;
    std::vector<card> cards;
};

// A kind of record: how one is made, and how it reads and writes, worked by hand.
template <typename Record>
struct record_kind {
    std::function<std::unique_ptr<Record>()> make;
    std::function<std::unique_ptr<Record>()> make_other;
    std::vector<std::string> names;
    std::string json;        // as made
    std::string other_json;  // as the other is made
};

record_kind<card> const a_card{
    [] {
        return std::make_unique<card>(card_values{3, 12, true});
    },
    [] {
        return std::make_unique<card>(card_values{1, 5, false});
    },
    {"suit", "rank", "is_closed"},
    R"({"suit":"3","rank":"12","is_closed":"1"})",
    R"({"suit":"1","rank":"5","is_closed":"0"})",
};

record_kind<step> const a_step{
    [] {
        return std::make_unique<step>(2, 7, std::vector<unsigned>{10, 20},
                                      std::vector<card>{card({0, 14, false}), card({3, 2, true})});
    },
    [] {
        return std::make_unique<step>(4, 9, std::vector<unsigned>{30, 40},
                                      std::vector<card>{card({2, 9, true}), card({1, 11, false})});
    },
    {"current_player", "step_type", "values", "cards"},
    R"({"current_player":"2","step_type":"7","values":["10","20"],"cards":[)"
    R"({"suit":"0","rank":"14","is_closed":"0"},{"suit":"3","rank":"2","is_closed":"1"}]})",
    R"({"current_player":"4","step_type":"9","values":["30","40"],"cards":[)"
    R"({"suit":"2","rank":"9","is_closed":"1"},{"suit":"1","rank":"11","is_closed":"0"}]})",
};

// A road by which the first look comes. Reads refuse what fails inside them; the
// other roads let the failure through.
struct road {
    char const* name;
    bool is_read;
    // Registers the property "own", over a field of its own, after the record's.
    bool adds_own;
    // The bytes a read reads, made from the other record's form before the look.
    std::function<std::string(std::string const& other_json)> input;
    std::function<bool(protocol::serializer& record, globals::byte_array& input)> take;
};

std::string nothing(std::string const&) {
    return {};
}

// The member "own" adds to a record's form.
constexpr char const* own_member = R"("own":"9")";

// A record's form with "own" after its other members, where the road added it.
std::string with_own(std::string json, bool has_own) {
    if (has_own) {
        json.insert(json.size() - 1, std::string(",") + own_member);
    }
    return json;
}

road const roads[] = {
    {"listing", false, false, nothing,
     [](protocol::serializer& record, globals::byte_array&) {
         return !record.properties().empty();
     }},
    {"writing", false, false, nothing,
     [](protocol::serializer& record, globals::byte_array&) {
         return !record.serialize(protocol::utilities::json).empty();
     }},
    {"writing by name", false, false, nothing,
     [](protocol::serializer& record, globals::byte_array&) {
         return !record.serialize("named", protocol::utilities::json).empty();
     }},
    {"reading", true, false, [](std::string const& other_json) { return other_json; },
     [](protocol::serializer& record, globals::byte_array& input) {
         return record.deserialize(input);
     }},
    {"reading by name", true, false,
     [](std::string const& other_json) { return R"({"named":)" + other_json + "}"; },
     [](protocol::serializer& record, globals::byte_array& input) {
         return record.deserialize(input, "named");
     }},
    {"registering one of its own", false, true, nothing,
     [](protocol::serializer& record, globals::byte_array&) {
         static int own = 9;
         record.add_property("own", &own);
         return true;
     }},
};

// What one look, failing at the n-th allocation, did to a record made for it; the
// checks run after the look, and the record ends before `live_after` is taken.
struct failed_look {
    bool has_failed = false;
    bool has_thrown = false;
    bool is_taken = false;
    std::int64_t live_before = 0;
    std::int64_t live_after = 0;
};

// Takes the road on a new record with its n-th allocation failing, then checks that
// the record stands whole: listed, written, and read in full from the other's form.
template <typename Record>
failed_look look_failing_at(std::int64_t n, record_kind<Record> const& kind, road const& way) {
    failed_look look;
    look.live_before = failing_allocation::live_blocks();
    {
        std::unique_ptr<Record> const record = kind.make();
        std::unique_ptr<Record> const other = kind.make_other();
        globals::byte_array input(way.input(kind.other_json));
        {
            failing_allocation::failing_at const failing(n);
            try {
                look.is_taken = way.take(*record, input);
            } catch (std::bad_alloc const&) {
                look.has_thrown = true;
            }
            look.has_failed = failing.has_failed();
        }
        bool const has_read_other = way.is_read && look.is_taken;
        bool const has_own = way.adds_own && look.is_taken;
        std::vector<std::string> names = kind.names;
        if (has_own) {
            names.push_back("own");
        }
        EXPECT_EQ(property_names(*record), names);
        EXPECT_EQ(json_of(*record),
                  with_own(has_read_other ? kind.other_json : kind.json, has_own));

        globals::byte_array whole(kind.other_json);
        EXPECT_TRUE(record->deserialize(whole));
        EXPECT_TRUE(*record == *other);
        EXPECT_EQ(json_of(*record), with_own(kind.other_json, has_own));
        EXPECT_EQ(property_names(*record), names);
    }
    look.live_after = failing_allocation::live_blocks();
    return look;
}

// Fails each allocation of the first look in turn, until the look needs no more.
template <typename Record>
void fail_every_allocation_of_the_first_look(record_kind<Record> const& kind) {
    for (road const& way : roads) {
        SCOPED_TRACE(way.name);
        // Whatever is made once per process (kept names, locks) is made here.
        look_failing_at(0, kind, way);
        std::int64_t failures = 0;
        for (std::int64_t n = 1;; ++n) {
            SCOPED_TRACE("allocation " + std::to_string(n));
            failed_look const look = look_failing_at(n, kind, way);
            EXPECT_EQ(look.is_taken, !look.has_failed);
            // A failure reaches the caller as before: thrown, or refused by a read.
            EXPECT_EQ(look.has_thrown, look.has_failed && !way.is_read);
            EXPECT_EQ(look.live_after, look.live_before) << "blocks left behind";
            if (!look.has_failed) {
                break;
            }
            ++failures;
            ASSERT_LT(n, 10000) << "the look never ends";
        }
        EXPECT_GT(failures, 0);
    }
}

}  // namespace

// A first look that fails as an allocation fails leaves the record as it was made:
// the next look builds all its properties, once and in order, and a read fills them
// all. Nothing is left behind.
TEST(FirstLookFailure, TheNextLookBuildsTheWholeCard) {
    fail_every_allocation_of_the_first_look(a_card);
}

TEST(FirstLookFailure, TheNextLookBuildsTheWholeStep) {
    fail_every_allocation_of_the_first_look(a_step);
}

namespace {

// A record whose first build throws once it has registered one of its two properties.
struct failing_once : protocol::serializer {
    failing_once() { build_properties_on_first_look(&register_properties); }
    failing_once(failing_once const&) = delete;
    failing_once& operator=(failing_once const&) = delete;

    // Runs under the first look's lock: the count needs no other.
    static void register_properties(protocol::serializer& object) {
        auto& self = static_cast<failing_once&>(object);
        ++self.builds;
        self.add_property("count", &self.count);
        if (self.builds == 1) {
            throw std::bad_alloc();
        }
        self.add_property("label", &self.label);
    }

    int count = 7;
    std::string label = "pair";
    int builds = 0;
};

}  // namespace

// Threads that wait for a first look that fails see the whole record afterwards: one
// of them builds it again. Only the thread whose look failed learns of the failure.
TEST(FirstLookFailure, ThreadsWaitingOnAFailedLookSeeTheWholeRecord) {
    constexpr std::size_t threads = 4;
    constexpr int rounds = 200;
    std::string const whole = R"({"count":"7","label":"pair"})";
    for (int round = 0; round < rounds; ++round) {
        failing_once const record;
        std::vector<std::string> written(threads);
        std::vector<char> has_thrown(threads, false);
        test_support::run_at_once(threads, [&](std::size_t i) {
            try {
                written[i] = json_of(record);
            } catch (std::bad_alloc const&) {
                has_thrown[i] = true;
            }
        });
        ASSERT_EQ(record.builds, 2) << "round " << round;
        std::size_t failures = 0;
        for (std::size_t i = 0; i < threads; ++i) {
            if (has_thrown[i]) {
                ++failures;
            } else {
                ASSERT_EQ(written[i], whole) << "round " << round << ", thread " << i;
            }
        }
        ASSERT_EQ(failures, 1U) << "round " << round;
    }
}
