#pragma once

#include <string_view>

namespace protocol::json_form {

// True when objects and arrays nest at most `max_nesting` deep and no object, at
// any depth, names a member twice (names compared as the parser compares them,
// escapes decoded). Runs before the parser, in time and memory in proportion to
// the text: Qt 5.15's parser loses the value that a repeated name replaces, and
// our writer never repeats one. Whether the text is JSON is left to the parser;
// a string that is not closed, or a name with an unknown escape, is refused here.
bool has_acceptable_shape(std::string_view text, int max_nesting);

}  // namespace protocol::json_form
