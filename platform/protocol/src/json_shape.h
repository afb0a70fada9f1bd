#pragma once

#include <cstddef>
#include <string_view>

#include <QString>

namespace protocol::json_form {

// True when objects and arrays nest at most `max_nesting` deep and no object, at
// any depth, names a member twice (names compared as the parser compares them,
// escapes decoded). Runs before the parser, in time and memory in proportion to
// the text: Qt 5.15's parser loses the value that a repeated name replaces, and
// our writer never repeats one. Whether the text is JSON is left to the parser;
// a string that is not closed, or a name with an unknown escape, is refused here.
bool has_acceptable_shape(std::string_view text, int max_nesting);

// The first thing has_acceptable_shape refuses, with where it stands.
struct shape_fault {
    enum class kind { none, too_deep, repeated_name, syntax };
    kind what = kind::none;
    std::size_t offset = 0;  // the bracket too deep, or where the text is no JSON
    QString name;            // the name repeated
};
shape_fault find_shape_fault(std::string_view text, int max_nesting);

}  // namespace protocol::json_form
