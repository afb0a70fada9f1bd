// A value written into "table_client.ini" the ways a person or a template writes it: the
// setting reads as that text or is unset with a reason on one printable line, never as a
// third text. The first byte chooses the line's form, the rest is the value, in Latin-1
// as Qt reads the file:
//   bit 0  in double quotes with Qt's escapes, else as it is where Qt takes it as
//          written (no quote, backslash, ";" or line end in it, no blank at either end)
//   bit 1  before it, a comment, another section and [General] again, each with the key
//   bit 2  before it, an earlier definition of the key
//   bit 3  blanks around "="
// A leading "@" is written "@@", Qt's escape.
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
    for (char const character : value) {
        if (character == '"' || character == '\\' || character == ';' || character == '\n' ||
            character == '\r') {
            return false;
        }
    }
    return value.isEmpty() || (!is_blank(value.front()) && !is_blank(value.back()));
}

QByteArray quoted(QByteArray const& value) {
    QByteArray text = "\"";
    for (char const character : value) {
        if (character == '"' || character == '\\') {
            text += '\\';
            text += character;
        } else if (character == '\n') {
            text += "\\n";
        } else if (character == '\r') {
            text += "\\r";
        } else {
            text += character;
        }
    }
    return text + '"';
}

QByteArray settings_file(std::uint8_t form, QByteArray const& value) {
    QByteArray const escaped = value.startsWith('@') ? '@' + value : value;
    bool const is_quoted = (form & 1) != 0 || !can_stand_unquoted(value);
    QByteArray text;
    if ((form & 2) != 0) {
        text += "; TEST_SETTING=x, y\n[other]\nTEST_SETTING=a, b\n[General]\n";
    }
    if ((form & 4) != 0) {
        text += "TEST_SETTING=old, value\n";
    }
    text += (form & 8) != 0 ? "TEST_SETTING \t=  " : "TEST_SETTING=";
    return text + (is_quoted ? quoted(escaped) : escaped) + '\n';
}

// A folder for each input: Qt keeps what it read of a file while its size and time stay.
QString fresh_folder() {
    static std::filesystem::path const& base = fuzz_support::memory_folder("settings_file_fuzz");
    static bool const is_prepared = [] {
        qputenv("TMPDIR", QFile::encodeName(QString::fromStdString(base.string())));
        qunsetenv("TABLE_CLIENT_TEST_SETTING");
        return true;
    }();
    static unsigned long long runs = 0;
    (void)is_prepared;
    std::filesystem::path const folder = base / std::to_string(++runs);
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
        if (found.value != QString::fromLatin1(value)) {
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
