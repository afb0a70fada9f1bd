#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <fuzz_support/fail.h>
#include <fuzz_support/printable.h>
#include <globals/byte_array.h>
#include <protocol/json_text.h>
#include <protocol/protocol_type.h>
#include <protocol/read_refusal.h>
#include <protocol/serializer.h>

// The invariants every fuzz target of a serializer's reading checks: the input's
// refusal, if any, is told on one printable line, the parser keeps every member the
// check before it counted, and the read is all or nothing.
namespace fuzz_support {

inline bool starts_with(std::string const& text, std::string const& start) {
    return text.compare(0, start.size(), start) == 0;
}

inline globals::byte_array bytes_of(std::uint8_t const* data, std::size_t size) {
    return globals::byte_array(std::string(reinterpret_cast<char const*>(data), size));
}

// The members of every object in the value, as Qt's parser kept them.
inline std::size_t members_kept(QJsonValue const& value) {
    std::size_t members = 0;
    if (value.isObject()) {
        QJsonObject const object = value.toObject();
        members += static_cast<std::size_t>(object.size());
        for (QJsonValue const member : object) {
            members += members_kept(member);
        }
    } else if (value.isArray()) {
        for (QJsonValue const element : value.toArray()) {
            members += members_kept(element);
        }
    }
    return members;
}

// Qt's parser keeps every member of a text that the check before it lets through:
// it drops a member only for a name it takes for one given before, and loses memory
// then. The parser keeps at most the members an object names, so the total decides
// for each object.
inline void check_members_kept(std::string const& text) {
    std::optional<std::size_t> const counted = protocol::utilities::json_member_count(text);
    if (!counted) {
        return;
    }
    QJsonParseError error{};
    QJsonDocument const document =
        QJsonDocument::fromJson(QByteArray(text.data(), static_cast<int>(text.size())), &error);
    if (error.error != QJsonParseError::NoError) {
        return;
    }
    QJsonValue const top =
        document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    if (members_kept(top) != *counted) {
        fail("the parser dropped a member of a text the check let through",
             std::to_string(members_kept(top)) + " of " + std::to_string(*counted) +
                 " members kept");
    }
}

// Reads the input into `record`. A refused read must leave its serialization exactly
// as before; an accepted one must read back: write, read, write gives the same bytes.
inline void check_reading(protocol::serializer& record, globals::byte_array input) {
    auto const json = protocol::utilities::json;
    check_members_kept(input);
    check_printable(protocol::utilities::json_text_fault(input), "a JSON fault");
    globals::byte_array const before = record.serialize(json);
    protocol::read_refusal_watch const refusal;
    if (!record.deserialize(input)) {
        if (!(record.serialize(json) == before)) {
            fail("a refused read changed the record", before.to_string());
        }
        check_printable(refusal.describe(), "a read refusal");
        return;
    }
    globals::byte_array written = record.serialize(json);
    globals::byte_array const first = written;
    if (!record.deserialize(written)) {
        fail("the record refused its own form", first.to_string());
    }
    if (!(record.serialize(json) == first)) {
        fail("an accepted read does not round-trip", first.to_string());
    }
}

}  // namespace fuzz_support
