#pragma once

#include <functional>
#include <string>

#include <globals/byte_array.h>
#include <protocol/property.h>

namespace protocol {

class iterator;

// How the protocol library reaches the elements of a list property without knowing
// their type: walk them, count them, and rebuild the list element by element from
// bytes. A collection property owns one (<protocol/collection.h>); the system's
// collection wrapper implements it over an owner's container.
class accessor_base {
public:
    virtual iterator begin(property::type tag) const = 0;
    virtual iterator end(property::type tag) const = 0;
    // "__NULL__" while the list is empty.
    virtual std::string get_template_file(property::type tag) = 0;
    virtual unsigned get_size() const = 0;
    virtual void override_element(unsigned index, globals::byte_array* bytes, property::type tag,
                                  std::string const& name) = 0;
    virtual void add_element(globals::byte_array* bytes, property::type tag,
                             std::string const& name) = 0;
    // The two forms for elements that are references to model objects.
    virtual void add_element(globals::byte_array* bytes, globals::byte_array* finder_bytes,
                             property::type tag, std::string const& name) = 0;
    virtual void add_temp_element(globals::byte_array* bytes, globals::byte_array* finder_bytes,
                                  property::type tag, std::string const& name) = 0;
    virtual void pop_element() = 0;
    // The temporary elements become the list.
    virtual void override_real_collection() = 0;
    virtual void clear() = 0;
    // A copy of the list as it stands, and the way back to it: re-reading a list's
    // bytes cannot rebuild how a nested list grouped its elements, so a refused read
    // puts every list it changed back from these.
    virtual std::function<void()> keep_state() = 0;
    virtual ~accessor_base();
};

}  // namespace protocol
