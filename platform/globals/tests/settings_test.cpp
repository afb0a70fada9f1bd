#include <globals/config.h>

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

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
