// A value written into "table_client.ini" the ways a person or a template writes it: the
// setting reads as that text or is unset with a reason on one printable line, never as a
// third text. The first byte chooses the line's form, the rest is the value, read as
// UTF-8; a value that is no UTF-8 is unset:
//   bit 0  in double quotes, else as it is where Qt takes it so (no ";" in it, no blank
//          at either end)
//   bit 1  before it, a comment, another section and [General] again, each with the key
//   bit 2  before it, an earlier definition of the key
//   bit 3  blanks around "="
//   bit 4  control characters as hexadecimal escapes, else as they are
// Either way a backslash, a double quote and line ends are escaped, and a leading "@" is
// written "@@", Qt's escape.
#include <cstddef>
#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QString>
#include <QTextCodec>

#include <fuzz_support/fail.h>
#include <fuzz_support/printable.h>
#include <globals/config.h>
#include <globals/settings_text.h>

namespace {

bool is_blank(char character) {
    return character == ' ' || character == '\t';
}

bool can_stand_unquoted(QByteArray const& value) {
    return !value.contains(';') &&
           (value.isEmpty() || (!is_blank(value.front()) && !is_blank(value.back())));
}

bool is_hexadecimal_digit(char character) {
    return (character >= '0' && character <= '9') || (character >= 'a' && character <= 'f') ||
           (character >= 'A' && character <= 'F');
}

// The value with Qt's escapes where it needs them; a hexadecimal escape takes every
// hexadecimal digit after it, so a digit that follows one is escaped as well.
QByteArray escaped(QByteArray const& value, bool is_escaping_controls) {
    QByteArray text = value.startsWith('@') ? "@" : "";
    bool is_after_hexadecimal = false;
    for (char const character : value) {
        bool const is_control = static_cast<unsigned char>(character) < ' ' && character != '\t' &&
                                character != '\n' && character != '\r';
        if (character == '"' || character == '\\') {
            text += '\\';
            text += character;
        } else if (character == '\n' || character == '\r') {
            text += character == '\n' ? "\\n" : "\\r";
        } else if ((is_escaping_controls && is_control) ||
                   (is_after_hexadecimal && is_hexadecimal_digit(character))) {
            text += "\\x" + QByteArray::number(static_cast<unsigned char>(character), 16);
            is_after_hexadecimal = true;
            continue;
        } else {
            text += character;
        }
        is_after_hexadecimal = false;
    }
    return text;
}

QByteArray settings_file(std::uint8_t form, QByteArray const& value) {
    QByteArray const written = escaped(value, (form & 16) != 0);
    bool const is_quoted = (form & 1) != 0 || !can_stand_unquoted(value);
    QByteArray text;
    if ((form & 2) != 0) {
        text += "; TEST_SETTING=x, y\n[other]\nTEST_SETTING=a, b\n[General]\n";
    }
    if ((form & 4) != 0) {
        text += "TEST_SETTING=old, value\n";
    }
    text += (form & 8) != 0 ? "TEST_SETTING \t=  " : "TEST_SETTING=";
    return text + (is_quoted ? '"' + written + '"' : written) + '\n';
}

// The value as Qt's UTF-8 decoder reads it, a byte-order mark included; none where it
// is no UTF-8.
std::optional<QString> utf8_text(QByteArray const& bytes) {
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    QString const text =
        QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars != 0 || state.remainingChars != 0) {
        return std::nullopt;
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    QByteArray const value(reinterpret_cast<char const*>(data + 1), static_cast<int>(size - 1));
    globals::setting const found =
        globals::detail::settings_text(settings_file(data[0], value)).value("TEST_SETTING");
    if (found.source != globals::setting_source::settings_file) {
        fuzz_support::fail("the setting is not found", value.toStdString());
    }
    std::optional<QString> const written = utf8_text(value);
    if (!written) {
        if (found.problem != "is not valid UTF-8" || !found.value.isEmpty()) {
            fuzz_support::fail("a value that is no UTF-8 is not refused", found.problem);
        }
        return 0;
    }
    if (found.problem.empty()) {
        if (found.value != *written) {
            fuzz_support::fail("the setting reads as a text nobody wrote",
                               found.value.toUtf8().toStdString());
        }
        return 0;
    }
    if (!found.value.isEmpty()) {
        fuzz_support::fail("a setting that cannot be read has a value");
    }
    fuzz_support::check_printable(found.problem, "the setting's problem is no printable line");
    return 0;
}
