// A value written into "table_client.ini" the ways a person or a template writes it: the
// setting reads as that text or is unset with a reason on one printable line, never as a
// third text. The first byte chooses the line's form, the rest is the value, in Latin-1
// as Qt reads the file:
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
#include <filesystem>
#include <string>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <fuzz_support/fail.h>
#include <fuzz_support/memory_folder.h>
#include <fuzz_support/printable.h>
#include <globals/config.h>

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

// The work folder in memory, where Qt's temporary copies go as well.
std::filesystem::path const& work_folder() {
    static std::filesystem::path const& folder = []() -> std::filesystem::path const& {
        std::filesystem::path const& made = fuzz_support::memory_folder("settings_file_fuzz");
        qputenv("TMPDIR", QFile::encodeName(QString::fromStdString(made.string())));
        qunsetenv("TABLE_CLIENT_TEST_SETTING");
        return made;
    }();
    return folder;
}

// A folder for each input: Qt keeps what it read of a file while its size and time stay.
QString fresh_folder() {
    static unsigned long long runs = 0;
    std::filesystem::path const folder = work_folder() / std::to_string(++runs);
    std::filesystem::create_directory(folder);
    return QString::fromStdString(folder.string());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    QByteArray const value(reinterpret_cast<char const*>(data + 1), static_cast<int>(size - 1));
    QString const folder = fresh_folder();
    QFile file(folder + "/table_client.ini");
    if (!file.open(QIODevice::WriteOnly) || file.write(settings_file(data[0], value)) < 0 ||
        !file.flush()) {
        fuzz_support::fail("the settings file could not be written");
    }
    file.close();
    globals::setting const found = globals::detail::read_setting("TEST_SETTING", folder);
    QDir(folder).removeRecursively();
    if (found.source != globals::setting_source::settings_file) {
        fuzz_support::fail("the setting is not found", value.toStdString());
    }
    if (found.problem.empty()) {
        // Qt 5 takes a QByteArray as Latin-1 only up to its first zero byte.
        if (found.value != QString::fromLatin1(value.constData(), value.size())) {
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
