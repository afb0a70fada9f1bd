#pragma once

#include <string>

#include <globals/stack_tracer.h>
#include <protocol/property.h>
#include <protocol/serializer_core.h>

namespace protocol {

// Registers a field under a name with the tag that fits its type; the serializer
// owns the new property. A null field registers nothing.
template <typename T>
void serializer::add_property(std::string const& name, T* data, bool flag) {
    if (data == nullptr) {
        stack_tracer_utility::record_entry(92, "protocol/inc/protocol/serializer", "add_property");
        return;
    }
    create_property(name, new property_value<T>(detail::tag_of<T>(), name, data, flag));
}

}  // namespace protocol
