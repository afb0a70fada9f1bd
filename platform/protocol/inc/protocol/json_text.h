#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QJsonDocument;

namespace protocol::utilities {

// Whether JSON text from outside may be handed to Qt's parser: objects and arrays
// nest at most `max_nesting` deep, no object, at any depth, names a member twice
// (Qt 5.15's parser loses the value a repeated name replaces, and shows and writes
// twice two names it holds as one, such as "a" and a byte-order mark before "a"),
// and no name holds an escaped surrogate without its other half (which that parser
// takes for U+FFFD beside some names and not beside others). Whether the text is
// JSON at all is left to the parser. Every reader of outside JSON asks this first.
bool is_parsable_json_text(std::string_view text, int max_nesting = 64);

// The member names of each object of a text, as is_parsable_json_text reads them and
// Qt's parser will hold them (UTF-8, escapes decoded, a leading byte-order mark of a
// name without escapes dropped); nullopt when it refuses the text. One list per
// object, in no set order. No object of a text it lets through names a member twice,
// so Qt's parser keeps each of them, under these names.
std::optional<std::vector<std::vector<std::string>>> json_member_names(std::string_view text,
                                                                       int max_nesting = 64);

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
