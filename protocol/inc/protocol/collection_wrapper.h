#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include <globals/binders.h>
#include <globals/byte_array.h>
#include <globals/exception.h>
#include <globals/int_to_type.h>
#include <protocol/accessor_base.h>
#include <protocol/collection.h>
#include <protocol/iterator.h>
#include <protocol/property.h>

namespace protocol {

namespace detail {

template <typename Getter>
struct container_of;

template <typename Container, typename Owner>
struct container_of<Container* (Owner::*)()> {
    using type = Container;
};

}  // namespace detail

// The accessor behind a collection property: one container field of an owner,
// reached on every call through the owner's getter (Begin and End compose the
// container's begin and end with it). Elements are held by value and travel as
// bytes through a temporary property of the element type; the forms that add an
// element as a reference to a model object refuse.
//
// The container is a std::vector or a globals::serializable_nested_collection.
// The wrapper owns only its temporaries, a second container of the same type.
// A getter that yields no container records a call-trace entry and is never
// read through: begin and end then give two equal positions of no container.
template <typename Begin, typename End, typename Getter, typename Owner>
class collection_wrapper : public accessor_base {
public:
    using container_type = typename detail::container_of<Getter>::type;
    using element_type = typename container_type::value_type;

    collection_wrapper(Begin const& begin, End const& end, Getter getter, Owner* owner)
        : m_begin(begin), m_end(end), m_getter(getter), m_owner(owner) {}

    iterator begin(property::type tag) const override {
        if (container() == nullptr) {
            detail::record_collection_entry(__LINE__, "begin");
            return make_position(position_type(), tag);
        }
        return make_position(m_begin(m_owner), tag);
    }

    iterator end(property::type tag) const override {
        if (container() == nullptr) {
            detail::record_collection_entry(__LINE__, "end");
            return make_position(position_type(), tag);
        }
        return make_position(m_end(m_owner), tag);
    }

    std::string get_template_file(property::type tag) override {
        container_type* const elements = container();
        if (is_empty() || elements == nullptr) {
            return "__NULL__";
        }
        element_type first = elements->at(0);
        return property_value<element_type>(tag, std::string(), &first, true).get_template_file();
    }

    // Counts the positions from begin to end: empty inner vectors of a nested
    // collection add nothing.
    unsigned get_size() const override {
        unsigned count = 0;
        iterator position = begin(property::max_type);
        while (true) {
            iterator const last = end(property::max_type);
            if (position == last) {
                return count;
            }
            ++position;
            ++count;
        }
    }

    // Throws std::out_of_range for an index at or past the end, before the bytes are read.
    void override_element(unsigned index, globals::byte_array* bytes, property::type tag,
                          std::string const& name) override {
        container_type* const elements = container();
        if (elements == nullptr) {
            detail::record_collection_entry(__LINE__, "override_element_helper");
            return;
        }
        override_element_helper(*elements, index, bytes, tag, name, by_value());
    }

    void add_element(globals::byte_array* bytes, property::type tag,
                     std::string const& name) override {
        container_type* const elements = container();
        if (elements == nullptr) {
            detail::record_collection_entry(__LINE__, "add_element_helper");
            return;
        }
        add_element_helper(*elements, bytes, tag, name, by_value());
    }

    void add_element(globals::byte_array*, globals::byte_array*, property::type tag,
                     std::string const&) override {
        if (tag != property::serializer_pointer_type) {
            detail::record_collection_entry(334, "add_element");
        }
        throw globals::exception("Trying to add collection element as pointer which is object.");
    }

    void add_temp_element(globals::byte_array*, globals::byte_array*, property::type tag,
                          std::string const&) override {
        if (tag != property::serializer_pointer_type) {
            detail::record_collection_entry(307, "add_temp_element");
        }
        throw globals::exception("Trying to add collection element as pointer which is object.");
    }

    void pop_element() override {
        container_type* const elements = container();
        if (elements == nullptr) {
            detail::record_collection_entry(__LINE__, "pop_element_helper");
            return;
        }
        if (elements->begin() != elements->end()) {
            elements->pop_back();
        }
    }

    // Nothing adds to the temporaries of a by-value list, so this empties the list.
    void override_real_collection() override {
        container_type* const elements = container();
        if (elements == nullptr) {
            detail::record_collection_entry(__LINE__, "override_real_collection");
            return;
        }
        *elements = m_temporaries;
        m_temporaries.clear();
    }

    void clear() override {
        container_type* const elements = container();
        if (elements == nullptr) {
            detail::record_collection_entry(__LINE__, "clear_helper");
            return;
        }
        elements->clear();
    }

    std::function<void()> keep_state() override {
        container_type* const elements = container();
        if (elements == nullptr) {
            return [] {};
        }
        return [this, kept = *elements] {
            if (container_type* const now = container()) {
                *now = kept;
            }
        };
    }

private:
    using position_type = std::invoke_result_t<Begin const&, Owner*>;
    using by_value = quillon::generic::int_to_type<0>;

    container_type* container() const {
        return m_owner != nullptr ? (m_owner->*m_getter)() : nullptr;
    }

    static iterator make_position(position_type position, property::type tag) {
        return iterator(new iterator_value<position_type>(position, tag));
    }

    // Both positions are destroyed before it returns.
    bool is_empty() const {
        iterator const first = begin(property::max_type);
        iterator const last = end(property::max_type);
        return first == last;
    }

    // Reads bytes into an element through a temporary property of the element type
    // that never owns it: records deserialize themselves, numbers convert by the tag.
    static void read_element(element_type& element, globals::byte_array* bytes, property::type tag,
                             std::string const& name) {
        property_value<element_type>(tag, std::string(), &element, true).set(bytes, name);
    }

    // What the reading does not set keeps the element's current value; a reading that
    // throws changes nothing.
    template <typename Container>
    void override_element_helper(Container& elements, unsigned index, globals::byte_array* bytes,
                                 property::type tag, std::string const& name, by_value) {
        element_type element = elements.at(index);
        read_element(element, bytes, tag, name);
        elements.at(index) = element;
    }

    // A nested collection appends to its last inner vector.
    template <typename Container>
    void add_element_helper(Container& elements, globals::byte_array* bytes, property::type tag,
                            std::string const& name, by_value) {
        element_type element{};
        read_element(element, bytes, tag, name);
        elements.push_back(element);
    }

    Begin m_begin;
    End m_end;
    Getter m_getter;
    Owner* m_owner;
    container_type m_temporaries;
};

// A list property of element tag `tag` over the container that the owner's getter
// returns, walked by the container's own begin and end. add_collection makes its
// lists of records (tag 9) with it; a list of numbers is made with it directly,
// under the numbers' own tag. Nothing of the container is read here.
template <typename Position, typename Container, typename Held, typename Owner>
std::unique_ptr<collection> make_collection(property::type tag, std::string const& name,
                                            Position (Container::*begin)(),
                                            Position (Container::*end)(), Held* (Owner::*getter)(),
                                            Owner* owner, bool flag) {
    using getter_type = Held* (Owner::*)();
    using composer = quillon::stl::unary_compose<Position (Container::*)(), getter_type>;
    using wrapper = collection_wrapper<composer, composer, getter_type, Owner>;
    return std::make_unique<collection>(
        tag, name, flag,
        std::make_unique<wrapper>(composer(begin, getter), composer(end, getter), getter, owner));
}

}  // namespace protocol
