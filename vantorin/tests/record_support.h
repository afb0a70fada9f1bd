#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <database/settings.h>
#include <database/store.h>
#include <protocol/property.h>
#include <protocol/protocol_type.h>
#include <protocol/serializer.h>

// What the tests of finders and records share: a fixture with templates in a folder
// of their own and an empty store, and a serializer's properties read by name.
namespace test_records {

class model_test : public testing::Test {
protected:
    void SetUp() override {
        vantorin::database::xml_path = "templates";
        vantorin::database::store::reset();
    }
    void TearDown() override {
        vantorin::database::store::reset();
        vantorin::database::xml_path.clear();
    }
};

// Names and tags in registration order.
using shape = std::vector<std::pair<std::string, protocol::property::type>>;

inline shape shape_of(protocol::serializer const& owner) {
    shape result;
    for (auto const& [name, value] : owner.properties()) {
        result.emplace_back(name, value->get_type());
    }
    return result;
}

inline protocol::property& property_named(protocol::serializer const& owner,
                                          std::string const& name) {
    for (auto const& [registered, value] : owner.properties()) {
        if (registered == name) {
            return *value;
        }
    }
    throw std::logic_error("no property " + name);
}

// The JSON form of a record.
inline auto const json = protocol::utilities::json;

}  // namespace test_records
