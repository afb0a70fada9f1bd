#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <type_traits>

#include <fmt/format.h>

#include <globals/byte_array.h>
#include <globals/date_time.h>
#include <globals/exception.h>
#include <globals/int_to_type.h>
#include <globals/logger.h>
#include <globals/stack_tracer.h>
#include <protocol/protocol_type.h>
#include <protocol/serializer_core.h>

namespace protocol {

// One named, typed value of a serializer. The protocol library reaches the value only
// through these virtual operations, which convert it to and from a byte array, copy
// it, check it and resolve it. A property owns its finder and nothing else.
class property {
public:
    // Stored and sent: the numbers are fixed.
    enum type : std::uint32_t {
        boolean_type = 0,
        integer_type = 1,
        linteger_type = 2,
        uinteger_type = 3,
        ullinteger_type = 4,
        real_type = 5,
        string_type = 6,
        stream_type = 7,
        date_time_type = 8,
        serializer_type = 9,
        serializer_pointer_type = 10,
        max_type = 11,
    };

    property(property const&) = delete;
    property& operator=(property const&) = delete;

    virtual globals::byte_array get(utilities::protocol_type protocol,
                                    std::string const& name) const = 0;
    virtual void set(globals::byte_array* bytes, std::string const& name) = 0;
    virtual std::string get_template_file() const = 0;
    virtual bool is_null() const = 0;
    virtual void validate_if_possible(globals::byte_array* bytes, std::string const& mode,
                                      std::string const& name) = 0;
    virtual bool set_data(void const* source) = 0;
    virtual void fill_data(void* target) const = 0;
    virtual void* get_data() { return nullptr; }
    virtual globals::byte_array get_finder_serialization(
        utilities::protocol_type protocol) const = 0;
    virtual void validate() = 0;
    virtual void validate_safe() = 0;
    virtual serializer* get_finder() = 0;
    virtual ~property() = 0;

    std::string type_to_string(type tag) const {
        static char const* const names[] = {
            "Boolean", "Integer", "Linteger",  "Uinteger",   "ULLinteger",         "Real",
            "String",  "Stream",  "Date_time", "Serializer", "Serializer pointer", "Max_type"};
        return tag <= max_type ? names[tag] : "Unknown type";
    }

    type get_type() const { return m_type; }
    std::string const& get_name() const { return m_name; }
    // Kept for the protocol library; the property itself never reads it.
    bool get_flag() const { return m_flag; }
    bool is_collection() const { return m_is_collection; }

protected:
    property(type tag, std::string const& name, bool flag)
        : m_type(tag), m_name(name), m_flag(flag) {}

    type m_type;
    std::string m_name;
    std::unique_ptr<serializer> m_finder;
    bool m_flag;
    bool m_is_collection = false;
};

inline property::~property() {}

namespace detail {

template <typename T, typename... Candidates>
constexpr bool is_one_of = (std::is_same_v<T, Candidates> || ...);

// The tag that fits a field type; max_type for a type no property can hold. Both
// 64-bit integer types count, so std::int64_t and std::uint64_t fields fit too.
template <typename T>
constexpr property::type tag_of() {
    if constexpr (std::is_same_v<T, bool>) {
        return property::boolean_type;
    } else if constexpr (std::is_same_v<T, int>) {
        return property::integer_type;
    } else if constexpr (is_one_of<T, long, long long> && sizeof(T) == 8) {
        return property::linteger_type;
    } else if constexpr (std::is_same_v<T, unsigned> ||
                         (std::is_enum_v<T> && sizeof(T) == sizeof(unsigned))) {
        // A 32-bit enumeration travels as its value read as unsigned, whatever its sign.
        return property::uinteger_type;
    } else if constexpr (is_one_of<T, unsigned long, unsigned long long> && sizeof(T) == 8) {
        return property::ullinteger_type;
    } else if constexpr (std::is_same_v<T, double>) {
        return property::real_type;
    } else if constexpr (std::is_same_v<T, globals::byte_array>) {
        return property::stream_type;
    } else if constexpr (std::is_same_v<T, std::string>) {
        return property::string_type;
    } else if constexpr (std::is_same_v<T, globals::date_time>) {
        return property::date_time_type;
    } else if constexpr (std::is_base_of_v<serializer, T>) {
        return property::serializer_type;
    } else if constexpr (std::is_pointer_v<T> &&
                         std::is_base_of_v<serializer,
                                           std::remove_cv_t<std::remove_pointer_t<T>>>) {
        return property::serializer_pointer_type;
    } else {
        return property::max_type;
    }
}

template <typename T>
constexpr bool is_plain = tag_of<T>() <= property::date_time_type;

// The finder class of a reference's object; values have none.
template <typename T>
struct finder_of {
    using type = serializer;
};
template <typename X>
struct finder_of<X*> {
    using type = typename std::remove_cv_t<X>::finder;
};

// A record or a reference: its value is a serializer's own serialization.
template <typename T>
constexpr bool is_serializer_kind = tag_of<T>() == property::serializer_type
                                    || tag_of<T>() == property::serializer_pointer_type;

inline globals::byte_array empty_bytes() {
    return globals::byte_array("", -1);
}

// Throws "Property '<name>' holds no <type> field"; written once, in the library, so
// that no user of the header builds the formatting again.
[[noreturn]] void refuse_unfit_field(std::string const& name, std::string const& type);
// Logs at critical that storing into the property `name` threw `what`; likewise once.
void report_set_data_failure(std::string const& name, char const* what);

inline void record_entry(int line, char const* function) {
    stack_tracer_utility::record_entry(line, "protocol/inc/protocol/property", function);
}

// The set_data of every property kind: a missing source or target is recorded at
// its line and reported as false; a std::exception from `assign` (which stores the
// source) is logged at critical and reported as false.
template <typename Assign>
bool set_data_checked(std::string const& name, void const* source, bool has_target,
                      int no_source_line, int no_target_line, Assign const& assign) {
    if (source == nullptr) {
        record_entry(no_source_line, "set_data");
    }
    if (!has_target) {
        record_entry(no_target_line, "set_data");
    }
    if (source == nullptr || !has_target) {
        return false;
    }
    try {
        assign();
        return true;
    } catch (std::exception const& error) {
        report_set_data_failure(name, error.what());
        return false;
    }
}

template <typename T>
globals::byte_array to_bytes(T const& value) {
    constexpr property::type tag = tag_of<T>();
    if constexpr (tag == property::boolean_type) {
        return globals::byte_array::from_number(value ? 1 : 0);
    } else if constexpr (tag == property::integer_type) {
        return globals::byte_array::from_number(static_cast<int>(value));
    } else if constexpr (tag == property::linteger_type) {
        return globals::byte_array::from_number(static_cast<long long>(value));
    } else if constexpr (tag == property::uinteger_type) {
        return globals::byte_array::from_number(static_cast<unsigned>(value));
    } else if constexpr (tag == property::ullinteger_type) {
        return globals::byte_array::from_number(static_cast<unsigned long long>(value));
    } else if constexpr (tag == property::real_type) {
        return globals::byte_array::from_number(value, 12);
    } else if constexpr (tag == property::string_type) {
        return globals::byte_array(value);
    } else if constexpr (tag == property::stream_type) {
        return value;
    } else {
        return globals::byte_array(value.to_string(""));
    }
}

// Reads the bytes completely before the field is touched, so a conversion that
// throws leaves the field as it was.
template <typename T>
void from_bytes(globals::byte_array const& bytes, T& field) {
    constexpr property::type tag = tag_of<T>();
    if constexpr (tag == property::boolean_type) {
        field = bytes.to_int() != 0;
    } else if constexpr (tag == property::integer_type) {
        field = bytes.to_int();
    } else if constexpr (tag == property::linteger_type) {
        field = bytes.to_long_int();
    } else if constexpr (tag == property::uinteger_type) {
        field = static_cast<T>(bytes.to_uint());
    } else if constexpr (tag == property::ullinteger_type) {
        field = bytes.to_ulong_long_int();
    } else if constexpr (tag == property::real_type) {
        field = bytes.to_double();
    } else if constexpr (tag == property::string_type) {
        field = bytes.to_string();
    } else if constexpr (tag == property::stream_type) {
        field = bytes;
    } else {
        field = globals::string_to_date_time(bytes.to_string());
    }
}

}  // namespace detail

// A property over a field of type T that its serializer holds: a plain value
// (tags 0 to 8), a record, a serializer held by value (tag 9), or a reference, a
// pointer to an object with a finder (tag 10). The field is read and written
// through m_data and never freed, nor is the object a reference points at.
//
// A reference travels as its object's finder and is resolved again through the
// static look-ups of the object's class X: get_by_finder, create_by_finder and
// creating_by_finder, with X::finder offering denotes_same(other finder).
//
// The work of tags 9 and 10 is chosen at compile time by the kind of T, through
// overloads on three flags: T is a record or a pointer to one; T is a pointer; 0.
// The finder and validate helpers take two: T is a pointer; 0.
template <typename T>
class property_value : public property {
    static_assert(detail::tag_of<T>() != max_type,
                  "a property holds bool, a 32- or 64-bit integer or enumeration, double, "
                  "std::string, globals::byte_array, globals::date_time or a protocol::serializer");

    using yes = quillon::generic::int_to_type<1>;
    using no = quillon::generic::int_to_type<0>;
    using serializer_flag = quillon::generic::int_to_type<detail::is_serializer_kind<T> ? 1 : 0>;
    using pointer_flag = quillon::generic::int_to_type<std::is_pointer_v<T> ? 1 : 0>;
    // For a reference: the class pointed at (const removed, so look-ups may return it)
    // and its finder.
    using object_type = std::remove_cv_t<std::remove_pointer_t<T>>;
    using finder_type = typename detail::finder_of<T>::type;

public:
    property_value(type tag, std::string const& name, T* data, bool flag)
        : property(tag, name, flag), m_data(data) {}

    globals::byte_array get(utilities::protocol_type protocol,
                            std::string const& name) const override {
        if (m_data == nullptr) {
            detail::record_entry(364, "get");
        }
        if (m_type > serializer_pointer_type) {
            throw globals::exception("In getter unsupported type:" + type_to_string(m_type));
        }
        if (m_type >= serializer_type) {
            return get_helper(serializer_flag(), pointer_flag(), no(), name, protocol);
        }
        if (m_data == nullptr) {
            detail::record_entry(368 + 3 * static_cast<int>(m_type), "get");
            return detail::empty_bytes();
        }
        check_field_fits();
        if constexpr (detail::is_plain<T>) {
            return detail::to_bytes(*m_data);
        }
        return detail::empty_bytes();
    }

    void set(globals::byte_array* bytes, std::string const& name) override {
        if (m_data == nullptr) {
            detail::record_entry(476, "set");
        }
        if (m_type != serializer_pointer_type && bytes == nullptr) {
            detail::record_entry(477, "set");
        }
        if (m_type > serializer_pointer_type) {
            throw globals::exception("In setter unsupported type:" + type_to_string(m_type));
        }
        if (m_type >= serializer_type) {
            set_helper(serializer_flag(), pointer_flag(), no(), bytes, name);
            return;
        }
        if (m_data == nullptr) {
            detail::record_entry(482 + 5 * static_cast<int>(m_type), "set");
            return;
        }
        if (bytes == nullptr) {
            return;
        }
        check_field_fits();
        if constexpr (detail::is_plain<T>) {
            detail::from_bytes(*bytes, *m_data);
        }
    }

    std::string get_template_file() const override {
        if constexpr (detail::tag_of<T>() == serializer_type) {
            return m_data != nullptr ? m_data->get_template_file() : std::string("__NULL__");
        } else if constexpr (std::is_pointer_v<T>) {
            return is_null() ? std::string("__NULL__") : (*m_data)->get_template_file();
        } else {
            return std::string();
        }
    }

    bool is_null() const override {
        if constexpr (std::is_pointer_v<T>) {
            return m_data == nullptr || *m_data == nullptr;
        } else {
            return m_data == nullptr;
        }
    }

    void validate_if_possible(globals::byte_array* bytes, std::string const& mode,
                              std::string const& name) override {
        validate_if_possible_helper(pointer_flag(), no(), bytes, mode, name);
    }

    // A copy that throws is logged and reported as false; T's assignment decides
    // what the field holds then.
    bool set_data(void const* source) override {
        return detail::set_data_checked(m_name, source, m_data != nullptr, 819, 820,
                                        [&] { *m_data = *static_cast<T const*>(source); });
    }

    void fill_data(void* target) const override {
        if (target == nullptr) {
            detail::record_entry(835, "fill_data");
        }
        if (m_data == nullptr) {
            detail::record_entry(836, "fill_data");
        }
        if (target != nullptr && m_data != nullptr) {
            *static_cast<T*>(target) = *m_data;
        }
    }

    void* get_data() override { return m_data; }

    globals::byte_array get_finder_serialization(utilities::protocol_type protocol) const override {
        return get_finder_helper(pointer_flag(), no(), protocol);
    }

    void validate() override { validate_helper(pointer_flag(), no()); }
    void validate_safe() override { validate_safe_helper(pointer_flag(), no()); }

    // A reference makes its finder on the first call and keeps it; a value makes none.
    serializer* get_finder() override {
        if constexpr (std::is_pointer_v<T>) {
            if (m_finder == nullptr) {
                m_finder = std::make_unique<finder_type>();
            }
        } else if (m_finder == nullptr) {
            detail::record_entry(806, "get_finder");
        }
        return m_finder.get();
    }

private:
    // Tags 0 to 8 read the field as the tag's own type: a property built with
    // another tag than its field's would read foreign memory.
    void check_field_fits() const {
        if (m_type != detail::tag_of<T>()) {
            detail::refuse_unfit_field(m_name, type_to_string(m_type));
        }
    }

    globals::byte_array get_helper(no, no, no, std::string const&, utilities::protocol_type) const {
        return detail::empty_bytes();
    }

    globals::byte_array get_helper(yes, no, no, std::string const& name,
                                   utilities::protocol_type protocol) const {
        if (m_data == nullptr) {
            detail::record_entry(334, "get_helper");
            return detail::empty_bytes();
        }
        return m_data->serialize(name, protocol);
    }

    void set_helper(no, no, no, globals::byte_array*, std::string const&) {
        detail::record_entry(415, "set_helper");
    }

    // A record is read in place: the named form of deserialize for a name, else the
    // unnamed one.
    void set_helper(yes, no, no, globals::byte_array* bytes, std::string const& name) {
        if (m_data == nullptr) {
            detail::record_entry(426, "set_helper");
            detail::record_entry(428, "set_helper");
        }
        if (bytes == nullptr) {
            detail::record_entry(429, "set_helper");
        }
        if (m_data == nullptr || bytes == nullptr) {
            return;
        }
        if (name.empty()) {
            m_data->deserialize(*bytes);
        } else {
            m_data->deserialize(*bytes, name);
        }
    }

    globals::byte_array get_finder_helper(no, no, utilities::protocol_type) const {
        detail::record_entry(565, "get_finder_helper");
        return detail::empty_bytes();
    }

    void validate_if_possible_helper(no, no, globals::byte_array*, std::string const&,
                                     std::string const&) {
        detail::record_entry(608, "validate_if_possible_helper");
    }

    void validate_helper(no, no) {}
    void validate_safe_helper(no, no) {}

    // References. Missing data or a null reference leaves nothing to act on: each
    // records its entries and gives empty bytes or changes nothing.

    // The referenced object written whole.
    globals::byte_array get_helper(yes, yes, no, std::string const& name,
                                   utilities::protocol_type protocol) const {
        if (!refers_to_object({354, 356, 357}, "get_helper")) {
            return detail::empty_bytes();
        }
        return (*m_data)->serialize(name, protocol);
    }

    // Without bytes the reference is cleared; with bytes they are read into the object
    // already referred to (never a new one), also behind a pointer to const: the
    // objects belong to their library, which made them writable.
    void set_helper(yes, yes, no, globals::byte_array* bytes, std::string const& name) {
        if (m_data == nullptr) {
            detail::record_entry(455, "set_helper");
            if (bytes != nullptr) {
                detail::record_entry(463, "set_helper");
            }
            return;
        }
        if (bytes == nullptr) {
            if (*m_data != nullptr) {
                *m_data = nullptr;
            }
            return;
        }
        if (*m_data == nullptr) {
            detail::record_entry(464, "set_helper");
            return;
        }
        auto* const object = const_cast<object_type*>(*m_data);
        if (name.empty()) {
            object->deserialize(*bytes);
        } else {
            object->deserialize(*bytes, name);
        }
    }

    globals::byte_array get_finder_helper(yes, no, utilities::protocol_type protocol) const {
        if (!refers_to_object({582, 584, 585}, "get_finder_helper")) {
            return detail::empty_bytes();
        }
        // By reference for the model's kinds, by value for events: both bind here.
        auto const& finder = (*m_data)->generate_finder();
        return finder.serialize(protocol);
    }

    // Resolves from the property's own finder; never creates.
    void validate_helper(yes, no) {
        auto* const finder = own_finder(727, "validate_helper");
        if (finder == nullptr || denotes_current(*finder)) {
            return;
        }
        if (object_type* const found = object_type::get_by_finder(*finder)) {
            *m_data = found;
        }
    }

    // Resolves from the property's own finder and creates what is not found; a
    // reference that neither look-up resolves becomes null.
    void validate_safe_helper(yes, no) {
        auto* const finder = own_finder(768, "validate_safe_helper");
        if (finder == nullptr || denotes_current(*finder)) {
            return;
        }
        int const case_line = is_null() ? 774 : 781;
        object_type* found = object_type::get_by_finder(*finder);
        if (found == nullptr) {
            found = object_type::create_by_finder(*finder);
        }
        if (found == nullptr) {
            detail::record_entry(case_line, "validate_safe_helper");
        }
        *m_data = found;
    }

    // Resolves from finder bytes. Only a missing reference in the mode "create" may
    // make an object; a set reference is only ever re-pointed to an existing one.
    // Bytes that do not read as a finder denote nothing and change nothing.
    void validate_if_possible_helper(yes, no, globals::byte_array* bytes, std::string const& mode,
                                     std::string const& name) {
        finder_type local;
        if (bytes == nullptr) {
            detail::record_entry(631, "validate_if_possible_helper");
            return;
        }
        if (m_data == nullptr) {
            return;
        }
        bool const is_read =
            name.empty() ? local.deserialize(*bytes) : local.deserialize(*bytes, name);
        if (!is_read || denotes_current(local)) {
            return;
        }
        bool const was_null = is_null();
        object_type* found = object_type::get_by_finder(local);
        if (found == nullptr && was_null && mode == "create") {
            found = object_type::creating_by_finder(local);
        }
        if (found != nullptr) {
            *m_data = found;
        }
    }

    // Where a reference records what it misses: no data (twice: the data is read
    // again before the second entry), or a null reference.
    struct missing_lines {
        int no_data;
        int no_data_again;
        int no_reference;
    };

    bool refers_to_object(missing_lines const& lines, char const* function) const {
        if (m_data == nullptr) {
            detail::record_entry(lines.no_data, function);
            detail::record_entry(lines.no_data_again, function);
            return false;
        }
        if (*m_data == nullptr) {
            detail::record_entry(lines.no_reference, function);
            return false;
        }
        return true;
    }

    // The property's own finder, when it is one of X's finders and there is a field
    // to resolve into; else the entry, and null.
    finder_type* own_finder(int line, char const* function) {
        auto* const finder = dynamic_cast<finder_type*>(get_finder());
        if (finder == nullptr) {
            detail::record_entry(line, function);
        }
        return m_data != nullptr ? finder : nullptr;
    }

    // True when the reference is set and its object's current finder denotes the same
    // object as `finder`: the reference is then kept without a look-up.
    template <typename Finder>
    bool denotes_current(Finder const& finder) const {
        if (is_null()) {
            return false;
        }
        auto const& current = (*m_data)->generate_finder();
        return current.denotes_same(finder);
    }

    T* m_data;
};

}  // namespace protocol
