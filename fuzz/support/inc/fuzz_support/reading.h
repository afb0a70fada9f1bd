#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QString>

#include <fuzz_support/fail.h>
#include <fuzz_support/printable.h>
#include <globals/byte_array.h>
#include <globals/outside_text.h>
#include <protocol/json_text.h>
#include <protocol/protocol_type.h>
#include <protocol/read_refusal.h>
#include <protocol/serializer.h>

// The invariants every fuzz target of a serializer's reading checks: the input's
// refusal, if any, is told on one printable line, the parser keeps every member the
// check before it read, under the names it compared, and the read is all or nothing.
namespace fuzz_support {

inline bool starts_with(std::string const& text, std::string const& start) {
    return text.compare(0, start.size(), start) == 0;
}

inline globals::byte_array bytes_of(std::uint8_t const* data, std::size_t size) {
    return globals::byte_array(std::string(reinterpret_cast<char const*>(data), size));
}

using object_names = std::vector<std::vector<std::string>>;

// Adds the names of every object in the value as Qt's document holds them, in UTF-8:
// one list per object.
inline void add_held_names(QJsonValue const& value, object_names& names) {
    if (value.isObject()) {
        QJsonObject const object = value.toObject();
        std::vector<std::string>& keys = names.emplace_back();
        for (QString const& key : object.keys()) {
            keys.push_back(key.toStdString());
        }
        for (QJsonValue const member : object) {
            add_held_names(member, names);
        }
    } else if (value.isArray()) {
        for (QJsonValue const element : value.toArray()) {
            add_held_names(element, names);
        }
    }
}

// Each object's names sorted, then the objects: the same for the same objects in
// whatever order they come.
inline object_names sorted(object_names names) {
    for (std::vector<std::string>& object : names) {
        std::sort(object.begin(), object.end());
    }
    std::sort(names.begin(), names.end());
    return names;
}

inline std::string shown(object_names const& names) {
    std::string text;
    for (std::vector<std::string> const& object : names) {
        text += "{";
        for (std::string const& name : object) {
            text += globals::quoted_text(name) + " ";
        }
        text += "} ";
    }
    return text;
}

// Qt's parser keeps every member of a text that the check before it lets through,
// under the very names the check compared, and no object of its document shows a
// name twice: it drops a member for a name it takes for one given before, and loses
// memory then; it shows and writes twice two names it holds as one text. Compared
// object by object, as sorted lists, whatever order the parser keeps them in.
inline void check_member_names(std::string const& text) {
    std::optional<object_names> const read = protocol::utilities::json_member_names(text);
    if (!read) {
        return;
    }
    QJsonParseError error{};
    QJsonDocument const document =
        QJsonDocument::fromJson(QByteArray(text.data(), static_cast<int>(text.size())), &error);
    if (error.error != QJsonParseError::NoError) {
        return;
    }
    object_names held;
    add_held_names(
        document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()), held);
    object_names const expected = sorted(*read);
    held = sorted(std::move(held));
    if (held != expected) {
        fail("the parser holds other member names than the check compared",
             "held " + shown(held) + "; compared " + shown(expected));
    }
    for (std::vector<std::string> const& object : held) {
        if (std::adjacent_find(object.begin(), object.end()) != object.end()) {
            fail("the parser's document shows a member name twice", shown({object}));
        }
    }
}

// Reads the input into `record`. A refused read must leave its serialization exactly
// as before; an accepted one must read back: write, read, write gives the same bytes.
inline void check_reading(protocol::serializer& record, globals::byte_array input) {
    auto const json = protocol::utilities::json;
    check_member_names(input);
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
