#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace protocol::json_form {

// True when objects and arrays nest at most `max_nesting` deep, no name holds an
// escaped surrogate without its other half, and no object, at any depth, names a
// member twice: neither two names of the same characters (escapes decoded) nor two
// that Qt's document holds as one text (a name without escapes loses a leading
// byte-order mark there). Runs before the parser, in time and memory in proportion to
// the text: Qt 5.15's parser loses the value that a repeated name replaces, shows
// and writes twice two names it holds as one, and our writer never repeats one. Beside
// a name without escapes the parser reads an unpaired surrogate as U+FFFD, beside
// one with escapes as itself: no comparison of characters agrees with it there, and
// no name of ours holds one. Whether the text is JSON is left to the parser; a
// string that is not closed, or a name with an unknown escape or a raw control
// character (which JSON does not allow there), is refused here.
bool has_acceptable_shape(std::string_view text, int max_nesting);

// The first thing has_acceptable_shape refuses, with where it stands.
struct shape_fault {
    enum class kind { none, too_deep, repeated_name, unpaired_surrogate, syntax };
    kind what = kind::none;
    std::size_t offset = 0;  // the bracket too deep, or where the text is no JSON
    // The name repeated, or holding the surrogate: UTF-8 as the text gives it, with
    // escapes decoded and an unpaired surrogate written as U+FFFD.
    std::string name;
};

// The names of each object, as Qt's document holds them (UTF-8), an object's names
// in no set order and the objects in the order they close.
using held_names = std::vector<std::vector<std::string>>;

// With `held`, adds the names of each object read before the fault, or of every
// object when there is none.
shape_fault find_shape_fault(std::string_view text, int max_nesting, held_names* held = nullptr);

// A copy of a text with some names made longer, and where: each insertion is the
// place in the copy after which characters were added, and how many.
struct renamed_text {
    std::string text;
    std::vector<std::pair<std::size_t, std::size_t>> insertions;

    // The offset in the text of an offset in the copy.
    std::size_t offset_in_text(std::size_t offset) const;
};

// A copy of the text that Qt's parser may read for its syntax errors without meeting
// two names it takes for one (it loses memory over them): every name that an object
// gives again, or that holds a raw NUL or an unpaired surrogate, is replaced by plain
// characters that the object does not give. Names are read as the parser reads them.
// A replacement keeps the name's length where it can (an empty name cannot keep
// it). From where the parser stops, at a string that is not closed, a name that is
// no UTF-8 or a closing bracket with nothing open, the text is left as it is.
renamed_text with_names_made_unique(std::string_view text);

}  // namespace protocol::json_form
