#include <globals/outside_text.h>

#include <algorithm>

#include <fmt/format.h>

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

// The code point of a well-formed three-byte character.
unsigned three_byte_code_point(std::string_view character) {
    return (static_cast<unsigned char>(character[0]) & 0x0Fu) << 12 |
           (static_cast<unsigned char>(character[1]) & 0x3Fu) << 6 |
           (static_cast<unsigned char>(character[2]) & 0x3Fu);
}

// A character no one sees, or one that turns the direction of what follows it: the
// zero-width ones, the marks and controls of direction, the byte-order mark. Shown
// raw, it hides text or reorders how the line reads.
bool is_invisible_format(unsigned code) {
    return (code >= 0x200B && code <= 0x200F) || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2060 && code <= 0x2064) || (code >= 0x2066 && code <= 0x2069) ||
           code == 0xFEFF;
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
        } else if (length == 2 && first == 0xC2 && static_cast<unsigned char>(rest[1]) < 0xA0) {
            // U+0080 to U+009F: the C1 controls, which some terminals obey as escapes.
            out += fmt::format("\\u{:04x}", static_cast<unsigned char>(rest[1]));
        } else if (length == 3 && is_invisible_format(three_byte_code_point(rest))) {
            out += fmt::format("\\u{:04x}", three_byte_code_point(rest));
        } else {
            out.append(rest.substr(0, length));
        }
        position += taken;
    }
    return position;
}

}  // namespace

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
