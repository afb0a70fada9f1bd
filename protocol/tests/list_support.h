#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <globals/vt_registrator.h>
#include <protocol/collection.h>
#include <protocol/serializer.h>

#include "records.h"

// What the list tests share: a few cards, the list properties of an owner, the
// hands of a seat, and call-trace recording.
namespace test_lists {

using test_records::card;
using hands = std::vector<std::vector<card>>;

inline card const ace(1, 12, false);
inline card const two(2, 0, true);
inline card const three(3, 1, false);
inline card const four(0, 2, true);
inline card const five(1, 3, false);

inline protocol::collection& list(protocol::serializer& owner, std::string const& name) {
    for (auto const& [registered, value] : owner.properties()) {
        if (registered == name) {
            return static_cast<protocol::collection&>(*value);
        }
    }
    throw std::logic_error("no property " + name);
}

inline protocol::accessor_base& accessor(protocol::serializer& owner, std::string const& name) {
    return *list(owner, name).get_accessor();
}

inline hands hands_of(test_records::hand_seat const& seat) {
    return hands(seat.cards.get_list().begin(), seat.cards.get_list().end());
}

// Records every call-trace entry made during a test.
class recording_test : public testing::Test {
protected:
    void SetUp() override {
        vt_registrator::set_recording(true);
        vt_registrator::clear_recorded();
    }
    void TearDown() override { vt_registrator::set_recording(false); }

    // The functions of the entries recorded since the last call, all in `file`
    // when one is given.
    static std::vector<std::string> take_functions(std::string const& file = std::string()) {
        std::vector<std::string> functions;
        for (auto const& record : vt_registrator::recorded()) {
            if (!file.empty()) {
                EXPECT_EQ(record.file, file) << record.function;
            }
            functions.push_back(record.function);
        }
        vt_registrator::clear_recorded();
        return functions;
    }
};

}  // namespace test_lists
