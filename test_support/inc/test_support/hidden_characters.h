#pragma once

#include <unicode/uchar.h>

// What must never stand raw in a message or a log line, as ICU's Unicode data tells
// it: tests and fuzz targets judge the escaper's output by it, apart from the Qt data
// the escaper itself uses.
namespace test_support {

// A control (general category Cc), a line or paragraph separator (Zl, Zp), a format
// character (Cf) or another default ignorable code point.
inline bool is_hidden_or_control(char32_t character) {
    auto const code = static_cast<UChar32>(character);
    switch (u_charType(code)) {
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR:
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR:
            return true;
        default:
            return u_hasBinaryProperty(code, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) != 0;
    }
}

}  // namespace test_support
