// Any bytes as the text of "table_client.ini": the settings reader against Qt's own
// QSettings reading of a file of them. Where none of the reader's differences applies (a
// leading byte-order mark, a quote left open at a line's end), the setting TEST_SETTING
// reads as Qt reads it: text of ASCII bytes exactly as Qt reads it by default, a value
// with unquoted commas as Qt reads it with every comma taken like a letter; text past
// ASCII as Qt reads it when told the file is UTF-8, or, for Qt's byte forms, as Qt reads
// the bytes as they are. Whatever the bytes, the lines said to leave a quote open are
// lines of the text, in order, and a problem is one printable line.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <fuzz_support/fail.h>
#include <fuzz_support/memory_folder.h>
#include <fuzz_support/printable.h>
#include <globals/config.h>
#include <globals/settings_text.h>

#include "../tests/qt_ini_reading.h"

namespace {

using globals::setting;

constexpr char byte_order_mark[] = "\xEF\xBB\xBF";

// Qt's temporary copies go to the work folder in memory.
bool set_up() {
    std::string const folder = fuzz_support::memory_folder("settings_text_fuzz").string();
    qputenv("TMPDIR", QFile::encodeName(QString::fromStdString(folder)));
    return true;
}

bool is_ascii(QByteArray const& text) {
    for (char const byte : text) {
        if (static_cast<unsigned char>(byte) >= 0x80) {
            return false;
        }
    }
    return true;
}

bool is_same(setting const& left, setting const& right) {
    return left.source == right.source && left.value == right.value &&
           left.problem == right.problem;
}

std::string shown(setting const& read) {
    return std::to_string(static_cast<int>(read.source)) + " '" +
           read.value.toUtf8().toPercentEncoding().toStdString() + "' '" + read.problem + "'";
}

void check_open_quote_lines(QByteArray const& text, std::vector<int> const& lines) {
    int const line_count = 1 + text.count('\n') + text.count('\r') - text.count(QByteArray("\r\n"));
    int last = 0;
    for (int const line : lines) {
        if (line <= last || line > line_count) {
            fuzz_support::fail(
                "a line said to leave a quote open is no line of the text, "
                "or out of order",
                std::to_string(line));
        }
        last = line;
    }
}

void check_problem(setting const& found) {
    if (found.problem.empty()) {
        return;
    }
    if (!found.value.isEmpty()) {
        fuzz_support::fail("a setting that cannot be read has a value");
    }
    fuzz_support::check_printable(found.problem, "the setting's problem is no printable line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    static bool const is_set_up = set_up();
    (void)is_set_up;
    QByteArray const text(reinterpret_cast<char const*>(data), static_cast<int>(size));
    globals::detail::settings_text const settings(text);
    check_open_quote_lines(text, settings.open_quote_lines());
    setting const found = settings.value("TEST_SETTING");
    check_problem(found);
    if (text.startsWith(byte_order_mark) || !settings.open_quote_lines().empty()) {
        return 0;
    }
    if (is_ascii(text)) {
        std::optional<setting> const expected = globals_test::qt_ini_reading(text, "TEST_SETTING");
        if (expected && !is_same(found, *expected)) {
            fuzz_support::fail("the setting reads otherwise than Qt reads it",
                               shown(found) + " against " + shown(*expected));
        }
        return 0;
    }
    // Qt's decoder drops a byte-order mark that begins a run of raw bytes; the reader
    // keeps every character.
    if (found.problem == "is not valid UTF-8" || text.contains(byte_order_mark)) {
        return 0;
    }
    std::optional<setting> const as_utf8 =
        globals_test::qt_ini_reading(text, "TEST_SETTING", "UTF-8");
    std::optional<setting> const as_bytes = globals_test::qt_ini_reading(text, "TEST_SETTING");
    if (as_utf8 && as_bytes && !is_same(found, *as_utf8) && !is_same(found, *as_bytes)) {
        fuzz_support::fail(
            "the setting reads otherwise than Qt reads UTF-8 or bytes",
            shown(found) + " against " + shown(*as_utf8) + " or " + shown(*as_bytes));
    }
    return 0;
}
