#pragma once

#include <string>

#include <QString>
#include <QTextCodec>
#include <QVector>

#include <fuzz_support/fail.h>
#include <test_support/hidden_characters.h>

// The invariant of every message or log line that may quote outside text.
namespace fuzz_support {

// Fails unless `message` is valid UTF-8 with no control, separator, format or other
// default ignorable character in it, line ends included: one message, one line,
// nothing a terminal obeys or a reader cannot see. Judged by Qt's decoder (which keeps
// a byte-order mark at the start as a character) and ICU's data, apart from the
// escaper that made the message.
inline void check_printable(std::string const& message, char const* what) {
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    QString const decoded = QTextCodec::codecForName("UTF-8")->toUnicode(
        message.data(), static_cast<int>(message.size()), &state);
    if (state.invalidChars != 0 || state.remainingChars != 0) {
        fail(what, "not valid UTF-8: " + message);
    }
    for (uint const character : decoded.toUcs4()) {
        if (test_support::is_hidden_or_control(character)) {
            fail(what, "a control or hidden character: " + message);
        }
    }
}

}  // namespace fuzz_support
