#pragma once

#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include <globals/byte_array.h>
#include <protocol/property.h>

namespace protocol {

// A property whose value lives behind an owner's member functions: a getter of one
// of three shapes and at most one setter (none makes it read-only toward the owner).
// Each operation reads the owner afresh into a local, lets a temporary
// property_value over that local do the work, and hands the local back through the
// setter, so a method property and a field property of the same tag read, write and
// resolve alike, byte for byte.
//
// The owner is not owned and must outlive the property; it is the serializer that
// owns the property, so it always does. The property owns only its finder (made on
// the first get_finder of a reference) and the value cache of get_data.
template <typename C, typename T>
class property_method : public property {
    static_assert(detail::tag_of<T>() != max_type,
                  "a method property holds a type that a field property can hold");

    using yes = quillon::generic::int_to_type<1>;
    using no = quillon::generic::int_to_type<0>;
    using pointer_flag = quillon::generic::int_to_type<std::is_pointer_v<T> ? 1 : 0>;
    using finder_type = typename detail::finder_of<T>::type;
    using value_property = property_value<T>;

public:
    using const_getter = T (C::*)() const;
    using reference_getter = T const& (C::*)() const;
    using getter = T (C::*)();
    using setter = void (C::*)(T);
    using reference_setter = void (C::*)(T const&);

    // Getter is one of the three getter shapes; Setter one of the two setter shapes,
    // or nullptr for a read-only property.
    template <typename Getter, typename Setter>
    property_method(type tag, std::string const& name, C* owner, Getter getter_member,
                    Setter setter_member, bool flag)
        : property(tag, name, flag), m_owner(owner) {
        take(getter_member);
        take(setter_member);
    }

    globals::byte_array get(utilities::protocol_type protocol,
                            std::string const& name) const override {
        std::optional<T> local = read({974, 984}, "get");
        if (!local) {
            return detail::empty_bytes();
        }
        return temporary(&*local).get(protocol, name);
    }

    // The bytes go into a local through the temporary; the local then goes to the
    // owner, a null reference included. A conversion that throws writes nothing.
    void set(globals::byte_array* bytes, std::string const& name) override {
        std::optional<T> local = read({995, 1015}, "set");
        if (!local) {
            return;
        }
        temporary(&*local).set(bytes, name);
        write(*local);
    }

    std::string get_template_file() const override {
        std::optional<T> local = read({1050, 1060}, "get_template_file");
        if (!local) {
            return detail::tag_of<T>() >= serializer_type ? "__NULL__" : "";
        }
        return temporary(&*local).get_template_file();
    }

    bool is_null() const override {
        std::optional<T> local = read({953, 963}, "is_null");
        if (!local) {
            return true;
        }
        return temporary(&*local).is_null();
    }

    void validate_if_possible(globals::byte_array* bytes, std::string const& mode,
                              std::string const& name) override {
        validate_if_possible_helper(pointer_flag(), no(), bytes, mode, name);
    }

    // The getter is not called. A setter's std::exception is logged and reported as
    // false; the owner keeps what the setter left.
    bool set_data(void const* source) override {
        return detail::set_data_checked(m_name, source, m_owner != nullptr, 1360, 1361,
                                        [&] { write(*static_cast<T const*>(source)); });
    }

    void fill_data(void* target) const override {
        if (target == nullptr) {
            detail::record_entry(1329, "fill_data");
            return;
        }
        std::optional<T> local = read({1330, 1338}, "fill_data");
        if (local) {
            *static_cast<T*>(target) = *local;
        }
    }

    // The address stays the same for the property's life; each call overwrites the
    // value there, so a caller that keeps it copies it.
    void* get_data() override {
        std::optional<T> local = read({1346, 1352}, "get_data");
        if (!local) {
            return nullptr;
        }
        m_cached_value = *local;
        return &m_cached_value;
    }

    globals::byte_array get_finder_serialization(utilities::protocol_type protocol) const override {
        std::optional<T> local = read({1030, 1040}, "get_finder_serialization");
        if (!local) {
            return detail::empty_bytes();
        }
        return temporary(&*local).get_finder_serialization(protocol);
    }

    void validate() override { validate_helper(pointer_flag(), no()); }
    void validate_safe() override { validate_safe_helper(pointer_flag(), no()); }

    // A reference makes its finder on the first call and keeps it; a value has none.
    serializer* get_finder() override {
        if constexpr (std::is_pointer_v<T>) {
            if (m_finder == nullptr) {
                m_finder = std::make_unique<finder_type>();
            }
            return m_finder.get();
        } else {
            detail::record_entry(1321, "get_finder");
            return nullptr;
        }
    }

private:
    // Where a read records a missing owner and a missing getter.
    struct read_lines {
        int no_owner;
        int no_getter;
    };

    void take(const_getter member) { m_const_getter = member; }
    void take(reference_getter member) { m_reference_getter = member; }
    void take(getter member) { m_getter = member; }
    void take(setter member) { m_setter = member; }
    void take(reference_setter member) { m_reference_setter = member; }
    void take(std::nullptr_t) {}

    // The owner's current value, through the first getter set in the order plain,
    // const, reference; nothing (after the entry) without an owner or a getter.
    std::optional<T> read(read_lines const& lines, char const* function) const {
        if (m_owner == nullptr) {
            detail::record_entry(lines.no_owner, function);
            return std::nullopt;
        }
        if (m_getter != nullptr) {
            return (m_owner->*m_getter)();
        }
        if (m_const_getter != nullptr) {
            return (m_owner->*m_const_getter)();
        }
        if (m_reference_getter != nullptr) {
            return (m_owner->*m_reference_getter)();
        }
        detail::record_entry(lines.no_getter, function);
        return std::nullopt;
    }

    // Hands the value to the owner through the setter, if there is one.
    void write(T const& value) {
        if (m_setter != nullptr) {
            (m_owner->*m_setter)(value);
        } else if (m_reference_setter != nullptr) {
            (m_owner->*m_reference_setter)(value);
        }
    }

    value_property temporary(T* local) const {
        return value_property(m_type, m_name, local, m_flag);
    }

    // Values: validation of a value changes nothing, and nothing goes to the owner.
    void validate_helper(no, no) {}
    void validate_safe_helper(no, no) {}
    void validate_if_possible_helper(no, no, globals::byte_array*, std::string const&,
                                     std::string const&) {
        detail::record_entry(894, "validate_if_possible_helper");
    }

    // References resolve through a copy of this property's finder, in its state now;
    // only an object found (or made) goes to the owner.
    void validate_helper(yes, no) {
        resolve_through_own_finder({1157, 1187}, "validate_helper",
                                   [](value_property& resolving) { resolving.validate(); });
    }
    void validate_safe_helper(yes, no) {
        resolve_through_own_finder({1254, 1284}, "validate_safe_helper",
                                   [](value_property& resolving) { resolving.validate_safe(); });
    }

    template <typename Resolve>
    void resolve_through_own_finder(read_lines const& lines, char const* function,
                                    Resolve const& resolve) {
        std::optional<T> local = read(lines, function);
        if (!local) {
            return;
        }
        auto const* const own = dynamic_cast<finder_type const*>(get_finder());
        value_property resolving = temporary(&*local);
        auto* const copy = dynamic_cast<finder_type*>(resolving.get_finder());
        if (own != nullptr && copy != nullptr) {
            *copy = *own;
        }
        resolve(resolving);
        if (*local != nullptr) {
            write(*local);
        }
    }

    void validate_if_possible_helper(yes, no, globals::byte_array* bytes, std::string const& mode,
                                     std::string const& name) {
        std::optional<T> local = read({914, 925}, "validate_if_possible_helper");
        if (!local) {
            return;
        }
        temporary(&*local).validate_if_possible(bytes, mode, name);
        if (*local != nullptr) {
            write(*local);
        }
    }

    C* m_owner;
    const_getter m_const_getter = nullptr;
    reference_getter m_reference_getter = nullptr;
    getter m_getter = nullptr;
    setter m_setter = nullptr;
    reference_setter m_reference_setter = nullptr;
    T m_cached_value{};
};

}  // namespace protocol
