#include <globals/outside_text.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>

#include <fmt/format.h>
#include <QChar>

namespace globals {
namespace {

bool is_continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 character at the text's start, or 0 when its
// first byte starts none (RFC 3629: no overlong forms, no surrogates, nothing past
// U+10FFFF).
std::size_t character_length(std::string_view text) {
    auto const byte = [&](std::size_t index) { return static_cast<unsigned char>(text[index]); };
    unsigned char const first = byte(0);
    if (first < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    unsigned char lowest = 0x80;
    unsigned char highest = 0xBF;
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        lowest = first == 0xE0 ? 0xA0 : 0x80;
        highest = first == 0xED ? 0x9F : 0xBF;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        lowest = first == 0xF0 ? 0x90 : 0x80;
        highest = first == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < lowest || byte(1) > highest) {
        return 0;
    }
    for (std::size_t index = 2; index < length; ++index) {
        if (!is_continuation(byte(index))) {
            return 0;
        }
    }
    return length;
}

// The code point of a well-formed character of `length` bytes.
char32_t code_point(std::string_view character, std::size_t length) {
    static constexpr unsigned char first_bits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t code = static_cast<unsigned char>(character[0]) & first_bits[length];
    for (std::size_t index = 1; index < length; ++index) {
        code = code << 6 | (static_cast<unsigned char>(character[index]) & 0x3Fu);
    }
    return code;
}

// Unicode's Default_Ignorable_Code_Point property (DerivedCoreProperties.txt, Unicode
// 15.0), which Qt 5 does not give: what a renderer shows as nothing when it does not
// support it. Sorted, first and last code point of each range.
constexpr std::pair<char32_t, char32_t> default_ignorable_ranges[] = {
    {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x061C, 0x061C}, {0x115F, 0x1160}, {0x17B4, 0x17B5},
    {0x180B, 0x180F},   {0x200B, 0x200F},   {0x202A, 0x202E}, {0x2060, 0x206F}, {0x3164, 0x3164},
    {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFF8}, {0x1BCA0, 0x1BCA3},
    {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
};

bool is_default_ignorable(char32_t code) {
    auto const after =
        std::upper_bound(std::begin(default_ignorable_ranges), std::end(default_ignorable_ranges),
                         code, [](char32_t value, std::pair<char32_t, char32_t> const& range) {
                             return value < range.first;
                         });
    return after != std::begin(default_ignorable_ranges) && code <= std::prev(after)->second;
}

// A character that drives a terminal, breaks the line, shows nothing or turns the
// direction of what follows it: the controls (general category Cc), the line and
// paragraph separators (Zl, Zp), the format characters (Cf: direction marks and
// controls, zero-width ones, the byte-order mark, tags) and the other default
// ignorable ones (variation selectors, fillers). Shown raw, it forges a line, hides
// text or reorders how the line reads. A code point Qt's Unicode data does not assign
// may be any of these in a later Unicode version, so it is escaped too.
bool is_hidden_or_control(char32_t code) {
    switch (QChar::category(static_cast<uint>(code))) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_NotAssigned:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return true;
        default:
            return is_default_ignorable(code);
    }
}

void append_escaped_byte(std::string& out, unsigned char byte) {
    switch (byte) {
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\t':
            out += "\\t";
            return;
        case '\\':
            out += "\\\\";
            return;
        default:
            out += fmt::format("\\x{:02x}", byte);
    }
}

// As C writes a character: four hex digits within the Basic Multilingual Plane
// ("\u00ad"), eight past it ("\U000e0001").
void append_escaped_code_point(std::string& out, char32_t code) {
    if (code <= 0xFFFF) {
        out += fmt::format("\\u{:04x}", static_cast<std::uint32_t>(code));
    } else {
        out += fmt::format("\\U{:08x}", static_cast<std::uint32_t>(code));
    }
}

enum class backslashes { escaped, kept };

// Escapes the whole characters of the text's first `limit` bytes; gives how many bytes
// it took.
std::size_t append_escaped(std::string& out, std::string_view text, std::size_t limit,
                           backslashes backslash = backslashes::escaped) {
    std::size_t position = 0;
    while (position < text.size()) {
        std::string_view const rest = text.substr(position);
        std::size_t const length = character_length(rest);
        std::size_t const taken = length == 0 ? 1 : length;
        if (position + taken > limit) {
            break;
        }
        auto const first = static_cast<unsigned char>(rest[0]);
        bool const is_escaped_backslash = first == '\\' && backslash == backslashes::escaped;
        if (length == 0 || (length == 1 && (first < 0x20 || first == 0x7F || is_escaped_backslash))) {
            append_escaped_byte(out, first);
        } else if (length == 1) {
            out += rest[0];
        } else if (char32_t const code = code_point(rest, length); is_hidden_or_control(code)) {
            append_escaped_code_point(out, code);
        } else {
            out.append(rest.substr(0, length));
        }
        position += taken;
    }
    return position;
}

}  // namespace

std::optional<utf8_character> first_utf8_character(std::string_view text) {
    std::size_t const length = text.empty() ? 0 : character_length(text);
    if (length == 0) {
        return std::nullopt;
    }
    return utf8_character{code_point(text, length), length};
}

std::string escaped_text(std::string_view text) {
    return escaped_text(text, text.size());
}

std::string escaped_text(std::string_view text, std::size_t limit) {
    std::string out;
    out.reserve(std::min(text.size(), limit));
    append_escaped(out, text, limit);
    return out;
}

std::string printable_text(std::string_view text, std::size_t limit) {
    std::string out;
    out.reserve(std::min(text.size(), limit));
    append_escaped(out, text, limit, backslashes::kept);
    return out;
}

std::string quoted_text(std::string_view text, std::size_t limit) {
    std::string out = "\"";
    std::size_t const taken = append_escaped(out, text, limit);
    if (taken == text.size()) {
        return out + "\"";
    }
    return out + fmt::format("...\" ({} bytes)", text.size());
}

}  // namespace globals
