#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QString>

namespace protocol::json_form {

// True when objects and arrays nest at most `max_nesting` deep and no object, at
// any depth, names a member twice (names compared as the parser compares them,
// escapes decoded). Runs before the parser, in time and memory in proportion to
// the text: Qt 5.15's parser loses the value that a repeated name replaces, and
// our writer never repeats one. Whether the text is JSON is left to the parser;
// a string that is not closed, or a name with an unknown escape or a raw control
// character (which JSON does not allow there), is refused here.
bool has_acceptable_shape(std::string_view text, int max_nesting);

// The first thing has_acceptable_shape refuses, with where it stands.
struct shape_fault {
    enum class kind { none, too_deep, repeated_name, syntax };
    kind what = kind::none;
    std::size_t offset = 0;  // the bracket too deep, or where the text is no JSON
    QString name;            // the name repeated
};
shape_fault find_shape_fault(std::string_view text, int max_nesting);

// A copy of a text with some names made longer, and where: each insertion is the
// place in the copy after which characters were added, and how many.
struct renamed_text {
    std::string text;
    std::vector<std::pair<std::size_t, std::size_t>> insertions;

    // The offset in the text of an offset in the copy.
    std::size_t offset_in_text(std::size_t offset) const;
};

// A copy of the text in which every name that an object gives again, or that holds a
// raw NUL, is replaced by plain characters that the object does not give, so that Qt's
// parser may read it for its syntax errors without meeting a repeated name (it loses
// memory over one).
// A replacement keeps the name's length where it can (an empty name cannot keep
// it). Past a string that is not closed, or a closing bracket with nothing open,
// the text is left as it is: the parser stops there.
renamed_text with_names_made_unique(std::string_view text);

}  // namespace protocol::json_form
