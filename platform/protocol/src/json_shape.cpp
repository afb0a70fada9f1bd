#include "json_shape.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <QByteArray>
#include <QChar>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QString>

#include <globals/outside_text.h>
#include <protocol/json_text.h>

namespace protocol::json_form {
namespace {

constexpr std::size_t not_closed = std::string_view::npos;

int hex_value(char digit) {
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'a' && digit <= 'f') {
        return digit - 'a' + 10;
    }
    if (digit >= 'A' && digit <= 'F') {
        return digit - 'A' + 10;
    }
    return -1;
}

// The code unit of the escape at `position` (just past its backslash) and the
// escape's length after the backslash; a length of 0 for an unknown escape.
struct escape {
    ushort unit;
    std::size_t length;
};

escape read_escape(std::string_view text, std::size_t position) {
    switch (text[position]) {
        case '"':
        case '\\':
        case '/':
            return {static_cast<ushort>(text[position]), 1};
        case 'b':
            return {'\b', 1};
        case 'f':
            return {'\f', 1};
        case 'n':
            return {'\n', 1};
        case 'r':
            return {'\r', 1};
        case 't':
            return {'\t', 1};
        case 'u':
            break;
        default:
            return {0, 0};
    }
    if (text.size() - position < 5) {
        return {0, 0};
    }
    int unit = 0;
    for (std::size_t digit = 1; digit <= 4; ++digit) {
        int const value = hex_value(text[position + digit]);
        if (value < 0) {
            return {0, 0};
        }
        unit = unit * 16 + value;
    }
    return {static_cast<ushort>(unit), 5};
}

// How a member name is read. Ours refuses what JSON does not allow in one: an unknown
// escape, a raw control character. Qt's parser reads on: it takes an unknown escape's
// byte as the character (but stops at a "\u" without its four hex digits) and a raw
// control character as itself.
enum class name_reading { ours, as_qt_reads_it };

// Walks the string whose opening quote is just before `position` and returns the
// position after its closing quote, or not_closed. A member name is decoded into
// `name` as UTF-16, as the parser keeps it; other strings are only skipped.
std::size_t skip_string(std::string_view text, std::size_t position, QString* name,
                        name_reading reading = name_reading::ours) {
    std::size_t plain_start = position;
    auto const take_plain = [&](std::size_t end) {
        if (name != nullptr && end > plain_start) {
            name->append(
                QString::fromUtf8(text.data() + plain_start, static_cast<int>(end - plain_start)));
        }
    };
    while (position < text.size()) {
        char const character = text[position];
        if (character == '"') {
            take_plain(position);
            return position + 1;
        }
        if (name != nullptr && reading == name_reading::ours &&
            static_cast<unsigned char>(character) < 0x20) {
            return not_closed;
        }
        if (character != '\\') {
            ++position;
            continue;
        }
        if (position + 1 == text.size()) {
            return not_closed;
        }
        if (name == nullptr) {
            position += 2;
            continue;
        }
        take_plain(position);
        escape decoded = read_escape(text, position + 1);
        if (decoded.length == 0 && reading == name_reading::as_qt_reads_it &&
            text[position + 1] != 'u') {
            decoded = {static_cast<unsigned char>(text[position + 1]), 1};
        }
        if (decoded.length == 0) {
            return not_closed;
        }
        name->append(QChar(decoded.unit));
        position += 1 + decoded.length;
        plain_start = position;
    }
    return not_closed;
}

// Sorts the names from `first` on (one object's) and gives one that stands twice.
std::optional<QString> repeated_name(std::vector<QString>& names, std::size_t first) {
    auto const begin = names.begin() + static_cast<std::ptrdiff_t>(first);
    std::sort(begin, names.end());
    auto const repeated = std::adjacent_find(begin, names.end());
    return repeated != names.end() ? std::optional<QString>(*repeated) : std::nullopt;
}

struct open_value {
    bool is_object;
    bool expects_name;
    std::size_t first_name;  // where this object's names start in the shared list
};

}  // namespace

shape_fault find_shape_fault(std::string_view text, int max_nesting) {
    using kind = shape_fault::kind;
    std::vector<open_value> open;
    // The names of every open object, the innermost object's last.
    std::vector<QString> names;
    shape_fault fault;
    auto const close = [&] {
        if (open.back().is_object) {
            if (std::optional<QString> name = repeated_name(names, open.back().first_name)) {
                fault = {kind::repeated_name, 0, std::move(*name)};
                return false;
            }
        }
        names.resize(open.back().first_name);
        open.pop_back();
        return true;
    };
    for (std::size_t position = 0; position < text.size();) {
        char const character = text[position];
        if (character == '"') {
            bool const is_name = !open.empty() && open.back().expects_name;
            QString name;
            std::size_t const start = position;
            position = skip_string(text, position + 1, is_name ? &name : nullptr);
            if (position == not_closed) {
                return {kind::syntax, start, QString()};
            }
            if (is_name) {
                names.push_back(std::move(name));
                open.back().expects_name = false;
            }
            continue;
        }
        if (character == '{' || character == '[') {
            if (open.size() >= static_cast<std::size_t>(max_nesting)) {
                return {kind::too_deep, position, QString()};
            }
            bool const is_object = character == '{';
            open.push_back({is_object, is_object, names.size()});
        } else if (character == '}' || character == ']') {
            if (open.empty()) {
                // The parser tells why a text closes more than it opened.
                return {kind::syntax, position, QString()};
            }
            if (!close()) {
                return fault;
            }
        } else if (character == ',' && !open.empty() && open.back().is_object) {
            open.back().expects_name = true;
        }
        ++position;
    }
    // Text cut short is the parser's to refuse; its names are judged all the same.
    while (!open.empty()) {
        if (!close()) {
            return fault;
        }
    }
    return fault;
}

bool has_acceptable_shape(std::string_view text, int max_nesting) {
    return find_shape_fault(text, max_nesting).what == shape_fault::kind::none;
}

namespace {

// A name of at least `length` plain characters that `taken` does not hold: of that
// length where one is free, else longer.
std::string free_name(std::size_t length, std::set<QString> const& taken) {
    static char const digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    constexpr std::size_t base = sizeof digits - 1;
    // Among one more name than `taken` holds, one is free: counting them needs at
    // most this many digits.
    std::size_t digits_needed = 1;
    for (std::size_t names = taken.size(); names >= base; names /= base) {
        ++digits_needed;
    }
    std::size_t const width = std::max(length, digits_needed);
    for (std::size_t count = 0;; ++count) {
        std::string name(width, digits[0]);
        std::size_t rest = count;
        for (std::size_t place = width; place > 0 && rest > 0; --place, rest /= base) {
            name[place - 1] = digits[rest % base];
        }
        if (taken.count(QString::fromLatin1(name.data(), static_cast<int>(name.size()))) == 0) {
            return name;
        }
    }
}

}  // namespace

std::size_t renamed_text::offset_in_text(std::size_t offset) const {
    std::size_t added_before = 0;
    for (auto const& [at, added] : insertions) {
        if (at >= offset) {
            break;
        }
        added_before += std::min(added, offset - at);
    }
    return offset - added_before;
}

renamed_text with_names_made_unique(std::string_view text) {
    struct open_container {
        bool is_object;
        bool expects_name;
        std::set<QString> names;
    };
    std::vector<open_container> open;
    renamed_text renamed{std::string(text), {}};
    for (std::size_t position = 0; position < text.size();) {
        char const character = text[position];
        if (character == '"') {
            bool const is_name = !open.empty() && open.back().expects_name;
            QString name;
            std::size_t const start = position + 1;
            position = skip_string(text, start, is_name ? &name : nullptr,
                                   name_reading::as_qt_reads_it);
            // The parser stops at a string not closed, as at a "\u" without its digits.
            if (position == not_closed) {
                return renamed;
            }
            if (!is_name) {
                continue;
            }
            open.back().expects_name = false;
            std::set<QString>& names = open.back().names;
            std::size_t const length = position - 1 - start;
            // The parser compares names that hold a raw NUL only up to it.
            if (names.count(name) != 0 || text.substr(start, length).find('\0') != text.npos) {
                std::string const free = free_name(length, names);
                std::size_t const at = start + renamed.text.size() - text.size();
                renamed.text.replace(at, length, free);
                if (free.size() > length) {
                    renamed.insertions.emplace_back(at + length, free.size() - length);
                }
                name = QString::fromLatin1(free.data(), static_cast<int>(free.size()));
            }
            names.insert(std::move(name));
            continue;
        }
        if (character == '{' || character == '[') {
            bool const is_object = character == '{';
            open.push_back({is_object, is_object, {}});
        } else if (character == '}' || character == ']') {
            if (open.empty()) {
                return renamed;
            }
            open.pop_back();
        } else if (character == ',' && !open.empty() && open.back().is_object) {
            open.back().expects_name = true;
        }
        ++position;
    }
    return renamed;
}

}  // namespace protocol::json_form

namespace protocol::utilities {

bool is_parsable_json_text(std::string_view text, int max_nesting) {
    return json_form::has_acceptable_shape(text, max_nesting);
}

// A text of a shape we refuse is read by Qt's parser only for its syntax error, and
// with its repeated names made unique: the parser loses memory over a repeated name.
// It stops at its own nesting limit.
std::string json_text_fault(std::string_view text, int max_nesting) {
    json_form::renamed_text const readable = json_form::with_names_made_unique(text);
    QJsonParseError error{};
    QJsonDocument::fromJson(
        QByteArray::fromRawData(readable.text.data(), static_cast<int>(readable.text.size())),
        &error);
    if (error.error != QJsonParseError::NoError) {
        return fmt::format("{} at offset {}", error.errorString().toStdString(),
                           readable.offset_in_text(static_cast<std::size_t>(error.offset)));
    }
    json_form::shape_fault const fault = json_form::find_shape_fault(text, max_nesting);
    switch (fault.what) {
        case json_form::shape_fault::kind::too_deep:
            return fmt::format("nested deeper than {} at offset {}", max_nesting, fault.offset);
        case json_form::shape_fault::kind::repeated_name:
            return fmt::format("member {} named twice",
                               globals::quoted_text(fault.name.toUtf8().toStdString()));
        case json_form::shape_fault::kind::syntax:
            return fmt::format("no JSON at offset {}", fault.offset);
        case json_form::shape_fault::kind::none:
            break;
    }
    return std::string();
}

QJsonDocument read_json_text(std::string_view text, std::string& fault, int max_nesting) {
    QJsonDocument document;
    if (is_parsable_json_text(text, max_nesting)) {
        document = QJsonDocument::fromJson(QByteArray(text.data(), static_cast<int>(text.size())));
    }
    if (document.isNull()) {
        fault = json_text_fault(text, max_nesting);
    }
    return document;
}

}  // namespace protocol::utilities
