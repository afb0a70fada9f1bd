#pragma once

#include <vector>

#include <QByteArray>
#include <QMap>
#include <QString>

#include <globals/config.h>

namespace globals::detail {

// The text of a settings file in Qt's ini format, read from its bytes in memory exactly
// as Qt's QSettings reads the key of such a file (sections, "[General]" in any letter
// case, key escapes "%XX" and "%UXXXX" and "\" for "/", comments, quoting, the value
// escapes, line continuations, the last definition of a key counting, letter case that
// counts, "@" values), except that:
// - raw bytes are UTF-8, not Latin-1; a value whose bytes are no UTF-8 cannot be read.
//   Values in Qt's byte forms ("@ByteArray(...)", "@Variant(...)") take their bytes as
//   they are, as Qt writes them;
// - a leading UTF-8 byte-order mark is skipped;
// - a quote left open at the end of its line ends there, so that the next line counts
//   on its own;
// - a value with unquoted commas is one text as written ("1.2, beta build"), which Qt
//   would split into a list of trimmed parts.
// Immutable once made: safe to read from several threads at once.
class settings_text {
public:
    explicit settings_text(QByteArray const& bytes);

    // The setting `key` (no "/" in it) of the [General] section: absent, its value, or,
    // where its value cannot be read as one text, its problem.
    setting value(QString const& key) const;

    // The lines, counted from 1, that leave a quote open at their end.
    std::vector<int> const& open_quote_lines() const { return m_open_quote_lines; }

private:
    // The [General] section's values as written, after "=" up to the line's end.
    QMap<QString, QByteArray> m_values;
    std::vector<int> m_open_quote_lines;
};

}  // namespace globals::detail
