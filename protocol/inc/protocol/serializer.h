#pragma once

#include <memory>
#include <string>

#include <globals/stack_tracer.h>
#include <protocol/collection.h>
#include <protocol/collection_wrapper.h>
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

// Nothing of the container is read here: it may still be empty, and it is reached
// through the getter each time the wrapper works. A serializer that is no Owner
// registers nothing.
template <typename Position, typename Container, typename Held, typename Owner>
void serializer::add_collection(std::string const& name, Position (Container::*begin)(),
                                Position (Container::*end)(), Held* (Owner::*getter)(), bool flag) {
    auto* const owner = dynamic_cast<Owner*>(this);
    if (owner == nullptr) {
        stack_tracer_utility::record_entry(__LINE__, "protocol/inc/protocol/serializer",
                                           "add_collection");
        return;
    }
    create_property(
        name, make_collection(property::serializer_type, name, begin, end, getter, owner, flag)
                  .release());
}

}  // namespace protocol
