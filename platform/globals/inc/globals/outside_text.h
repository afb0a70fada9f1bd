#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

// Outside text (a script line, a name read from JSON, a file name) as a message or a
// log line shows it. Written raw, such text could break one line into two and forge
// the second, drive the terminal with escape sequences, or cut the message short at
// a NUL byte.
namespace globals {

// A well-formed UTF-8 character: its code point and how many bytes it takes.
struct utf8_character {
    char32_t code;
    std::size_t length;
};

// The well-formed UTF-8 character the text starts with (no overlong form, no
// surrogate, nothing past U+10FFFF); nullopt where its first bytes form none.
std::optional<utf8_character> first_utf8_character(std::string_view text);

// How many bytes of an outside text a message quotes.
inline constexpr std::size_t quoted_text_limit = 64;

// The text with every byte that is no part of well-formed UTF-8, every backslash and
// every character that could drive a terminal, break the line, show nothing or turn
// the line's direction written as an escape. Those characters are, by Unicode
// property: the controls (general category Cc: C0, DEL, C1), the line and paragraph
// separators (Zl, Zp), the format characters (Cf: zero-width ones, direction marks
// and controls, the byte-order mark, tags), every other Default_Ignorable_Code_Point
// (variation selectors, fillers) and every code point Qt's Unicode data (version 13
// in Qt 5.15) does not assign, since a later version may make it one of them.
// Escapes: "\n", "\r", "\t", "\\"; "\xHH" for another ASCII control or a byte that is
// no UTF-8; "\u" and four hex digits up to U+FFFF ("\u0085", "\u2028", "\ufeff"),
// "\U" and eight past it ("\U000e0001"). The result is valid UTF-8 and holds none of
// those characters.
std::string escaped_text(std::string_view text);

// At most `limit` bytes of the text, cut between two characters (a byte that is no
// UTF-8 counts as one), escaped as escaped_text does.
std::string escaped_text(std::string_view text, std::size_t limit);

// As escaped_text, but a backslash stays as it is: for text whose backslashes are
// escapes already, such as JSON as Qt writes it or a message whose parts were escaped
// where they were made. The result is as safe to show; only a backslash of its own
// no longer tells apart from one an escape begins with.
std::string printable_text(std::string_view text,
                           std::size_t limit = std::numeric_limits<std::size_t>::max());

// The text escaped in double quotes; a text longer than `limit` bytes is cut as above,
// marked by "..." and followed by its length: "abc..." (1000 bytes).
std::string quoted_text(std::string_view text, std::size_t limit = quoted_text_limit);

}  // namespace globals
