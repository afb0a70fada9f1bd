#pragma once

#include <string_view>

namespace protocol::utilities {

// Whether JSON text from outside may be handed to Qt's parser: objects and arrays
// nest at most `max_nesting` deep and no object, at any depth, names a member twice
// (Qt 5.15's parser loses the value a repeated name replaces). Whether the text is
// JSON at all is left to the parser. Every reader of outside JSON asks this first.
bool is_parsable_json_text(std::string_view text, int max_nesting = 64);

}  // namespace protocol::utilities
