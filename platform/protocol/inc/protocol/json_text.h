#pragma once

#include <string>
#include <string_view>

class QJsonDocument;

namespace protocol::utilities {

// Whether JSON text from outside may be handed to Qt's parser: objects and arrays
// nest at most `max_nesting` deep and no object, at any depth, names a member twice
// (Qt 5.15's parser loses the value a repeated name replaces). Whether the text is
// JSON at all is left to the parser. Every reader of outside JSON asks this first.
bool is_parsable_json_text(std::string_view text, int max_nesting = 64);

// Why outside JSON text cannot be parsed or may not be, for a message; "" when it
// can and may. A syntax error as Qt's parser finds it ("<error> at offset <n>")
// comes first; then nesting past `max_nesting` ("nested deeper than 64 at offset
// <n>") and a member named twice ("member "<name>" named twice", the name shown as
// globals::quoted_text shows it).
std::string json_text_fault(std::string_view text, int max_nesting = 64);

// Outside JSON text parsed when it may be: its document; else a null document, and
// `fault` says why (json_text_fault).
QJsonDocument read_json_text(std::string_view text, std::string& fault, int max_nesting = 64);

}  // namespace protocol::utilities
