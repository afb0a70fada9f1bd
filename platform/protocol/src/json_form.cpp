/*
 * Builds the JSON text of a property list by appending to a single string handed down through the
 * helpers. write_object writes each name and passes its value to append_value, which chooses the
 * form by collection, null and type tag, in that order. Lists go through the same choice once more
 * for each element, starting from the bytes the iterator gives. An exception from a helper leaves
 * write_object with no text returned.
 */
#include "json_form.h"

#include <string_view>

#include <fmt/format.h>

#include <QByteArray>
#include <QString>

#include <globals/exception.h>
#include <protocol/accessor_base.h>
#include <protocol/collection.h>
#include <protocol/iterator.h>
#include <protocol/property.h>

namespace protocol::json_form {
namespace {

void append_quoted(std::string& out, QString const& text) {
    out += '"';
    // Starts as the null character, so a leading blank stays a plain blank.
    QChar previous;
    for (QChar const character : text) {
        ushort const unit = character.unicode();
        if (unit == '"' || unit == '\\') {
            out += '\\';
            out += static_cast<char>(unit);
        } else if (unit < 0x20 || unit >= 0x80 || (unit == ' ' && previous == ',')) {
            out += fmt::format("\\u{:04x}", unit);
        } else {
            out += static_cast<char>(unit);
        }
        previous = character;
    }
    out += '"';
}

std::string base64(std::string const& bytes) {
    return raw(bytes).toBase64().toStdString();
}

// Text goes as a JSON string when it is UTF-8, else as {"b64": ...}.
void append_text(std::string& out, globals::byte_array const& bytes) {
    QString const text = QString::fromUtf8(raw(bytes));
    // Decoding replaces invalid bytes, so they do not survive the round trip: a lone FF comes back
    // as EF BF BD and the base64 form is chosen.
    if (text.toUtf8() == raw(bytes)) {
        append_quoted(out, text);
    } else {
        out += "{\"b64\":\"" + base64(bytes) + "\"}";
    }
}

// A record's serialization with the empty name, {"":<object>}, unwrapped.
void append_unwrapped(std::string& out, globals::byte_array const& wrapped,
                      std::string const& name) {
    std::string_view constexpr prefix = "{\"\":";
    // The prefix is 4 bytes long, and the length check keeps the subtraction below from wrapping.
    // For {"":{}} of 7 bytes, 7 - 4 - 1 = 2 bytes are copied from position 4: {}.
    if (wrapped.size() <= prefix.size() || wrapped.compare(0, prefix.size(), prefix) != 0 ||
        wrapped.back() != '}') {
        throw globals::exception(
            fmt::format("Property '{}' does not serialize as an object", name));
    }
    out.append(wrapped, prefix.size(), wrapped.size() - prefix.size() - 1);
}

void append_record(std::string& out, property const& value, utilities::protocol_type type) {
    append_unwrapped(out, value.get(type, ""), value.get_name());
}

// One element of a list, as a property of the list's tag writes its value.
void append_element(std::string& out, property::type tag, globals::byte_array const& bytes,
                    std::string const& list_name) {
    switch (tag) {
        case property::string_type:
            append_text(out, bytes);
            return;
        case property::stream_type:
            // Base64 holds no character that needs escaping, so the quotes are put on directly.
            out += '"' + base64(bytes) + '"';
            return;
        case property::serializer_type:
            append_unwrapped(out, bytes, list_name);
            return;
        case property::serializer_pointer_type:
            throw globals::exception(
                fmt::format("List '{}': references are not written by this serializer", list_name));
        default:
            append_quoted(out, QString::fromStdString(bytes));
            return;
    }
}

// An array of the element values in list order; null for a list without wrapper.
void append_list(std::string& out, property const& list, utilities::protocol_type type) {
    // The cast holds only because append_value has already asked is_collection.
    accessor_base const* const elements = static_cast<collection const&>(list).get_accessor();
    if (elements == nullptr) {
        out += "null";
        return;
    }
    out += '[';
    iterator position = elements->begin(list.get_type());
    iterator const last = elements->end(list.get_type());
    for (bool is_first = true; !(position == last); ++position, is_first = false) {
        if (!is_first) {
            out += ',';
        }
        append_element(out, list.get_type(), position.get_value()->get_element_value(type, ""),
                       list.get_name());
    }
    out += ']';
}

// A reference's value: the finder of the object it points at, never the object.
void append_reference(std::string& out, property const& value, utilities::protocol_type type) {
    // Appended without quoting or escaping, so the finder has to be a complete JSON value already.
    out += value.get_finder_serialization(type);
}

void append_value(std::string& out, property const& value, utilities::protocol_type type) {
    // Must come before the switch: a list's tag is that of its elements, so a list of strings
    // would otherwise be written as one string.
    if (value.is_collection()) {
        append_list(out, value, type);
        return;
    }
    // A property without its data has no value to give.
    if (value.is_null()) {
        out += "null";
        return;
    }
    switch (value.get_type()) {
        case property::string_type:
            append_text(out, value.get(type, ""));
            return;
        case property::stream_type:
            out += '"' + base64(value.get(type, "")) + '"';
            return;
        case property::serializer_type:
            append_record(out, value, type);
            return;
        case property::serializer_pointer_type:
            append_reference(out, value, type);
            return;
        default:
            // Numbers and dates are ASCII text; other tags throw from get.
            append_quoted(out, QString::fromStdString(value.get(type, "")));
            return;
    }
}

}  // namespace

// Unlike append_text, this has no base64 form: bytes that are not UTF-8 are written as replacement
// characters.
std::string quoted(std::string const& text) {
    std::string out;
    append_quoted(out, QString::fromStdString(text));
    return out;
}

std::string write_object(serializer::property_list const& properties,
                         utilities::protocol_type type) {
    std::string out = "{";
    for (auto const& [name, value] : properties) {
        // The opening brace alone makes the size 1, so anything longer means a member is already
        // there.
        if (out.size() > 1) {
            out += ',';
        }
        append_quoted(out, QString::fromStdString(name));
        out += ':';
        // The pointer is dereferenced unchecked, so each entry must hold a property; one without
        // data still appears, as null.
        append_value(out, *value, type);
    }
    out += '}';
    return out;
}

}  // namespace protocol::json_form
