#pragma once

#include <string>

#include <QByteArray>

#include <globals/byte_array.h>
#include <protocol/protocol_type.h>
#include <protocol/serializer_core.h>

// The serializer's compact JSON: an object of property name -> value, in
// registration order, ASCII only (non-ASCII as \uXXXX) and without ", " anywhere
// (a blank after a comma inside a string is written \u0020; hand-history files
// split on ", "). Reading parses with QJsonDocument.
namespace protocol::json_form {

// A JSON string token for UTF-8 text.
std::string quoted(std::string const& text);

std::string write_object(serializer::property_list const& properties,
                         utilities::protocol_type type);

// Reads the bytes' object (or its member `name`, when given) into the target's
// properties: all or nothing, never throws.
bool read(serializer& target, globals::byte_array const& bytes, std::string const* name);

// A property or a list that ends during a read on this thread is never put back.
void forget(void const* ended) noexcept;
// The same for a serializer and every property it holds.
void forget_object(serializer const& ended) noexcept;

// The bytes seen by Qt without a copy; they must outlive the result.
inline QByteArray raw(std::string const& bytes) {
    return QByteArray::fromRawData(bytes.data(), static_cast<int>(bytes.size()));
}

}  // namespace protocol::json_form
