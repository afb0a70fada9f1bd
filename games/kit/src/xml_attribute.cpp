/*
 * Reads one attribute out of a start tag that an outline has located, and escapes text for a
 * double-quoted attribute. The reader walks from the element's name to the end of the tag and
 * decodes just the wanted value. It doesn't check the markup again: it steps over '=', quotes and
 * semicolons on the assumption that the text is well formed and the ranges belong to this same
 * byte array.
 */
#include <game_kit/xml_outline.h>

#include <cstring>

#include "xml_characters.h"

namespace games::kit {

namespace {

using detail::is_blank;
using detail::is_name_char;

// Appends the UTF-8 form of a character.
void append_utf8(QByteArray& out, unsigned long code) {
    // Going through QString turns a character above U+FFFF into a surrogate pair first and then
    // into four UTF-8 bytes.
    char32_t const character = static_cast<char32_t>(code);
    out += QString::fromUcs4(&character, 1).toUtf8();
}

}  // namespace

std::optional<QString> xml_attribute(QByteArray const& xml, xml_element const& element,
                                     QLatin1String name) {
    char const* const text = xml.constData();
    int pos = element.name.end;
    int const end = element.start_tag_end;
    auto const skip_blanks = [&] {
        while (pos < end && is_blank(static_cast<unsigned char>(text[pos]))) {
            ++pos;
        }
    };
    for (;;) {
        skip_blanks();
        int const name_begin = pos;
        while (pos < end && is_name_char(static_cast<unsigned char>(text[pos]))) {
            ++pos;
        }
        // No name here means '/' or '>': the attributes are used up.
        if (pos == name_begin) {
            return std::nullopt;
        }
        bool const is_wanted =
            pos - name_begin == name.size() &&
            std::memcmp(text + name_begin, name.data(), static_cast<std::size_t>(name.size())) == 0;
        skip_blanks();
        ++pos;  // '='
        skip_blanks();
        char const quote = text[pos++];
        QByteArray value;
        for (; pos < end && text[pos] != quote; ++pos) {
            char const c = text[pos];
            // An unwanted value is still walked to its quote, so that text inside it isn't taken
            // for an attribute name.
            if (!is_wanted) {
                continue;
            }
            if (c != '&') {
                value += c;
            } else if (text[pos + 1] == '#') {
                bool const is_hex = text[pos + 2] == 'x';
                int const digits = pos + (is_hex ? 3 : 2);
                int const semicolon = xml.indexOf(';', digits);
                append_utf8(value, QByteArray::fromRawData(text + digits, semicolon - digits)
                                       .toULong(nullptr, is_hex ? 16 : 10));
                // Left on the semicolon, since the loop's own ++pos steps past it.
                pos = semicolon;
            } else {
                static char const* const entities[][2] = {
                    {"amp;", "&"}, {"lt;", "<"}, {"gt;", ">"}, {"quot;", "\""}, {"apos;", "'"}};
                for (auto const& entity : entities) {
                    int const length = static_cast<int>(std::strlen(entity[0]));
                    if (std::strncmp(text + pos + 1, entity[0], static_cast<std::size_t>(length)) ==
                        0) {
                        value += entity[1];
                        // For "&lt;" this moves 3 characters, from '&' to ';', and the loop steps
                        // past that too.
                        pos += length;
                        break;
                    }
                }
            }
        }
        ++pos;  // the closing quote
        if (is_wanted) {
            // Bytes are gathered first and decoded once, so a multi-byte character copied byte by
            // byte stays intact.
            return QString::fromUtf8(value);
        }
    }
}

QByteArray xml_attribute_text(QString const& text) {
    QString escaped;
    escaped.reserve(text.size() + text.size() / 8);
    for (int i = 0; i < text.size(); ++i) {
        QChar const c = text.at(i);
        if (c == '<') {
            escaped += QLatin1String("&lt;");
        } else if (c == '"') {
            escaped += QLatin1String("&quot;");
        } else if (c == '&') {
            escaped += QLatin1String("&amp;");
        } else if (c == '>' && i >= 2 && text.at(i - 1) == ']' && text.at(i - 2) == ']') {
            // In "a]]>b" this '>' is escaped; a '>' elsewhere stays as it is.
            escaped += QLatin1String("&gt;");
        } else if (c == '\n' || c == '\r' || c == '\t') {
            // As plain characters these would be read back as spaces by XML's attribute
            // normalization; '\n' becomes "&#xa;".
            escaped += QLatin1String("&#x") + QString::number(c.unicode(), 16) + ';';
        } else {
            escaped += c;
        }
    }
    return escaped.toUtf8();
}

}  // namespace games::kit
