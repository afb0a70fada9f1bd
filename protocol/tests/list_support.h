#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <protocol/collection.h>
#include <protocol/serializer.h>
#include <test_support/records_traces.h>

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
using recording_test = test_support::RecordsTraces;

}  // namespace test_lists
