#include <globals/config.h>

#include <sstream>

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A folder of the test's own with "table_client.ini" holding `text`.
class settings_folder {
public:
    explicit settings_folder(QByteArray const& text) {
        EXPECT_TRUE(m_folder.isValid());
        QFile file(m_folder.filePath("table_client.ini"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QString path() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
};

constexpr char part_with_at[] =
    "cannot be read as one text: a part of it between commas begins with @";
constexpr char no_text[] = "holds a value of another type than text";

}  // namespace

// Where a setting is found and what it reads, from the environment and from a
// "table_client.ini" in a folder of the test's own.
TEST(Settings, TheEnvironmentComesFirstThenTheSettingsFile) {
    using globals::setting_source;
    struct setting_case {
        char const* name;
        char const* environment;  // null: unset
        char const* file_line;    // null: no file
        setting_source source;
        char const* value;
    };
    setting_case const cases[] = {
        {"environment", "12", "TEST_SETTING=34\n", setting_source::environment, "12"},
        {"empty environment", "", "TEST_SETTING=34\n", setting_source::environment, ""},
        {"file", nullptr, "TEST_SETTING=34\n", setting_source::settings_file, "34"},
        {"empty in the file", nullptr, "TEST_SETTING=\n", setting_source::settings_file, ""},
        {"commas in the file", nullptr, "TEST_SETTING=12,345,678\n", setting_source::settings_file,
         "12,345,678"},
        {"quoted in the file", nullptr, "TEST_SETTING=\"a, b\"\n", setting_source::settings_file,
         "a, b"},
        {"another key in the file", nullptr, "OTHER=1\n", setting_source::absent, ""},
        {"no file", nullptr, nullptr, setting_source::absent, ""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir const folder;
        ASSERT_TRUE(folder.isValid());
        if (c.file_line != nullptr) {
            QFile file(folder.filePath("table_client.ini"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.file_line);
        }
        if (c.environment != nullptr) {
            qputenv("TABLE_CLIENT_TEST_SETTING", c.environment);
        } else {
            qunsetenv("TABLE_CLIENT_TEST_SETTING");
        }
        globals::setting const found = globals::detail::read_setting("TEST_SETTING", folder.path());
        EXPECT_EQ(found.source, c.source);
        EXPECT_EQ(found.value, c.value);
    }
    qunsetenv("TABLE_CLIENT_TEST_SETTING");
}

TEST(Settings, AMessageNamesTheSettingWhereItWasFound) {
    EXPECT_EQ(globals::setting_name("HAND_HISTORY_KEY", globals::setting_source::environment),
              "TABLE_CLIENT_HAND_HISTORY_KEY");
    EXPECT_EQ(globals::setting_name("HAND_HISTORY_KEY", globals::setting_source::settings_file),
              "HAND_HISTORY_KEY in table_client.ini");
}

// Qt alone splits a value at unquoted commas and trims each part; the setting is the text
// as written instead, with Qt's quoting and escapes, or, where that cannot be matched, it
// is unset with the reason. The values that read are Qt's reading of the same lines with
// colons in place of the commas.
TEST(Settings, AFileValueReadsAsWrittenCommasIncluded) {
    using globals::setting_source;
    struct file_case {
        char const* name;
        char const* file;
        setting_source source;
        char const* value;
        char const* problem;
    };
    file_case const cases[] = {
        {"a version with a comma", "TEST_SETTING=1.2, beta build\n", setting_source::settings_file,
         "1.2, beta build", ""},
        {"a folder with a comma", "TEST_SETTING=/home/u/games, saved\n",
         setting_source::settings_file, "/home/u/games, saved", ""},
        {"quoted with a comma", "TEST_SETTING=\"a, b\"\n", setting_source::settings_file, "a, b",
         ""},
        {"plain", "TEST_SETTING=34\n", setting_source::settings_file, "34", ""},
        {"digit groups", "TEST_SETTING=12,345,678\n", setting_source::settings_file, "12,345,678",
         ""},
        {"only commas and blanks", "TEST_SETTING= , \n", setting_source::settings_file, ",", ""},
        {"blanks around = and the value", "TEST_SETTING =  a , b  \n",
         setting_source::settings_file, "a , b", ""},
        {"a quoted part first", "TEST_SETTING=\"a, b\", c\n", setting_source::settings_file,
         "a, b, c", ""},
        {"a comment after it", "TEST_SETTING=a, b ; note\n", setting_source::settings_file, "a, b",
         ""},
        {"a continuation line", "TEST_SETTING=a, \\\n b\n", setting_source::settings_file, "a,  b",
         ""},
        {"quotes across lines", "TEST_SETTING=\"a\nb\", c\n", setting_source::settings_file,
         "a\nb, c", ""},
        {"escapes", "TEST_SETTING=tab\\there\\x2c b, c\n", setting_source::settings_file,
         "tab\there, b, c", ""},
        {"an escape that gives a control character", "TEST_SETTING=a\\x01, b\n",
         setting_source::settings_file, "a\x01, b", ""},
        {"control characters in the file", "TEST_SETTING=\x01\x02\x03, b\n",
         setting_source::settings_file, "\x01\x02\x03, b", ""},
        {"the General section", "[General]\nTEST_SETTING=a, b\n", setting_source::settings_file,
         "a, b", ""},
        {"another section", "[other]\nTEST_SETTING=a, b\n", setting_source::absent, "", ""},
        {"General again after another section",
         "[General]\nTEST_SETTING=1\n[other]\nTEST_SETTING=2\n[General]\nTEST_SETTING=3, 4\n",
         setting_source::settings_file, "3, 4", ""},
        {"an escaped key", "%54EST_SETTING=a, b\n", setting_source::settings_file, "a, b", ""},
        {"the last definition counts", "TEST_SETTING=a, b\nTEST_SETTING=c,  d\n",
         setting_source::settings_file, "c,  d", ""},
        {"a commented-out definition", "; TEST_SETTING=x, y\nTEST_SETTING=2, 3\n",
         setting_source::settings_file, "2, 3", ""},
        {"an escaped @", "TEST_SETTING=@@a\n", setting_source::settings_file, "@a", ""},
        {"a byte array", "TEST_SETTING=@ByteArray(ab)\n", setting_source::settings_file, "ab", ""},
        {"a byte array with a comma", "TEST_SETTING=@ByteArray(a, b)\n",
         setting_source::settings_file, "", part_with_at},
        {"an escaped @ and a comma", "TEST_SETTING=@@a, b\n", setting_source::settings_file,
         "@a, b", ""},
        {"an @ after a comma", "TEST_SETTING=a, @b\n", setting_source::settings_file, "",
         part_with_at},
        {"a rectangle", "TEST_SETTING=@Rect(1 2 3 4)\n", setting_source::settings_file, "",
         no_text},
        {"no value", "TEST_SETTING=@Invalid()\n", setting_source::settings_file, "", no_text},
    };
    qunsetenv("TABLE_CLIENT_TEST_SETTING");
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        settings_folder const folder(c.file);
        globals::setting const found = globals::detail::read_setting("TEST_SETTING", folder.path());
        EXPECT_EQ(found.source, c.source);
        EXPECT_EQ(found.value, QString::fromLatin1(c.value));
        EXPECT_EQ(found.problem, c.problem);
    }
}

// The environment's value is taken whole: Qt's reading of the file plays no part.
TEST(Settings, TheEnvironmentsValueIsTakenWhole) {
    settings_folder const folder("TEST_SETTING=@Rect(1 2 3 4)\n");
    qputenv("TABLE_CLIENT_TEST_SETTING", " 1.2, beta \"build\" ");
    globals::setting const found = globals::detail::read_setting("TEST_SETTING", folder.path());
    qunsetenv("TABLE_CLIENT_TEST_SETTING");
    EXPECT_EQ(found.source, globals::setting_source::environment);
    EXPECT_EQ(found.value, " 1.2, beta \"build\" ");
    EXPECT_EQ(found.problem, "");
}

// A value that cannot be read is unset and told on standard error once, however often it
// is read; one that reads is told nowhere.
TEST(Settings, AValueThatCannotBeReadIsToldOnceAndUnset) {
    qunsetenv("TABLE_CLIENT_TEST_SETTING");
    settings_folder const unreadable("TEST_SETTING=/home/u/games, @saved\n");
    std::ostringstream errors;
    EXPECT_EQ(globals::detail::config_value("TEST_SETTING", unreadable.path(), errors), "");
    EXPECT_EQ(globals::detail::config_value("TEST_SETTING", unreadable.path(), errors), "");
    EXPECT_EQ(errors.str(),
              "The setting TEST_SETTING in table_client.ini cannot be read as one text: a part of "
              "it between commas begins with @; it is left unset\n");

    settings_folder const readable("TEST_SETTING=/home/u/games, saved\n");
    std::ostringstream no_errors;
    EXPECT_EQ(globals::detail::config_value("TEST_SETTING", readable.path(), no_errors),
              "/home/u/games, saved");
    EXPECT_EQ(no_errors.str(), "");
}
