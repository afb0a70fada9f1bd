#pragma once

#include <string>

#include <QByteArray>
#include <QString>

#include <fuzz_support/fail.h>

// The invariant of every message or log line that may quote outside text.
namespace fuzz_support {

// Fails unless `message` is valid UTF-8 with no control character (C0, DEL, C1) in
// it, line ends included: one message, one line, nothing a terminal obeys. Judged by
// Qt's decoder, apart from the escaper that made the message.
inline void check_printable(std::string const& message, char const* what) {
    QByteArray const bytes(message.data(), static_cast<int>(message.size()));
    QString const decoded = QString::fromUtf8(bytes);
    if (decoded.toUtf8() != bytes) {
        fail(what, "not valid UTF-8: " + message);
    }
    for (QChar const character : decoded) {
        if (character.category() == QChar::Other_Control) {
            fail(what, "a control character: " + message);
        }
    }
}

}  // namespace fuzz_support
