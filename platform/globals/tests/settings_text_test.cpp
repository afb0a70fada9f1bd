/*
 * Checks how settings text in INI form is read, mostly by holding it against Qt's own reading of
 * the same bytes instead of answers written out by hand. Each table case goes two ways, through
 * settings_text and through qt_ini_reading, and the two resulting settings are compared field by
 * field. Only for quotes left open, where the reader departs from Qt, are the line numbers and
 * values spelled out. A new table case therefore needs just its bytes and, for text past ASCII,
 * the codec Qt is to be told of.
 */
#include <globals/settings_text.h>

#include <optional>
#include <string_view>

#include <gtest/gtest.h>

#include "qt_ini_reading.h"

using namespace std::string_view_literals;

namespace {

// The view carries its own length, so a null byte inside a case, as in "a\0b", is copied like any
// other byte instead of ending the text.
QByteArray bytes_of(std::string_view text) {
    return QByteArray(text.data(), static_cast<int>(text.size()));
}

}  // namespace

// Where none of its differences applies (no byte-order mark, no quote left open, raw
// bytes only ASCII), the text reads as Qt's QSettings reads a file of it, and a value with
// unquoted commas as Qt reads it with the commas taken like letters.
TEST(SettingsText, ReadsAsQtReadsTheFile) {
    // Two levels of escapes meet here: "\0" is a raw null byte in the text, while "\\0" reaches
    // the reader as a backslash and a digit for it to decode. The sv suffix matters for the first
    // kind, since a view made from a plain pointer would stop at the null.
    std::string_view const files[] = {
        "TEST_SETTING=34\n"sv,
        "TEST_SETTING = 1.2, beta build \n"sv,
        "   TEST_SETTING \t=\t  a  \t\n"sv,
        "TEST_SETTING=34"sv,
        "TEST_SETTING=\n"sv,
        "TEST_SETTING\n"sv,
        "TEST_SETTING==a\n"sv,
        "=a\nTEST_SETTING=b\n"sv,
        "TEST_SETTING=a\0b\n"sv,
        "[General]\nTEST_SETTING=a\n"sv,
        "[general]\nTEST_SETTING=a\n"sv,
        "[ GENERAL ]  \nTEST_SETTING=a\n"sv,
        "[General] trailing\nTEST_SETTING=a\n"sv,
        "[General\nTEST_SETTING=a\n"sv,
        "[general\0other]\nTEST_SETTING=a\n"sv,
        "[%general]\nTEST_SETTING=a\n"sv,
        "[%47eneral]\nTEST_SETTING=a\n"sv,
        "[other]\nTEST_SETTING=a\n"sv,
        "[]\nTEST_SETTING=a\n"sv,
        "[other]\nTEST_SETTING=a\n[General]"sv,
        "TEST_SETTING=1\n[other]\nTEST_SETTING=2\n[General]\nTEST_SETTING=3\n[other]\nX=4\n"sv,
        "[General];c\nTEST_SETTING=a\n"sv,
        "%54EST_SETTING=a\n"sv,
        "%U0054EST_SETTING=a\n"sv,
        "%u0054EST_SETTING=a\n"sv,
        "TEST%5fSETTING=a\n"sv,
        "TEST%5FSETTIN%47=a\n"sv,
        "%U0x54EST_SETTING=a\n"sv,
        "% 54EST_SETTING=a\n"sv,
        "%5\n"sv,
        "TEST_SETTING%=a\n"sv,
        "TEST\\SETTING=a\n"sv,
        "\\TEST_SETTING=a\n"sv,
        "test_setting=a\n"sv,
        "Test_Setting=a\nTEST_SETTING=b\ntest_setting=c\n"sv,
        "TEST_SETTING=a\nTEST_SETTING=\n"sv,
        "; TEST_SETTING=x\nTEST_SETTING=2\n"sv,
        "TEST_SETTING=a ; note\n"sv,
        "TEST_SETTING=a;b=c\n"sv,
        "TEST_SETTING=\"a ; b\"\n"sv,
        "  ;x\n\n\t\n;y\nTEST_SETTING=a"sv,
        "#TEST_SETTING=a\n"sv,
        "TEST_SETTING=\"  a  \"\n"sv,
        "TEST_SETTING=\"a\"  \"b\"  \n"sv,
        "TEST_SETTING=x\"a\"y  \n"sv,
        "TEST_SETTING=\"\"\n"sv,
        "TEST_SETTING=  a  \"\"  \n"sv,
        "TEST_SETTING=\"a, b\", c  \n"sv,
        "TEST_SETTING=\"a\" , \"b\"  \n"sv,
        "TEST_SETTING=a\"=\"b\n"sv,
        "TEST_SETTING=\\a\\b\\f\\n\\r\\t\\v\\\"\\?\\'\\\\\n"sv,
        "TEST_SETTING=\\x41\\x4a4\\101\\0\\q\\xZ\n"sv,
        "TEST_SETTING=a \\x20\n"sv,
        "TEST_SETTING=a\\t \n"sv,
        "TEST_SETTING=\\x\n"sv,
        "TEST_SETTING=a  \\\n"sv,
        "TEST_SETTING=\\x110041 \\7777777101\n"sv,
        "TEST_SETTING=\\xd800\\xFFFF\n"sv,
        "TEST_SETTING=a\\\nb\n"sv,
        "TEST_SETTING=a\\\r\nb\n"sv,
        "TEST_SETTING=a\\\n\rb\n"sv,
        "TEST_SETTING=a, \\\n b\n"sv,
        "TEST_SETTING=\"a\\\n;b\"\n"sv,
        "TEST_SETTING=a\r\n"sv,
        "\r\rTEST_SETTING=a\rOTHER=b\r"sv,
        "TEST_SETTING=a,b, c ,,\n"sv,
        "TEST_SETTING= , \n"sv,
        "TEST_SETTING=@@a\n"sv,
        "TEST_SETTING=@@a, b\n"sv,
        "TEST_SETTING=a, @b\n"sv,
        "TEST_SETTING=a, @@b\n"sv,
        "TEST_SETTING=@a\n"sv,
        "TEST_SETTING=@ByteArray(ab)\n"sv,
        "TEST_SETTING=@ByteArray(a\\0b)\n"sv,
        "TEST_SETTING=@ByteArray(a, b)\n"sv,
        "TEST_SETTING=\"@ByteArray(a, b)\"\n"sv,
        "TEST_SETTING=@ByteArray(\\xc3\\xbc)\n"sv,
        "TEST_SETTING=@@ByteArray(a)\n"sv,
        "TEST_SETTING=@String(ab)\n"sv,
        "TEST_SETTING=@String(a, b)\n"sv,
        "TEST_SETTING=\"@String(a, b)\"\n"sv,
        "TEST_SETTING=@Rect(1 2 3 4)\n"sv,
        "TEST_SETTING=@Rect(1 2 3)\n"sv,
        "TEST_SETTING=@Rect(1)2 3 4)\n"sv,
        "TEST_SETTING=@Size(1 2)\n"sv,
        "TEST_SETTING=@Point(1 2)\n"sv,
        "TEST_SETTING=@Invalid()\n"sv,
        "TEST_SETTING=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\n"sv,
        "TEST_SETTING=@Variant(\\0\\0\\0\\n\\0\\0\\0\\0\\x4\\0x\\0y)\n"sv,
        "TEST_SETTING=@Variant(garbage)\n"sv,
        "TEST_SETTING=@DateTime(\\0\\0\\0\\x10\\0\\0%\\x80\\x2(\\xd5\\0\\x1)\n"sv,
        "TEST_SETTING=\\x1, \\x2\n"sv,
        "TEST_SETTING=\x01\x02\x03, b\n"sv,
    };
    for (std::string_view const file : files) {
        QByteArray const bytes = bytes_of(file);
        // Percent-encoding keeps null bytes, tabs and line ends visible in a failure message,
        // which is how the failing case is found.
        SCOPED_TRACE(bytes.toPercentEncoding().toStdString());
        globals::detail::settings_text const text(bytes);
        // Holds the table to its precondition of no open quote. A failed ASSERT leaves the whole
        // test, so the cases after it do not run.
        ASSERT_TRUE(text.open_quote_lines().empty());
        std::optional<globals::setting> const expected =
            globals_test::qt_ini_reading(bytes, "TEST_SETTING");
        // Has to come before expected is dereferenced below. It demands a reading even for text
        // that never sets the key, such as "#TEST_SETTING=a".
        ASSERT_TRUE(expected.has_value());
        globals::setting const found = text.value("TEST_SETTING");
        EXPECT_EQ(found.source, expected->source);
        EXPECT_EQ(found.value, expected->value);
        EXPECT_EQ(found.problem, expected->problem);
    }
}

// Text past ASCII reads as Qt reads it when told the file is UTF-8, but for byte forms,
// which read as Qt reads them when not told.
TEST(SettingsText, ReadsUTF8AsQtToldOfIt) {
    struct utf8_case {
        std::string_view file;
        // Null where Qt is to be told of no codec, as for the two byte forms at the table's end.
        char const* codec;
    };
    // A C++ hex escape swallows every hex digit that follows it, so a letter from a to f straight
    // after "\xbc" would change the byte. Split the literal if a new case needs one there.
    utf8_case const cases[] = {
        {"TEST_SETTING=/home/j\xc3\xbcrgen/games, saved\n"sv, "UTF-8"},
        {"TEST_SETTING=\"caf\xc3\xa9 \xe2\x82\xac\"  \n"sv, "UTF-8"},
        {"TEST_SETTING=\xf0\x9f\x82\xa1\\x41\n"sv, "UTF-8"},
        {"T\xc3\xa9ST=1\nTEST_SETTING=@String(\xc3\xbc)\n"sv, "UTF-8"},
        {"TEST_SETTING=@ByteArray(\xc3\xbc)\n"sv, nullptr},
        {"TEST_SETTING=@Variant(\\0\\0\\0\\n\\0\\0\\0\\0\\x2\xc3\xbc)\n"sv, nullptr},
    };
    for (auto const& c : cases) {
        QByteArray const bytes = bytes_of(c.file);
        SCOPED_TRACE(bytes.toPercentEncoding().toStdString());
        std::optional<globals::setting> const expected =
            globals_test::qt_ini_reading(bytes, "TEST_SETTING", c.codec);
        ASSERT_TRUE(expected.has_value());
        // The settings_text is a temporary that is gone after this statement, so the setting it
        // returns must not point into it.
        globals::setting const found = globals::detail::settings_text(bytes).value("TEST_SETTING");
        EXPECT_EQ(found.value, expected->value);
        EXPECT_EQ(found.problem, expected->problem);
    }
}

// Each line that leaves a quote open is told by its number, "\r\n", "\n" and "\r" each
// ending a line, a continued line by the number of its first; the line after it reads on
// its own.
TEST(SettingsText, TellsTheLinesThatLeaveAQuoteOpen) {
    // The lines count as follows: 1 is the comment, whose quote does not count; 2 is the section
    // header with a quote left open; 3 is [General]; 4 is A, ended by a lone "\r"; 5 and 6 are B,
    // joined by the backslash; 7 is TEST_SETTING, which the end of the text cuts off inside its
    // last quote.
    globals::detail::settings_text const text(
        bytes_of("\xef\xbb\xbf; \"a comment\n[other\"]\r\n[General]\nA=\"\"\rB=\"a\\\nb\n"
                 "TEST_SETTING=\"x\"y \"z"sv));
    EXPECT_EQ(text.open_quote_lines(), (std::vector<int>{2, 5, 7}));
    EXPECT_EQ(text.value("A").value, "");
    // The backslash and the line end after it both drop out, joining "a" and "b". The plain "\n"
    // after "b" then ends the value although its quote is still open.
    EXPECT_EQ(text.value("B").value, "ab");
    EXPECT_EQ(text.value("TEST_SETTING").value, "xy z");
}
