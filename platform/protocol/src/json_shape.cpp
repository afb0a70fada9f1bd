#include "json_shape.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <QByteArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QString>
#include <QTextCodec>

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
    char16_t unit;
    std::size_t length;
};

escape read_escape(std::string_view text, std::size_t position) {
    switch (text[position]) {
        case '"':
        case '\\':
        case '/':
            return {static_cast<char16_t>(text[position]), 1};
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
    return {static_cast<char16_t>(unit), 5};
}

bool is_high_surrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool is_low_surrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

void append_utf8(std::string& out, char32_t code_point) {
    auto const byte = [](char32_t value) { return static_cast<char>(value); };
    if (code_point < 0x80) {
        out += byte(code_point);
    } else if (code_point < 0x800) {
        out += byte(0xC0 | (code_point >> 6));
        out += byte(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        out += byte(0xE0 | (code_point >> 12));
        out += byte(0x80 | ((code_point >> 6) & 0x3F));
        out += byte(0x80 | (code_point & 0x3F));
    } else {
        out += byte(0xF0 | (code_point >> 18));
        out += byte(0x80 | ((code_point >> 12) & 0x3F));
        out += byte(0x80 | ((code_point >> 6) & 0x3F));
        out += byte(0x80 | (code_point & 0x3F));
    }
}

// Whether the bytes are well-formed UTF-8 as Qt's parser judges it (RFC 3629: no
// overlong form, no surrogate, nothing past U+10FFFF), which Qt's decoder judges alike.
bool is_utf8(std::string_view bytes) {
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    QTextCodec::codecForName("UTF-8")->toUnicode(bytes.data(), static_cast<int>(bytes.size()),
                                                 &state);
    return state.invalidChars == 0 && state.remainingChars == 0;
}

// How a member name is read. Ours refuses what JSON does not allow in one: an unknown
// escape, a raw control character. Qt's parser reads on: it takes a raw control
// character as itself and an unknown escape's byte as the character, but stops at a
// "\u" without its four hex digits and at plain bytes that are no UTF-8.
enum class name_reading { ours, as_qt_reads_it };

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// A member name with its escapes decoded into UTF-8 (a surrogate pair as its
// character, an unpaired surrogate as U+FFFD) and its plain bytes as they stand. Two
// names without an unpaired surrogate are one to the parser exactly where these are
// the same; it stops at a name that is no UTF-8.
struct member_name {
    std::size_t end = not_closed;  // just past the closing quote
    std::string text;
    bool has_unpaired_surrogate = false;
    bool has_escape = false;

    // The parser keeps a name without escapes as its UTF-8 bytes, which Qt's decoder
    // reads without a leading byte-order mark; it decodes a name with escapes one
    // character at a time, a mark included.
    bool is_mark_dropped() const {
        return !has_escape && std::string_view(text).substr(0, 3) == byte_order_mark;
    }

    // The name as the parser's document holds, shows and writes it.
    std::string_view held() const {
        return std::string_view(text).substr(is_mark_dropped() ? byte_order_mark.size() : 0);
    }
};

// Puts a member_name together from its plain bytes and its escapes' code units.
class name_builder {
public:
    void add_plain(std::string_view bytes) {
        if (!bytes.empty()) {
            end_pending_surrogate();
            m_name.text.append(bytes);
        }
    }

    void add_unit(char16_t unit) {
        m_name.has_escape = true;
        if (m_high_surrogate != 0 && is_low_surrogate(unit)) {
            append_utf8(m_name.text,
                        0x10000 + ((m_high_surrogate - 0xD800) << 10) + (unit - 0xDC00));
            m_high_surrogate = 0;
            return;
        }
        end_pending_surrogate();
        if (is_high_surrogate(unit)) {
            m_high_surrogate = unit;
        } else if (is_low_surrogate(unit)) {
            add_unpaired_surrogate();
        } else {
            append_utf8(m_name.text, unit);
        }
    }

    // Qt's parser reads the byte of an unknown escape as a char: one from 0x80 is
    // negative and becomes U+D7BF followed by an unpaired low surrogate.
    void add_unknown_escape(unsigned char byte) {
        if (byte < 0x80) {
            add_unit(byte);
            return;
        }
        add_unit(0xD7BF);
        add_unit(static_cast<char16_t>(0xDF00 + byte));
    }

    member_name finish(std::size_t end) {
        end_pending_surrogate();
        m_name.end = end;
        return std::move(m_name);
    }

private:
    void end_pending_surrogate() {
        if (m_high_surrogate != 0) {
            m_high_surrogate = 0;
            add_unpaired_surrogate();
        }
    }

    void add_unpaired_surrogate() {
        m_name.has_unpaired_surrogate = true;
        append_utf8(m_name.text, 0xFFFD);
    }

    member_name m_name;
    char16_t m_high_surrogate = 0;
};

// Reads the member name whose opening quote is just before `position`; its end is
// not_closed where the reading stops before a closing quote.
member_name read_member_name(std::string_view text, std::size_t position, name_reading reading) {
    bool const is_qt = reading == name_reading::as_qt_reads_it;
    name_builder name;
    std::size_t plain_start = position;
    // Takes the plain bytes before `end`; false where the reading stops at them.
    auto const take_plain = [&](std::size_t end) {
        std::string_view const plain = text.substr(plain_start, end - plain_start);
        name.add_plain(plain);
        return !is_qt || is_utf8(plain);
    };
    while (position < text.size()) {
        char const character = text[position];
        if (character == '"') {
            return take_plain(position) ? name.finish(position + 1) : member_name{};
        }
        if (!is_qt && static_cast<unsigned char>(character) < 0x20) {
            break;
        }
        if (character != '\\') {
            ++position;
            continue;
        }
        if (!take_plain(position) || position + 1 == text.size()) {
            break;
        }
        char const escaped = text[position + 1];
        escape const decoded = read_escape(text, position + 1);
        if (decoded.length != 0) {
            name.add_unit(decoded.unit);
        } else if (is_qt && escaped != 'u') {
            name.add_unknown_escape(static_cast<unsigned char>(escaped));
        } else {
            break;
        }
        position += 1 + std::max<std::size_t>(decoded.length, 1);
        plain_start = position;
    }
    return {};
}

// Passes over the string whose opening quote is just before `position`: the
// position after its closing quote, or not_closed.
std::size_t skip_string(std::string_view text, std::size_t position) {
    while (position < text.size()) {
        char const character = text[position];
        if (character == '"') {
            return position + 1;
        }
        position += character == '\\' ? 2 : 1;
    }
    return not_closed;
}

// Sorts the names from `first` on (one object's) by `key` and gives the first of two
// whose keys are the same, or the names' end.
template <typename Key>
std::vector<member_name>::iterator find_same_key(std::vector<member_name>& names, std::size_t first,
                                                 Key key) {
    auto const begin = names.begin() + static_cast<std::ptrdiff_t>(first);
    std::sort(begin, names.end(),
              [&key](member_name const& a, member_name const& b) { return key(a) < key(b); });
    return std::adjacent_find(
        begin, names.end(),
        [&key](member_name const& a, member_name const& b) { return key(a) == key(b); });
}

// One of the names from `first` on (one object's) that stands twice: two whose
// characters are the same, which the parser takes for one and loses a value over, or
// two the parser's document holds as one text, which it then shows and writes twice.
// The latter is told as written, with its byte-order mark.
std::optional<std::string> repeated_name(std::vector<member_name>& names, std::size_t first) {
    auto const by_characters = find_same_key(
        names, first, [](member_name const& name) -> std::string_view { return name.text; });
    if (by_characters != names.end()) {
        return by_characters->text;
    }
    auto const begin = names.begin() + static_cast<std::ptrdiff_t>(first);
    if (std::none_of(begin, names.end(), std::mem_fn(&member_name::is_mark_dropped))) {
        return std::nullopt;
    }
    auto const by_held =
        find_same_key(names, first, [](member_name const& name) { return name.held(); });
    if (by_held == names.end()) {
        return std::nullopt;
    }
    return (by_held->is_mark_dropped() ? by_held : by_held + 1)->text;
}

// Adds the names from `first` on (one object's) as the parser's document holds them.
void add_held_names(std::vector<member_name> const& names, std::size_t first, held_names& held) {
    std::vector<std::string>& object = held.emplace_back();
    for (std::size_t index = first; index < names.size(); ++index) {
        object.emplace_back(names[index].held());
    }
}

struct open_value {
    bool is_object;
    bool expects_name;
    std::size_t first_name;  // where this object's names start in the shared list
};

}  // namespace

shape_fault find_shape_fault(std::string_view text, int max_nesting, held_names* held) {
    using kind = shape_fault::kind;
    std::vector<open_value> open;
    // The names of every open object, the innermost object's last.
    std::vector<member_name> names;
    shape_fault fault;
    auto const stop = [&fault](kind what, std::size_t offset, std::string name = {}) {
        fault.what = what;
        fault.offset = offset;
        fault.name = std::move(name);
        return fault;
    };
    auto const close = [&] {
        if (open.back().is_object) {
            if (std::optional<std::string> name = repeated_name(names, open.back().first_name)) {
                stop(kind::repeated_name, 0, std::move(*name));
                return false;
            }
            if (held != nullptr) {
                add_held_names(names, open.back().first_name, *held);
            }
        }
        names.resize(open.back().first_name);
        open.pop_back();
        return true;
    };
    for (std::size_t position = 0; position < text.size();) {
        char const character = text[position];
        if (character == '"') {
            if (open.empty() || !open.back().expects_name) {
                std::size_t const end = skip_string(text, position + 1);
                if (end == not_closed) {
                    return stop(kind::syntax, position);
                }
                position = end;
                continue;
            }
            member_name name = read_member_name(text, position + 1, name_reading::ours);
            if (name.end == not_closed) {
                return stop(kind::syntax, position);
            }
            if (name.has_unpaired_surrogate) {
                return stop(kind::unpaired_surrogate, position, std::move(name.text));
            }
            position = name.end;
            names.push_back(std::move(name));
            open.back().expects_name = false;
            continue;
        }
        if (character == '{' || character == '[') {
            if (open.size() >= static_cast<std::size_t>(max_nesting)) {
                return stop(kind::too_deep, position);
            }
            bool const is_object = character == '{';
            open.push_back({is_object, is_object, names.size()});
        } else if (character == '}' || character == ']') {
            if (open.empty()) {
                // The parser tells why a text closes more than it opened.
                return stop(kind::syntax, position);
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
std::string free_name(std::size_t length, std::set<std::string> const& taken) {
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
        if (taken.count(name) == 0) {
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
        std::set<std::string> names;
    };
    std::vector<open_container> open;
    renamed_text renamed{std::string(text), {}};
    for (std::size_t position = 0; position < text.size();) {
        char const character = text[position];
        if (character == '"') {
            std::size_t const start = position + 1;
            if (open.empty() || !open.back().expects_name) {
                position = skip_string(text, start);
                if (position == not_closed) {
                    return renamed;
                }
                continue;
            }
            member_name name = read_member_name(text, start, name_reading::as_qt_reads_it);
            if (name.end == not_closed) {
                return renamed;
            }
            position = name.end;
            open.back().expects_name = false;
            std::set<std::string>& names = open.back().names;
            std::size_t const length = position - 1 - start;
            // The parser compares names that hold a raw NUL only up to it, and one
            // with an unpaired surrogate as no comparison of characters does.
            if (names.count(name.text) != 0 || name.has_unpaired_surrogate ||
                text.substr(start, length).find('\0') != text.npos) {
                name.text = free_name(length, names);
                std::size_t const at = start + renamed.text.size() - text.size();
                renamed.text.replace(at, length, name.text);
                if (name.text.size() > length) {
                    renamed.insertions.emplace_back(at + length, name.text.size() - length);
                }
            }
            names.insert(std::move(name.text));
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

std::optional<std::vector<std::vector<std::string>>> json_member_names(std::string_view text,
                                                                       int max_nesting) {
    std::vector<std::vector<std::string>> held;
    json_form::shape_fault const fault = json_form::find_shape_fault(text, max_nesting, &held);
    if (fault.what != json_form::shape_fault::kind::none) {
        return std::nullopt;
    }
    return held;
}

// A text of a shape we refuse is read by Qt's parser only for its syntax error, and
// with the names it would take for one made unique: the parser loses memory over a
// repeated name. It stops at its own nesting limit.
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
            return fmt::format("member {} named twice", globals::quoted_text(fault.name));
        case json_form::shape_fault::kind::unpaired_surrogate:
            return fmt::format("member {} holds an unpaired surrogate",
                               globals::quoted_text(fault.name));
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
