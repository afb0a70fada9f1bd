#pragma once

#include <cstddef>
#include <optional>
#include <string>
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

// A copy of the text in which every name that an object gives again is replaced by
// plain characters of the same length that the object does not give, so that Qt's
// parser may read it for its syntax errors, at the same offsets, without meeting a
// repeated name. None when a repeated name is empty or all its replacements are
// taken. Past a string that is not closed, or a closing bracket with nothing open,
// the text is left as it is: the parser stops there.
std::optional<std::string> with_names_made_unique(std::string_view text);

}  // namespace protocol::json_form
