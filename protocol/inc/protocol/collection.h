#pragma once

#include <memory>
#include <string>

#include <globals/byte_array.h>
#include <globals/stack_tracer.h>
#include <protocol/accessor_base.h>
#include <protocol/property.h>
#include <protocol/protocol_type.h>

namespace protocol {

namespace detail {

inline void record_collection_entry(int line, char const* function) {
    stack_tracer_utility::record_entry(line, "protocol/inc/protocol/collection", function);
}

}  // namespace detail

// A property whose value is a list: one container field of its owner, reached
// through the wrapper the collection owns. Its tag is the elements' tag. It has
// no single value: every single-value operation records a call-trace entry naming
// itself and returns the empty result, touching neither the wrapper nor the
// container. The protocol library reads and writes the elements through
// get_accessor().
class collection : public property {
public:
    collection(type tag, std::string const& name, bool flag, std::unique_ptr<accessor_base> wrapper)
        : property(tag, name, flag), m_data(std::move(wrapper)) {
        m_is_collection = true;
    }

    ~collection() override {
        if (m_data == nullptr) {
            detail::record_collection_entry(561, "~collection");
        }
    }

    globals::byte_array get(utilities::protocol_type, std::string const&) const override {
        detail::record_collection_entry(__LINE__, "get");
        return detail::empty_bytes();
    }

    void set(globals::byte_array*, std::string const&) override {
        detail::record_collection_entry(__LINE__, "set");
    }

    // The first element's template, "__NULL__" while the list is empty.
    std::string get_template_file() const override {
        if (m_type != serializer_type && m_type != serializer_pointer_type) {
            detail::record_collection_entry(497, "get_template_file");
        }
        if (m_data == nullptr) {
            detail::record_collection_entry(__LINE__, "get_template_file");
            return "__NULL__";
        }
        return m_data->get_template_file(m_type);
    }

    bool is_null() const override {
        detail::record_collection_entry(__LINE__, "is_null");
        return false;
    }

    void validate_if_possible(globals::byte_array*, std::string const&,
                              std::string const&) override {
        detail::record_collection_entry(__LINE__, "validate_if_possible");
    }

    bool set_data(void const*) override {
        detail::record_collection_entry(__LINE__, "set_data");
        return false;
    }

    void fill_data(void*) const override { detail::record_collection_entry(__LINE__, "fill_data"); }

    globals::byte_array get_finder_serialization(utilities::protocol_type) const override {
        detail::record_collection_entry(__LINE__, "get_finder_serialization");
        return detail::empty_bytes();
    }

    void validate() override { detail::record_collection_entry(__LINE__, "validate"); }
    void validate_safe() override { detail::record_collection_entry(__LINE__, "validate_safe"); }

    serializer* get_finder() override {
        detail::record_collection_entry(__LINE__, "get_finder");
        return nullptr;
    }

    // Null only for a collection built without a wrapper.
    accessor_base* get_accessor() { return m_data.get(); }
    accessor_base const* get_accessor() const { return m_data.get(); }

private:
    std::unique_ptr<accessor_base> m_data;
};

}  // namespace protocol
