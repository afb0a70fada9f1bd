/*
 * Checks XML in one forward pass and, on request, records where the document element and its
 * direct children lie. Bytes and UTF-16 share the scanner template: run() takes the byte order
 * mark and the declaration, then calls misc(), elements() and misc() again, which all move the
 * shared m_pos. On failure the helpers return false, and fail() leaves the reason in m_verdict,
 * which starts as malformed. Input the scanner doesn't handle, such as a DOCTYPE, is reported as
 * unsupported. A scanner serves one run, since run() resets neither position nor verdict.
 */
#include <game_kit/xml_outline.h>

#include <cstring>

#include "xml_characters.h"

namespace games::kit {

namespace {

using detail::is_blank;
using detail::is_name_char;
using detail::is_name_start;
using detail::is_xml_char;

// The byte values that end a run of plain characters: in text, markup, references, ']'
// (for "]]>"), control characters and UTF-8's lead of U+FFFE and U+FFFF; in attribute
// values, the quotes in place of ']'.
struct stop_table {
    bool stops[256] = {};
};

// A stop only ends the fast loop and the caller then decides, so marking a byte that may be
// allowed costs time, not correctness.
constexpr stop_table stops_of(char const* marks) {
    stop_table table;
    for (int c = 0; c < 0x20; ++c) {
        table.stops[c] = c != '\t' && c != '\n' && c != '\r';
    }
    // 0xEF also leads many allowed characters, so a hit is settled by is_forbidden().
    table.stops[0xEF] = true;
    for (; *marks != '\0'; ++marks) {
        table.stops[static_cast<unsigned char>(*marks)] = true;
    }
    return table;
}

constexpr stop_table text_stops = stops_of("<&]");
constexpr stop_table value_stops = stops_of("<&\"'");

// Walks one text. `Unit` is the text's code unit: a UTF-8 byte or a UTF-16 unit. Never
// recurses: the depth is bounded by a counter and a stack of open names.
template <typename Unit>
class scanner {
public:
    // The scanner keeps pointers to the text and the outline, so both must outlive it; a null
    // outline means only the verdict is wanted.
    scanner(Unit const* text, int size, int max_depth, xml_outline* outline)
        : m_text(text), m_size(size), m_max_depth(max_depth), m_outline(outline) {}

    xml_verdict run() {
        if constexpr (sizeof(Unit) == 1) {
            // With NUL bytes ruled out here, a 0 from at() in byte text can only mean the end.
            if (m_size > 0 && std::memchr(m_text, 0, static_cast<std::size_t>(m_size))) {
                return xml_verdict::unsupported;
            }
            if (looking_at("\xEF\xBB\xBF")) {
                // Positions still count from the first byte, mark included.
                m_pos = 3;
            } else if (m_size >= 2 &&
                       ((at(0) == 0xFE && at(1) == 0xFF) || (at(0) == 0xFF && at(1) == 0xFE))) {
                return xml_verdict::unsupported;
            }
        } else if (m_size > 0 && at(0) == 0xFEFF) {
            return xml_verdict::unsupported;
        }
        // The unit after "<?xml" tells the declaration from a target such as "xml-stylesheet",
        // which misc() takes as a processing instruction.
        if (looking_at("<?xml") && m_pos + 5 < m_size &&
            (is_blank(at(m_pos + 5)) || at(m_pos + 5) == '?')) {
            if (!declaration()) {
                // A flaw in the declaration gives unsupported, not malformed, whatever m_verdict
                // holds.
                return xml_verdict::unsupported;
            }
        }
        // misc() also succeeds at the end of the text, so empty or comment-only input ends here as
        // malformed, the initial value of m_verdict.
        if (!misc() || m_pos >= m_size || !is_name_start(at(m_pos + 1))) {
            return m_verdict;
        }
        // The second misc() returns true at a '<', so a second top-level element shows up as m_pos
        // short of m_size.
        if (!elements() || !misc() || m_pos != m_size) {
            return m_verdict;
        }
        return xml_verdict::well_formed;
    }

    // Whether a name holds a character above ASCII: which of those a name may hold is
    // the full reader's to judge.
    bool has_wide_name() const { return m_has_wide_name; }

private:
    // Reads past the end give 0, which is no mark, blank or name character, so callers can look
    // ahead without their own bounds check.
    unsigned at(int pos) const { return pos < m_size ? static_cast<unsigned>(m_text[pos]) : 0U; }

    bool looking_at(char const* literal) const {
        int pos = m_pos;
        for (; *literal != '\0'; ++literal, ++pos) {
            if (pos >= m_size || at(pos) != static_cast<unsigned char>(*literal)) {
                return false;
            }
        }
        return true;
    }

    // Returns false so that callers can write "return fail()". A later call overwrites an earlier
    // verdict, so a caller passing on a special one, such as unsupported, has to return plain
    // false.
    bool fail(xml_verdict verdict = xml_verdict::malformed) {
        m_verdict = verdict;
        return false;
    }

    void skip_blanks() {
        while (m_pos < m_size && is_blank(at(m_pos))) {
            ++m_pos;
        }
    }

    // A code unit that no XML text may hold; a character in UTF-8 is judged by its
    // lead byte, where only U+FFFE and U+FFFF need a look further.
    bool is_forbidden(int pos) const {
        unsigned const c = at(pos);
        if (c < 0x20) {
            return c != '\t' && c != '\n' && c != '\r';
        }
        if constexpr (sizeof(Unit) == 1) {
            // U+FFFE is EF BF BE and U+FFFF is EF BF BF; another character led by 0xEF passes.
            return c == 0xEF && at(pos + 1) == 0xBF && (at(pos + 2) == 0xBE || at(pos + 2) == 0xBF);
        } else {
            return c >= 0xFFFE;
        }
    }

    // Past the plain units from `pos` on: the hot loop over the long attribute values
    // and texts.
    int skip_plain(int pos, stop_table const& table) const {
        Unit const* unit = m_text + pos;
        Unit const* const end = m_text + m_size;
        if constexpr (sizeof(Unit) == 1) {
            while (unit < end && !table.stops[*unit]) {
                ++unit;
            }
        } else {
            // Units of 256 and more lie outside the table, so they are tested directly; those from
            // 0xFFFE end the run.
            while (unit < end && (*unit < 256 ? !table.stops[*unit] : *unit < 0xFFFE)) {
                ++unit;
            }
        }
        return static_cast<int>(unit - m_text);
    }

    bool name(xml_range& range) {
        if (!is_name_start(at(m_pos))) {
            return fail();
        }
        range.begin = m_pos;
        while (m_pos < m_size && is_name_char(at(m_pos))) {
            m_has_wide_name = m_has_wide_name || at(m_pos) >= 0x80;
            ++m_pos;
        }
        range.end = m_pos;
        return true;
    }

    // Lengths are compared first, so memcmp stays inside both ranges; the sizeof factor turns
    // units into bytes for UTF-16.
    bool same_name(xml_range const& a, xml_range const& b) const {
        return a.end - a.begin == b.end - b.begin &&
               std::memcmp(m_text + a.begin, m_text + b.begin,
                           static_cast<std::size_t>(a.end - a.begin) * sizeof(Unit)) == 0;
    }

    // At '&': one of the five predefined entities or a character reference.
    bool reference() {
        ++m_pos;
        if (at(m_pos) == '#') {
            bool const is_hex = at(m_pos + 1) == 'x';
            m_pos += is_hex ? 2 : 1;
            unsigned long code = 0;
            int digits = 0;
            for (;; ++m_pos, ++digits) {
                unsigned const c = at(m_pos);
                unsigned value = 0;
                if (c >= '0' && c <= '9') {
                    value = c - '0';
                } else if (is_hex && c >= 'a' && c <= 'f') {
                    value = c - 'a' + 10;
                } else if (is_hex && c >= 'A' && c <= 'F') {
                    value = c - 'A' + 10;
                } else {
                    break;
                }
                code = code * (is_hex ? 16 : 10) + value;
                // Tested after each digit, so code is at most 0x10FFFF before the next
                // multiplication and a long run of digits can't overflow it.
                if (code > 0x10FFFF) {
                    return fail();
                }
            }
            // No digits covers "&#;" and "&#x;"; is_xml_char() refuses numbers such as 0 or a
            // surrogate's.
            if (digits == 0 || at(m_pos) != ';' || !is_xml_char(code)) {
                return fail();
            }
            ++m_pos;
            return true;
        }
        // The semicolon is part of each literal, so "&ltx" fails, and so does "&amp" at the end of
        // the text.
        for (char const* entity : {"amp;", "lt;", "gt;", "quot;", "apos;"}) {
            if (looking_at(entity)) {
                m_pos += static_cast<int>(std::strlen(entity));
                return true;
            }
        }
        return fail();
    }

    // Past the next `end`, every unit before it allowed.
    bool past(char const* end) {
        for (; m_pos < m_size; ++m_pos) {
            if (looking_at(end)) {
                m_pos += static_cast<int>(std::strlen(end));
                return true;
            }
            if (is_forbidden(m_pos)) {
                return fail();
            }
        }
        return fail();
    }

    // At "<!--": "--" may only end it.
    bool comment() {
        m_pos += 4;
        // past() stops at the first "--", so "a--b" fails on the 'b' and "--->" on its third '-'.
        if (!past("--") || at(m_pos) != '>') {
            return fail();
        }
        ++m_pos;
        return true;
    }

    // At "<?", past the declaration.
    bool processing_instruction() {
        m_pos += 2;
        xml_range target;
        if (!name(target)) {
            return false;
        }
        // Only a three-unit name can be a form of "xml". m_pos goes back to the name because
        // looking_at() reads from there, and is then restored.
        if (target.end - target.begin == 3) {
            int const start = m_pos;
            m_pos = target.begin;
            bool const is_xml = looking_at("xml");
            // Bit 0x20 tells the case of an ASCII letter: 'X' | 0x20 is 'x'.
            bool const is_any_case = (at(m_pos) | 0x20) == 'x' && (at(m_pos + 1) | 0x20) == 'm' &&
                                     (at(m_pos + 2) | 0x20) == 'l';
            m_pos = start;
            if (is_xml) {
                return fail();
            }
            if (is_any_case) {
                return fail(xml_verdict::unsupported);
            }
        }
        // Without a blank or an immediate end, the target runs into a unit that no name may hold,
        // as in "<?a+b?>".
        if (!looking_at("?>") && !is_blank(at(m_pos))) {
            return fail();
        }
        return past("?>");
    }

    // At "<![CDATA[".
    bool cdata() {
        m_pos += 9;
        return past("]]>");
    }

    // A pseudo-attribute of the XML declaration: blanks, name, '=', a quoted value; the
    // value's range. Without the blanks before it there is none: Qt's readers refuse
    // "version='1.0'encoding='UTF-8'".
    bool declared(char const* wanted, xml_range& value) {
        // m_pos isn't put back on failure: declaration() restores it where the pseudo-attribute is
        // optional.
        int const start = m_pos;
        skip_blanks();
        if (m_pos == start || !looking_at(wanted)) {
            return false;
        }
        m_pos += static_cast<int>(std::strlen(wanted));
        skip_blanks();
        if (at(m_pos) != '=') {
            return false;
        }
        ++m_pos;
        skip_blanks();
        unsigned const quote = at(m_pos);
        if (quote != '"' && quote != '\'') {
            return false;
        }
        value.begin = ++m_pos;
        while (m_pos < m_size && at(m_pos) != quote) {
            ++m_pos;
        }
        // An unclosed value leaves m_pos at m_size, and the increment takes it to m_size + 1, so
        // the last test fails.
        value.end = m_pos++;
        return m_pos <= m_size;
    }

    // Both ends have to match: for the wanted "1.0", the value "1.01" leaves pos short of
    // value.end, and "1." reaches value.end too early.
    bool value_is(xml_range const& value, char const* text, bool any_case) const {
        int pos = value.begin;
        for (; *text != '\0'; ++text, ++pos) {
            unsigned const c = at(pos);
            unsigned const wanted = static_cast<unsigned char>(*text);
            if (pos >= value.end || (any_case ? (c | 0x20) != (wanted | 0x20) : c != wanted)) {
                return false;
            }
        }
        return pos == value.end;
    }

    // "<?xml version="1.0"?>", perhaps naming UTF-8 and whether it stands alone.
    bool declaration() {
        m_pos += 5;
        xml_range value;
        if (!declared("version", value) || !value_is(value, "1.0", false)) {
            return false;
        }
        int const after_version = m_pos;
        if (!declared("encoding", value)) {
            // A broken encoding is treated like an absent one: m_pos goes back, and the leftover
            // text then fails the test for "?>". The same happens to an encoding placed after
            // standalone.
            m_pos = after_version;
        } else if (!value_is(value, "utf-8", true)) {
            return false;
        }
        int const after_encoding = m_pos;
        if (!declared("standalone", value)) {
            m_pos = after_encoding;
        } else if (!value_is(value, "yes", false) && !value_is(value, "no", false)) {
            return false;
        }
        skip_blanks();
        if (!looking_at("?>")) {
            return false;
        }
        m_pos += 2;
        return true;
    }

    // Blanks, comments and processing instructions outside the document element; stops
    // at the end or at the next '<' that begins anything else.
    bool misc() {
        for (;;) {
            skip_blanks();
            if (m_pos >= m_size) {
                return true;
            }
            if (looking_at("<!--")) {
                if (!comment()) {
                    return false;
                }
            } else if (looking_at("<?")) {
                if (!processing_instruction()) {
                    return false;
                }
            } else if (looking_at("<!DOCTYPE")) {
                return fail(xml_verdict::unsupported);
            } else if (at(m_pos) == '<') {
                return true;
            } else {
                return fail();
            }
        }
    }

    // At '<' of a start tag: the element's name, attributes and the tag's end.
    bool start_tag(xml_element& element) {
        // The end positions are set in here only for an empty element; for others closed() fills
        // them in once the end tag is read.
        element.whole.begin = m_pos++;
        if (!name(element.name)) {
            return false;
        }
        m_attribute_names.clear();
        for (;;) {
            int const before_blanks = m_pos;
            skip_blanks();
            if (at(m_pos) == '>') {
                element.start_tag_end = ++m_pos;
                return true;
            }
            if (at(m_pos) == '/' && at(m_pos + 1) == '>') {
                m_pos += 2;
                // With no end tag the three positions meet: "<a/>" at position 0 gives 4 for each.
                element.start_tag_end = element.end_tag_begin = element.whole.end = m_pos;
                element.is_empty = true;
                return true;
            }
            xml_range attribute;
            // Blanks are needed before each attribute, so in a="1"b="2" the 'b' fails.
            if (m_pos == before_blanks || !name(attribute)) {
                return fail();
            }
            // XML forbids two attributes of one name in a tag. Prefixes aren't resolved: names are
            // compared as written.
            for (xml_range const& earlier : m_attribute_names) {
                if (same_name(earlier, attribute)) {
                    return fail();
                }
            }
            m_attribute_names.push_back(attribute);
            skip_blanks();
            if (at(m_pos) != '=') {
                return fail();
            }
            ++m_pos;
            skip_blanks();
            if (!attribute_value()) {
                return false;
            }
        }
    }

    bool attribute_value() {
        unsigned const quote = at(m_pos);
        if (quote != '"' && quote != '\'') {
            return fail();
        }
        for (++m_pos;;) {
            m_pos = skip_plain(m_pos, value_stops);
            if (m_pos >= m_size) {
                return fail();
            }
            unsigned const c = at(m_pos);
            if (c == quote) {
                ++m_pos;
                return true;
            }
            if (c == '<') {
                return fail();
            }
            if (c == '&') {
                if (!reference()) {
                    return false;
                }
            } else if (is_forbidden(m_pos)) {
                return fail();
            } else {
                // The other kind of quote ends up here, as do allowed characters that merely share
                // a stop value.
                ++m_pos;
            }
        }
    }

    // Text between tags: references, no "]]>", no forbidden unit.
    bool text() {
        for (;;) {
            m_pos = skip_plain(m_pos, text_stops);
            if (m_pos >= m_size) {
                // The end of the text is no failure here; elements() refuses it, because an
                // element is still open.
                return true;
            }
            unsigned const c = at(m_pos);
            if (c == '<') {
                return true;
            }
            if (c == '&') {
                if (!reference()) {
                    return false;
                }
            } else if (c == ']' && at(m_pos + 1) == ']' && at(m_pos + 2) == '>') {
                return fail();
            } else if (is_forbidden(m_pos)) {
                return fail();
            } else {
                // A ']' that doesn't begin "]]>" is ordinary text, so only one unit is passed and
                // the next is tested afresh.
                ++m_pos;
            }
        }
    }

    // Elements below depth 2 are checked but not recorded. The copy is taken before the end tag is
    // known, except for an empty element, which is already complete.
    void opened(xml_element const& element, int depth) {
        if (m_outline == nullptr) {
            return;
        }
        if (depth == 1) {
            m_outline->document_element = element;
        } else if (depth == 2) {
            m_outline->children.push_back(element);
        }
    }

    // Expects m_pos past the end tag's '>', and the depth from before the name is popped. At depth
    // 2, children.back() is the closing element, because a sibling can't begin before it ends.
    void closed(int depth, int end_tag_begin) {
        if (m_outline == nullptr || depth > 2) {
            return;
        }
        xml_element& element =
            depth == 1 ? m_outline->document_element : m_outline->children.back();
        element.end_tag_begin = end_tag_begin;
        element.whole.end = m_pos;
    }

    // At '<' of the document element: the element and everything in it.
    bool elements() {
        m_open.clear();
        for (;;) {
            xml_element element;
            if (!start_tag(element)) {
                return false;
            }
            int const depth = static_cast<int>(m_open.size()) + 1;
            // The start tag is parsed first, so a broken tag beyond the limit is malformed, not
            // too_deep.
            if (depth > m_max_depth) {
                return fail(xml_verdict::too_deep);
            }
            opened(element, depth);
            if (element.is_empty) {
                // An empty document element ends the walk here, while a deeper one isn't pushed
                // and its parent's content goes on. Either way m_open is non-empty in the loop
                // below, where back() relies on it.
                if (depth == 1) {
                    return true;
                }
            } else {
                m_open.push_back(element.name);
            }
            // The content, until the next start tag or the end of the document element.
            for (;;) {
                if (!text()) {
                    return false;
                }
                if (m_pos >= m_size) {
                    return fail();
                }
                if (looking_at("</")) {
                    int const end_tag_begin = m_pos;
                    m_pos += 2;
                    xml_range closing;
                    if (!name(closing) || !same_name(closing, m_open.back())) {
                        return fail();
                    }
                    skip_blanks();
                    if (at(m_pos) != '>') {
                        return fail();
                    }
                    ++m_pos;
                    closed(static_cast<int>(m_open.size()), end_tag_begin);
                    m_open.pop_back();
                    if (m_open.empty()) {
                        return true;
                    }
                } else if (looking_at("<!--")) {
                    if (!comment()) {
                        return false;
                    }
                } else if (looking_at("<![CDATA[")) {
                    if (!cdata()) {
                        return false;
                    }
                } else if (looking_at("<?")) {
                    if (!processing_instruction()) {
                        return false;
                    }
                } else if (is_name_start(at(m_pos + 1))) {
                    // m_pos stays on the '<', where start_tag() expects it.
                    break;
                } else {
                    return fail();
                }
            }
        }
    }

    Unit const* m_text;
    int m_size;
    int m_max_depth;
    xml_outline* m_outline;
    int m_pos = 0;
    xml_verdict m_verdict = xml_verdict::malformed;
    bool m_has_wide_name = false;
    std::vector<xml_range> m_open;
    std::vector<xml_range> m_attribute_names;
};

using byte_scanner = scanner<unsigned char>;

// The bytes are read as unsigned, so that values from 0x80 on index the stop table and compare as
// positive numbers.
byte_scanner bytes_of(QByteArray const& xml, int max_depth, xml_outline* outline) {
    return byte_scanner(reinterpret_cast<unsigned char const*>(xml.constData()), xml.size(),
                        max_depth, outline);
}

// A bare verdict can't carry the doubt about wide names, so well_formed becomes unsupported;
// outline_xml() returns the flag beside the verdict instead.
template <typename Unit>
xml_verdict verdict_of(scanner<Unit> walk) {
    xml_verdict const verdict = walk.run();
    return verdict == xml_verdict::well_formed && walk.has_wide_name() ? xml_verdict::unsupported
                                                                       : verdict;
}

}  // namespace

xml_outline outline_xml(QByteArray const& xml, int max_depth) {
    xml_outline outline;
    byte_scanner walk = bytes_of(xml, max_depth, &outline);
    outline.verdict = walk.run();
    // A failed walk may already have recorded elements, some without an end, so they are dropped:
    // ranges remain only beside well_formed.
    if (outline.verdict == xml_verdict::well_formed) {
        outline.has_wide_name = walk.has_wide_name();
    } else {
        outline.document_element = xml_element();
        outline.children.clear();
    }
    return outline;
}

xml_verdict check_xml(QByteArray const& xml, int max_depth) {
    return verdict_of(bytes_of(xml, max_depth, nullptr));
}

// A QString holds UTF-16, so its size already counts the scanner's units.
xml_verdict check_xml(QString const& xml, int max_depth) {
    return verdict_of(scanner<char16_t>(reinterpret_cast<char16_t const*>(xml.utf16()), xml.size(),
                                        max_depth, nullptr));
}

}  // namespace games::kit
