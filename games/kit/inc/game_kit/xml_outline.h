#pragma once

#include <optional>
#include <vector>

#include <QByteArray>
#include <QLatin1String>
#include <QString>

// A single pass over an XML text that checks it and outlines its top two levels, without
// building a tree: what a game's file store needs to judge a file and to add to it by
// copying the bytes it leaves alone.
//
// The pass checks what a document without a document type can break: one document
// element, matching end tags, attribute syntax and repeats, references, comments, CDATA
// sections, processing instructions, characters outside XML's range and the nesting depth.
// It does not check the UTF-8 sequences. What it leaves to a full XML reader it reports
// as unsupported: a document type, whose declarations may change what the text holds; an
// XML declaration it does not read as version 1.0 in UTF-8; a name with a character above
// ASCII (an outline gives such a text as well-formed with `has_wide_name` set, so that
// a reader that judged the names may still outline it); a text whose bytes are not
// ASCII-compatible (NUL bytes) or that begins with a byte-order mark other than UTF-8's.
namespace games::kit {

enum class xml_verdict { well_formed, too_deep, malformed, unsupported };

// Offsets into the text, [begin, end).
struct xml_range {
    int begin = 0;
    int end = 0;
};

// One element of the text. Its content lies between the end of its start tag and the
// beginning of its end tag; both are its end when it is written empty ("<name/>").
struct xml_element {
    xml_range whole;
    xml_range name;
    int start_tag_end = 0;
    int end_tag_begin = 0;
    bool is_empty = false;
};

struct xml_outline {
    xml_verdict verdict = xml_verdict::malformed;
    // The rest is set only where the verdict is well_formed. A name with a character
    // above ASCII leaves the verdict well-formed as far as the pass can tell, and
    // check_xml calls that text unsupported.
    bool has_wide_name = false;
    xml_element document_element;
    std::vector<xml_element> children;
};

// The outline of a UTF-8 text; elements nest at most `max_depth` deep, the document
// element at depth 1.
xml_outline outline_xml(QByteArray const& xml, int max_depth);

// The verdict alone, for a UTF-8 text or for a text already decoded.
xml_verdict check_xml(QByteArray const& xml, int max_depth);
xml_verdict check_xml(QString const& xml, int max_depth);

// The value of the element's attribute as Qt's DOM reads it: references replaced, blanks
// and line ends kept as written. Nothing where the start tag has no such attribute. The
// element comes from an outline of the same text.
std::optional<QString> xml_attribute(QByteArray const& xml, xml_element const& element,
                                     QLatin1String name);

// The text as an attribute value between double quotes, escaped the way Qt's DOM writes
// it, UTF-8.
QByteArray xml_attribute_text(QString const& text);

}  // namespace games::kit
