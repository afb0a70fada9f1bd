#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

class QJsonDocument;

namespace protocol::utilities {

// Whether JSON text from outside may be handed to Qt's parser: objects and arrays
// nest at most `max_nesting` deep, no object, at any depth, names a member twice
// (Qt 5.15's parser loses the value a repeated name replaces), and no name holds an
// escaped surrogate without its other half (which that parser takes for U+FFFD
// beside some names and not beside others). Whether the text is JSON at all is left
// to the parser. Every reader of outside JSON asks this first.
bool is_parsable_json_text(std::string_view text, int max_nesting = 64);

// How many members the objects of a text name, in all, as is_parsable_json_text
// reads them; nullopt when it refuses the text. No object of a text it lets through
// names a member twice, so Qt's parser keeps each of them.
std::optional<std::size_t> json_member_count(std::string_view text, int max_nesting = 64);

// Why outside JSON text cannot be parsed or may not be, for a message; "" when it
// can and may. A syntax error as Qt's parser finds it ("<error> at offset <n>")
// comes first; then nesting past `max_nesting` ("nested deeper than 64 at offset
// <n>"), a member named twice ("member "<name>" named twice") and a name with an
// unpaired surrogate ("member "<name>" holds an unpaired surrogate"), whichever the
// text meets first. A name is shown as globals::quoted_text shows it, with escapes
// decoded and an unpaired surrogate as U+FFFD.
std::string json_text_fault(std::string_view text, int max_nesting = 64);

// Outside JSON text parsed when it may be: its document; else a null document, and
// `fault` says why (json_text_fault).
QJsonDocument read_json_text(std::string_view text, std::string& fault, int max_nesting = 64);

}  // namespace protocol::utilities
