#pragma once

#include <string>
#include <vector>

#include <globals/byte_array.h>
#include <protocol/protocol_type.h>
#include <protocol/serializer.h>

// What tests of records read of them; the test program links the protocol library.
namespace test_support {

// The names of a record's properties, in the order it registered them.
inline std::vector<std::string> property_names(protocol::serializer const& record) {
    std::vector<std::string> names;
    for (auto const& entry : record.properties()) {
        names.push_back(entry.first);
    }
    return names;
}

// A record written as JSON.
inline globals::byte_array json_of(protocol::serializer const& record) {
    return record.serialize(protocol::utilities::json);
}

}  // namespace test_support
