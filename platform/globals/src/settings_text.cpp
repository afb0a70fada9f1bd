#include <globals/settings_text.h>

#include <optional>
#include <string_view>

#include <QDataStream>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QVariant>

#include <globals/outside_text.h>

namespace globals::detail {
namespace {

constexpr char not_utf8[] = "is not valid UTF-8";
constexpr char no_text[] = "holds a value of another type than text";
constexpr char part_with_at[] =
    "cannot be read as one text: a part of it between commas begins with @";

bool is_line_end(char character) {
    return character == '\n' || character == '\r';
}

// White space where Qt's ini reader looks for the start of a line.
bool is_space(char character) {
    return character == ' ' || character == '\t' || is_line_end(character);
}

bool is_blank(char character) {
    return character == ' ' || character == '\t';
}

// The characters Qt's ini reader stops at to find where a line ends.
bool is_special(char character) {
    return is_line_end(character) || character == '"' || character == ';' || character == '=' ||
           character == '\\';
}

bool is_hexadecimal_digit(char character) {
    return (character >= '0' && character <= '9') || (character >= 'A' && character <= 'F') ||
           (character >= 'a' && character <= 'f');
}

bool is_octal_digit(char character) {
    return character >= '0' && character <= '7';
}

// A line as Qt's ini reader finds it: lines continued with "\" at their end count as
// one, comments and empty lines are left out.
struct ini_line {
    int start = 0;
    int length = 0;
    int equals = -1;  // the first "=" outside quotes, -1 without one
};

// Qt's reading of the line of `data` at `position`, which moves past it; false past
// the last line. A quote still open at the line's end, where Qt would read on into the
// next lines, ends there; `open_quote` gives its place, else -1.
bool read_line(QByteArray const& data, int& position, ini_line& line, int& open_quote) {
    int const size = data.size();
    bool is_in_quotes = false;
    int quote = -1;
    line.equals = -1;
    int start = position;
    while (start < size && is_space(data[start])) {
        ++start;
    }
    int at = start;
    while (at < size) {
        char const character = data[at++];
        if (!is_special(character)) {
            continue;
        }
        if (character == '=') {
            if (!is_in_quotes && line.equals == -1) {
                line.equals = at - 1;
            }
        } else if (is_line_end(character)) {
            if (at == start + 1) {
                ++start;
            } else {
                --at;
                break;
            }
        } else if (character == '\\') {
            if (at < size) {
                char const escaped = data[at++];
                if (at < size) {
                    char const next = data[at];
                    if ((escaped == '\n' && next == '\r') || (escaped == '\r' && next == '\n')) {
                        ++at;
                    }
                }
            }
        } else if (character == '"') {
            is_in_quotes = !is_in_quotes;
            quote = at - 1;
        } else if (at == start + 1) {
            // A ";" first on its line comments the line out.
            while (at < size && !is_line_end(data[at])) {
                ++at;
            }
            while (at < size && is_space(data[at])) {
                ++at;
            }
            start = at;
        } else if (!is_in_quotes) {
            // A ";" after the value begins a comment, which the next call skips.
            --at;
            break;
        }
    }
    open_quote = is_in_quotes ? quote : -1;
    position = at;
    line.start = start;
    line.length = at - start;
    return line.length > 0;
}

// Counts the lines of a text up to a place in it, moving forward only; "\r\n" and a
// "\r" or "\n" alone each end a line.
class line_counter {
public:
    explicit line_counter(QByteArray const& text) : m_text(text) {}

    int line_at(int position) {
        for (; m_position < position; ++m_position) {
            char const character = m_text[m_position];
            bool const is_before_newline =
                m_position + 1 < m_text.size() && m_text[m_position + 1] == '\n';
            if (character == '\n' || (character == '\r' && !is_before_newline)) {
                ++m_line;
            }
        }
        return m_line;
    }

private:
    QByteArray const& m_text;
    int m_position = 0;
    int m_line = 1;
};

// Whether the line "[...]" opens Qt's [General] section. Qt reads the name up to the
// first "]" of the line, or to its end, and compares it trimmed, in any letter case.
bool opens_general_section(QByteArray const& data, ini_line const& line) {
    int const close = data.indexOf(']', line.start);
    int const end =
        close == -1 || close >= line.start + line.length ? line.start + line.length : close;
    QByteArray const name = data.mid(line.start + 1, end - line.start - 1).trimmed();
    return name.compare("general", Qt::CaseInsensitive) == 0;
}

// The lines of Qt's [General] section: those before the first section and those of each
// [General] section, joined by line ends in their order, as Qt joins them. The lines
// that leave a quote open go to `open_quote_lines`.
QByteArray general_section(QByteArray const& data, std::vector<int>& open_quote_lines) {
    static constexpr char byte_order_mark[] = "\xEF\xBB\xBF";
    int section_start = data.startsWith(byte_order_mark) ? 3 : 0;
    bool is_general = true;
    QByteArray general;
    auto const take_section = [&](int end) {
        if (is_general) {
            if (!general.isEmpty()) {
                general += '\n';
            }
            general += data.mid(section_start, end - section_start);
        }
    };
    line_counter lines(data);
    int position = section_start;
    ini_line line;
    for (;;) {
        int open_quote = -1;
        bool const is_line = read_line(data, position, line, open_quote);
        if (open_quote >= 0) {
            open_quote_lines.push_back(lines.line_at(open_quote));
        }
        if (!is_line) {
            break;
        }
        if (data[line.start] == '[') {
            take_section(line.start);
            is_general = opens_general_section(data, line);
            section_start = position;
        }
    }
    take_section(data.size());
    return general;
}

// Qt's reading of a key: "\" stands for "/", "%XX" and "%UXXXX" for the character of that
// hexadecimal code (as QByteArray::toInt reads it), any other byte for its Latin-1
// character.
QString unescaped_key(QByteArray const& data, int from, int to) {
    QString key;
    int at = from;
    while (at < to) {
        char const character = data[at];
        if (character == '\\') {
            key += QLatin1Char('/');
            ++at;
            continue;
        }
        if (character != '%' || at == to - 1) {
            key += QLatin1Char(character);
            ++at;
            continue;
        }
        int const digits_start = data[at + 1] == 'U' ? at + 2 : at + 1;
        int const digit_count = data[at + 1] == 'U' ? 4 : 2;
        bool is_code = false;
        int code = 0;
        if (digits_start + digit_count <= to) {
            code = data.mid(digits_start, digit_count).toInt(&is_code, 16);
        }
        if (!is_code) {
            key += QLatin1Char('%');
            ++at;
            continue;
        }
        key += QChar(code);
        at = digits_start + digit_count;
    }
    return key;
}

bool is_utf8(QByteArray const& bytes) {
    std::string_view rest(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    while (!rest.empty()) {
        std::optional<utf8_character> const character = first_utf8_character(rest);
        if (!character) {
            return false;
        }
        rest.remove_prefix(character->length);
    }
    return true;
}

// Appends well-formed UTF-8 `bytes` to `text`.
void append_utf8(QString& text, std::string_view bytes) {
    while (!bytes.empty()) {
        std::optional<utf8_character> const character = first_utf8_character(bytes);
        char32_t const code = character ? character->code : 0xFFFD;
        if (QChar::requiresSurrogates(code)) {
            text += QChar(QChar::highSurrogate(code));
            text += QChar(QChar::lowSurrogate(code));
        } else {
            text += QChar(static_cast<ushort>(code));
        }
        bytes.remove_prefix(character ? character->length : 1);
    }
}

enum class raw_bytes { utf8, latin1 };
enum class commas { split, kept };

struct unescaped_value {
    QString text;
    QStringList parts;
    bool is_list = false;
};

// Qt's reading of a value as written after "=": blanks dropped before it and, outside
// quotes, after it; quotes; the escapes "\a", "\b", "\f", "\n", "\r", "\t", "\v", "\"",
// "\?", "\'", "\\", "\x" with hexadecimal digits and "\" with octal ones (a character
// from the last 16 bits of the number); "\" at a line's end continuing the value; any
// other character after "\" left out. With commas split, Qt's list of the parts between
// unquoted commas, each trimmed the same way.
class value_reading {
public:
    value_reading(QByteArray const& written, raw_bytes raw, commas comma_rule)
        : m_written(written), m_raw(raw), m_commas(comma_rule) {}

    unescaped_value read() {
        step next = step::skip_blanks;
        while (next != step::done) {
            switch (next) {
                case step::skip_blanks:
                    next = skip_blanks();
                    break;
                case step::plain:
                    next = plain();
                    break;
                case step::hexadecimal:
                    next = numeric_escape(16);
                    break;
                case step::octal:
                    next = numeric_escape(8);
                    break;
                case step::done:
                    break;
            }
        }
        if (m_value.is_list) {
            m_value.parts.append(m_value.text);
        }
        return m_value;
    }

private:
    enum class step { skip_blanks, plain, hexadecimal, octal, done };

    // Where a run of plain characters ends, a comma even where it is one of them.
    static bool ends_run(char character) {
        return character == '\\' || character == '"' || character == ',';
    }

    step skip_blanks() {
        while (m_at < m_written.size() && is_blank(m_written[m_at])) {
            ++m_at;
        }
        return step::plain;
    }

    step plain() {
        m_chop_limit = m_value.text.size();
        while (m_at < m_written.size()) {
            char const character = m_written[m_at];
            if (character == '\\') {
                ++m_at;
                if (m_at >= m_written.size()) {
                    return step::done;
                }
                std::optional<step> const next = escape(m_written[m_at++]);
                if (next) {
                    return *next;
                }
                m_chop_limit = m_value.text.size();
            } else if (character == '"') {
                ++m_at;
                m_is_quoted = true;
                m_is_in_quotes = !m_is_in_quotes;
                if (!m_is_in_quotes) {
                    return step::skip_blanks;
                }
            } else if (character == ',' && !m_is_in_quotes && m_commas == commas::split) {
                end_part();
                ++m_at;
                return step::skip_blanks;
            } else {
                int run_end = m_at + 1;
                while (run_end < m_written.size() && !ends_run(m_written[run_end])) {
                    ++run_end;
                }
                append_raw(m_at, run_end);
                m_at = run_end;
            }
        }
        if (!m_is_quoted) {
            chop_blanks();
        }
        return step::done;
    }

    // The escape of `character` after "\": the step that follows, none where reading
    // goes on in place.
    std::optional<step> escape(char character) {
        static constexpr char codes[][2] = {{'a', '\a'}, {'b', '\b'},  {'f', '\f'}, {'n', '\n'},
                                            {'r', '\r'}, {'t', '\t'},  {'v', '\v'}, {'"', '"'},
                                            {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
        for (auto const& code : codes) {
            if (character == code[0]) {
                m_value.text += QLatin1Char(code[1]);
                return step::plain;
            }
        }
        if (character == 'x') {
            m_escape = 0;
            if (m_at >= m_written.size()) {
                return step::done;
            }
            if (is_hexadecimal_digit(m_written[m_at])) {
                return step::hexadecimal;
            }
        } else if (is_octal_digit(character)) {
            m_escape = static_cast<unsigned>(character - '0');
            return step::octal;
        } else if (is_line_end(character) && m_at < m_written.size()) {
            char const next = m_written[m_at];
            if (is_line_end(next) && next != character) {
                ++m_at;
            }
        }
        return std::nullopt;
    }

    step numeric_escape(unsigned base) {
        for (; m_at < m_written.size(); ++m_at) {
            char const digit = m_written[m_at];
            bool const is_digit = base == 16 ? is_hexadecimal_digit(digit) : is_octal_digit(digit);
            if (!is_digit) {
                m_value.text += QChar(static_cast<ushort>(m_escape));
                return step::plain;
            }
            unsigned const value = digit <= '9' ? digit - '0' : (digit | 0x20) - 'a' + 10;
            m_escape = m_escape * base + value;
        }
        m_value.text += QChar(static_cast<ushort>(m_escape));
        return step::done;
    }

    void end_part() {
        if (!m_is_quoted) {
            chop_blanks();
        }
        m_value.is_list = true;
        m_value.parts.append(m_value.text);
        m_value.text.clear();
        m_is_quoted = false;
    }

    // Drops blanks at the end, back to the last place an escape or a quote fixed.
    void chop_blanks() {
        QString& text = m_value.text;
        int end = text.size();
        while (end > m_chop_limit && (text[end - 1] == ' ' || text[end - 1] == '\t')) {
            --end;
        }
        text.truncate(end);
    }

    void append_raw(int from, int to) {
        if (m_raw == raw_bytes::utf8) {
            append_utf8(m_value.text, std::string_view(m_written.constData() + from,
                                                       static_cast<std::size_t>(to - from)));
            return;
        }
        for (int at = from; at < to; ++at) {
            m_value.text += QLatin1Char(m_written[at]);
        }
    }

    QByteArray const& m_written;
    raw_bytes const m_raw;
    commas const m_commas;
    unescaped_value m_value;
    int m_at = 0;
    int m_chop_limit = 0;
    unsigned m_escape = 0;
    bool m_is_in_quotes = false;
    bool m_is_quoted = false;
};

// Qt's splitting of "@Rect(1 2 3 4)" and its kind into the numbers' texts, from the
// "(" at `open` on.
QStringList arguments(QString const& text, int open) {
    QStringList result;
    QString item;
    for (int at = open + 1; at < text.size(); ++at) {
        QChar const character = text[at];
        if (character == QLatin1Char(')')) {
            result.append(item);
        } else if (character == QLatin1Char(' ')) {
            result.append(item);
            item.clear();
        } else {
            item.append(character);
        }
    }
    return result;
}

QVariant streamed_variant(QString const& text, int offset, QDataStream::Version version) {
    QByteArray bytes = text.midRef(offset).toLatin1();
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    stream.setVersion(version);
    QVariant result;
    stream >> result;
    return result;
}

// Qt's value of a text read from an ini file: the text, or the value of another type
// an "@" form gives ("@ByteArray(...)", "@Rect(1 2 3 4)", "@Invalid()"); "@@" stands for
// "@".
QVariant variant_of(QString const& text) {
    auto const starts = [&](char const* prefix) { return text.startsWith(QLatin1String(prefix)); };
    if (!starts("@")) {
        return text;
    }
    if (text.endsWith(QLatin1Char(')'))) {
        if (starts("@ByteArray(")) {
            return text.midRef(11, text.size() - 12).toLatin1();
        }
        if (starts("@String(")) {
            return text.mid(8, text.size() - 9);
        }
        if (starts("@Variant(")) {
            return streamed_variant(text, 9, QDataStream::Qt_4_0);
        }
        if (starts("@DateTime(")) {
            return streamed_variant(text, 10, QDataStream::Qt_5_6);
        }
        if (starts("@Rect(")) {
            QStringList const numbers = arguments(text, 5);
            if (numbers.size() == 4) {
                return QRect(numbers[0].toInt(), numbers[1].toInt(), numbers[2].toInt(),
                             numbers[3].toInt());
            }
        } else if (starts("@Size(")) {
            QStringList const numbers = arguments(text, 5);
            if (numbers.size() == 2) {
                return QSize(numbers[0].toInt(), numbers[1].toInt());
            }
        } else if (starts("@Point(")) {
            QStringList const numbers = arguments(text, 6);
            if (numbers.size() == 2) {
                return QPoint(numbers[0].toInt(), numbers[1].toInt());
            }
        } else if (text == QLatin1String("@Invalid()")) {
            return QVariant();
        }
    }
    return starts("@@") ? text.mid(1) : text;
}

// Qt writes its byte forms with every byte past ASCII escaped, never through a text
// codec: a raw byte in them stands for itself.
bool is_byte_form(QString const& text) {
    return text.endsWith(QLatin1Char(')')) && (text.startsWith(QLatin1String("@ByteArray(")) ||
                                               text.startsWith(QLatin1String("@Variant(")) ||
                                               text.startsWith(QLatin1String("@DateTime(")));
}

// A part of Qt's list that Qt reads as an "@" value, which makes the list one of values.
bool is_at_value(QString const& part) {
    return part.startsWith(QLatin1Char('@')) && !part.startsWith(QLatin1String("@@"));
}

setting unreadable(char const* problem) {
    return {setting_source::settings_file, QString(), problem};
}

// The value written after "=" as one text, commas included.
setting value_as_text(QByteArray const& written) {
    if (!is_utf8(written)) {
        return unreadable(not_utf8);
    }
    unescaped_value const split = value_reading(written, raw_bytes::utf8, commas::split).read();
    for (QString const& part : split.parts) {
        if (is_at_value(part)) {
            return unreadable(part_with_at);
        }
    }
    QString text = value_reading(written, raw_bytes::utf8, commas::kept).read().text;
    if (is_byte_form(text)) {
        text = value_reading(written, raw_bytes::latin1, commas::kept).read().text;
    }
    QVariant value = variant_of(text);
    if (!value.convert(QMetaType::QString)) {
        return unreadable(no_text);
    }
    return {setting_source::settings_file, value.toString(), {}};
}

}  // namespace

settings_text::settings_text(QByteArray const& bytes) {
    QByteArray const general = general_section(bytes, m_open_quote_lines);
    int position = 0;
    ini_line line;
    int open_quote = -1;  // told by the reading of the whole text
    while (read_line(general, position, line, open_quote)) {
        if (line.equals == -1) {
            continue;
        }
        int key_end = line.equals;
        while (key_end > line.start && is_blank(general[key_end - 1])) {
            --key_end;
        }
        int const value_start = line.equals + 1;
        m_values.insert(unescaped_key(general, line.start, key_end),
                        general.mid(value_start, line.start + line.length - value_start));
    }
}

setting settings_text::value(QString const& key) const {
    auto const found = m_values.constFind(key);
    return found == m_values.constEnd() ? setting() : value_as_text(*found);
}

}  // namespace globals::detail
