#pragma once

// The character classes of XML that the single pass and the attribute reader share,
// for ASCII; every unit above it counts as a name character.
namespace games::kit::detail {

inline bool is_blank(unsigned c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

inline bool is_name_start(unsigned c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}

inline bool is_name_char(unsigned c) {
    return is_name_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

inline bool is_xml_char(unsigned long code) {
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
           (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

}  // namespace games::kit::detail
