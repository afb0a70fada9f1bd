#pragma once

#include <iterator>
#include <string>
#include <type_traits>
#include <utility>

#include <globals/byte_array.h>
#include <globals/stack_tracer.h>
#include <protocol/property.h>
#include <protocol/protocol_type.h>

namespace protocol {

namespace detail {

inline void record_iterator_entry(int line, char const* function) {
    stack_tracer_utility::record_entry(line, "protocol/inc/protocol/iterator", function);
}

template <typename Position, typename = void>
struct can_tell_element : std::false_type {};

// The nested collection's positions can stand where no record is (after the wrap
// onto an empty inner vector) and say so.
template <typename Position>
struct can_tell_element<Position,
                        std::void_t<decltype(std::declval<Position const&>().has_element())>>
    : std::true_type {};

template <typename Position>
bool holds_element(Position const& position) {
    if constexpr (can_tell_element<Position>::value) {
        return position.has_element();
    } else {
        return true;
    }
}

}  // namespace detail

// One position in a list property, whatever the element type: the protocol library
// walks a list through these operations alone.
class iterator_value_base {
public:
    // The current element as a property of its type would write it under `name`.
    virtual globals::byte_array get_element_value(utilities::protocol_type protocol,
                                                  std::string const& name) const = 0;
    virtual globals::byte_array get_element_finder_value(
        utilities::protocol_type protocol) const = 0;
    virtual iterator_value_base& operator++() = 0;
    virtual bool operator==(iterator_value_base const* other) const = 0;
    virtual ~iterator_value_base() = 0;
};

inline iterator_value_base::~iterator_value_base() {}

// A position of a container (Position: its iterator type) with the element tag by
// which elements are written. It refers into the owner's container and owns
// nothing there, so a walk adds and removes no element on the way.
template <typename Position>
class iterator_value : public iterator_value_base {
    using element_type = typename std::iterator_traits<Position>::value_type;

public:
    iterator_value(Position position, property::type tag)
        : m_position(std::move(position)), m_tag(tag) {}

    // Written through a temporary property laid over the element itself.
    globals::byte_array get_element_value(utilities::protocol_type protocol,
                                          std::string const& name) const override {
        if (!detail::holds_element(m_position)) {
            detail::record_iterator_entry(__LINE__, "get_element_value");
            return detail::empty_bytes();
        }
        property_value<element_type> value(m_tag, std::string(), &*m_position, true);
        return value.get(protocol, name);
    }

    // Elements are values, so this is the empty byte array, with the value
    // property's own call-trace entry.
    globals::byte_array get_element_finder_value(utilities::protocol_type protocol) const override {
        if (!detail::holds_element(m_position)) {
            detail::record_iterator_entry(__LINE__, "get_element_finder_value");
            return detail::empty_bytes();
        }
        element_type copy = *m_position;
        property_value<element_type> value(m_tag, std::string(), &copy, true);
        return value.get_finder_serialization(protocol);
    }

    iterator_value& operator++() override {
        ++m_position;
        return *this;
    }

    // Positions of another element kind (or none) are never equal; tags are not compared.
    bool operator==(iterator_value_base const* other) const override {
        if (other == nullptr) {
            detail::record_iterator_entry(__LINE__, "operator==");
        }
        auto const* same_kind = dynamic_cast<iterator_value const*>(other);
        if (same_kind == nullptr) {
            detail::record_iterator_entry(__LINE__, "operator==");
            return false;
        }
        return m_position == same_kind->m_position;
    }

private:
    Position m_position;
    property::type m_tag;
};

// The handle a wrapper's begin and end return: it owns one position and frees it.
// It is made in place and never copied or moved.
class iterator {
public:
    explicit iterator(iterator_value_base* value) : m_value(value) {}
    iterator(iterator const&) = delete;
    iterator& operator=(iterator const&) = delete;

    ~iterator() {
        if (m_value == nullptr) {
            detail::record_iterator_entry(__LINE__, "~iterator");
            return;
        }
        delete m_value;
    }

    // A handle without a position equals nothing.
    bool operator==(iterator const& other) const {
        if (other.m_value == nullptr) {
            detail::record_iterator_entry(__LINE__, "operator==");
        }
        if (m_value == nullptr) {
            detail::record_iterator_entry(__LINE__, "operator==");
            return false;
        }
        return *m_value == other.m_value;
    }

    iterator& operator++() {
        if (m_value == nullptr) {
            detail::record_iterator_entry(__LINE__, "operator++");
            return *this;
        }
        ++*m_value;
        return *this;
    }

    // The position itself, for reading the current element; null when there is none.
    iterator_value_base* get_value() const { return m_value; }

private:
    iterator_value_base* m_value;
};

}  // namespace protocol
