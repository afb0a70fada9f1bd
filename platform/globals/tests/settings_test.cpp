#include <globals/config.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <QDir>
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

// While it lives, every descriptor the process may open is taken, so that no file opens.
class descriptors_used_up {
public:
    descriptors_used_up() {
        ::getrlimit(RLIMIT_NOFILE, &m_saved);
        rlimit lowered = m_saved;
        lowered.rlim_cur = std::min<rlim_t>(m_saved.rlim_cur, 256);
        ::setrlimit(RLIMIT_NOFILE, &lowered);
        for (int descriptor; (descriptor = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) {
            m_taken.push_back(descriptor);
        }
    }
    ~descriptors_used_up() {
        for (int const descriptor : m_taken) {
            ::close(descriptor);
        }
        ::setrlimit(RLIMIT_NOFILE, &m_saved);
    }
    descriptors_used_up(descriptors_used_up const&) = delete;
    descriptors_used_up& operator=(descriptors_used_up const&) = delete;

private:
    rlimit m_saved{};
    std::vector<int> m_taken;
};

constexpr char part_with_at[] =
    "cannot be read as one text: a part of it between commas begins with @";
constexpr char no_text[] = "holds a value of another type than text";

}  // namespace

// Where a setting is found and what it reads, from the environment and from a
// "table_client.ini" in a folder of the test's own. Where the caller says so, an empty or
// blank value counts as absent: the environment's then leaves the file's to count.
TEST(Settings, TheEnvironmentComesFirstThenTheSettingsFile) {
    using globals::setting_source;
    constexpr auto blank_absent = globals::blank_value::counts_as_absent;
    struct setting_case {
        char const* name;
        char const* environment;  // null: unset
        char const* file_line;    // null: no file
        setting_source source;
        char const* value;
        globals::blank_value blank = globals::blank_value::counts;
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
        {"empty environment, blank absent", "", "TEST_SETTING=34\n", setting_source::settings_file,
         "34", blank_absent},
        {"blank environment, blank absent", " \t", "TEST_SETTING=34\n",
         setting_source::settings_file, "34", blank_absent},
        {"environment, blank absent", "12", "TEST_SETTING=34\n", setting_source::environment, "12",
         blank_absent},
        {"empty environment and no file, blank absent", "", nullptr, setting_source::absent, "",
         blank_absent},
        {"both empty, blank absent", "", "TEST_SETTING=\n", setting_source::absent, "",
         blank_absent},
        {"both blank, blank absent", " ", "TEST_SETTING=\" \\t\"\n", setting_source::absent, "",
         blank_absent},
        {"blank in the file, blank absent", nullptr, "TEST_SETTING=\"  \"\n",
         setting_source::absent, "", blank_absent},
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
        std::ostringstream errors;
        globals::setting const found =
            globals::detail::read_setting("TEST_SETTING", folder.path(), errors, c.blank);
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
// colons in place of the commas, but for a quote left open, which ends with its line.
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
        {"a quote left open ends with its line", "TEST_SETTING=\"a, \nb\", c\n",
         setting_source::settings_file, "a, ", ""},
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
        std::ostringstream errors;
        globals::setting const found =
            globals::detail::read_setting("TEST_SETTING", folder.path(), errors);
        EXPECT_EQ(found.source, c.source);
        EXPECT_EQ(found.value, QString::fromLatin1(c.value));
        EXPECT_EQ(found.problem, c.problem);
    }
}

// The environment's value is taken whole: Qt's reading of the file plays no part.
TEST(Settings, TheEnvironmentsValueIsTakenWhole) {
    settings_folder const folder("TEST_SETTING=@Rect(1 2 3 4)\n");
    qputenv("TABLE_CLIENT_TEST_SETTING", " 1.2, beta \"build\" ");
    std::ostringstream errors;
    globals::setting const found =
        globals::detail::read_setting("TEST_SETTING", folder.path(), errors);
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

namespace {

// The setting TEST_SETTING read from the folder, and what the reading told.
struct reading {
    globals::setting found;
    std::string told;
};

reading read_test_setting(QString const& folder) {
    std::ostringstream errors;
    globals::setting found = globals::detail::read_setting("TEST_SETTING", folder, errors);
    return {std::move(found), errors.str()};
}

std::string settings_file_path(QString const& folder) {
    return QFile::encodeName(folder + "/table_client.ini").toStdString();
}

// Writes the file anew, of a size of its own, so that it tells from what it held before.
void rewrite(QString const& folder, QByteArray const& text) {
    QFile file(folder + "/table_client.ini");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(text), text.size());
}

}  // namespace

// People write the file in UTF-8; Qt writes every character past ASCII as an escape,
// which reads as before, and its byte forms take their bytes as they are.
TEST(SettingsFile, ReadsUTF8) {
    struct utf8_case {
        char const* name;
        char const* file;
        char const* value;  // UTF-8
    };
    utf8_case const cases[] = {
        {"a folder", "TEST_SETTING=/home/j\xc3\xbcrgen/games\n", "/home/j\xc3\xbcrgen/games"},
        {"a version", "TEST_SETTING=caf\xc3\xa9\n", "caf\xc3\xa9"},
        {"past the first plane and quoted with a comma", "TEST_SETTING=\"\xf0\x9f\x82\xa1, b\"\n",
         "\xf0\x9f\x82\xa1, b"},
        {"as Qt writes it", "TEST_SETTING=/home/j\\xfcrgen\n", "/home/j\xc3\xbcrgen"},
        {"bytes", "TEST_SETTING=@ByteArray(j\xc3\xbcrgen)\n", "j\xc3\xbcrgen"},
        {"bytes as Qt writes them", "TEST_SETTING=@ByteArray(j\\xc3\\xbcrgen)\n", "j\xc3\xbcrgen"},
    };
    qunsetenv("TABLE_CLIENT_TEST_SETTING");
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        settings_folder const folder(c.file);
        reading const read = read_test_setting(folder.path());
        EXPECT_EQ(read.found.value, QString::fromUtf8(c.value));
        EXPECT_EQ(read.found.problem, "");
    }
}

// Bytes that are no UTF-8 cannot be the text anyone meant: the setting is told and unset.
TEST(SettingsFile, AValueThatIsNoUTF8IsToldAndUnset) {
    qunsetenv("TABLE_CLIENT_TEST_SETTING");
    settings_folder const folder("TEST_SETTING=/home/j\xfcrgen\n");
    std::ostringstream errors;
    EXPECT_EQ(globals::detail::config_value("TEST_SETTING", folder.path(), errors), "");
    EXPECT_EQ(errors.str(),
              "The setting TEST_SETTING in table_client.ini is not valid UTF-8; it is left "
              "unset\n");
}

TEST(SettingsFile, ALeadingByteOrderMarkIsSkipped) {
    qunsetenv("TABLE_CLIENT_TEST_SETTING");
    settings_folder const folder("\xef\xbb\xbfTEST_SETTING=zz\n");
    reading const read = read_test_setting(folder.path());
    EXPECT_EQ(read.found.source, globals::setting_source::settings_file);
    EXPECT_EQ(read.found.value, "zz");
}

// A quote a person left open ends with its line, which is told once; the lines after it
// are settings of their own.
TEST(SettingsFile, AQuoteLeftOpenEndsWithItsLine) {
    qunsetenv("TABLE_CLIENT_TEST_SETTING");
    qunsetenv("TABLE_CLIENT_OTHER_SETTING");
    settings_folder const folder("[General]\r\nOTHER_SETTING=\"1.2\r\nTEST_SETTING=zz\r\n");
    std::ostringstream errors;
    EXPECT_EQ(globals::detail::config_value("OTHER_SETTING", folder.path(), errors), "1.2");
    EXPECT_EQ(globals::detail::config_value("TEST_SETTING", folder.path(), errors), "zz");
    EXPECT_EQ(errors.str(),
              "Line 2 of table_client.ini leaves a quote open; it ends with the line\n");
}

// A file that exists but cannot be read is one line for the start to stop with, and none
// of its settings is known.
TEST(SettingsFile, AFileThatCannotBeReadIsTold) {
    qunsetenv("TABLE_CLIENT_TEST_SETTING");
    QTemporaryDir const absent;
    EXPECT_EQ(globals::detail::settings_file_problem(absent.path()), "");
    settings_folder const readable("TEST_SETTING=1\n");
    EXPECT_EQ(globals::detail::settings_file_problem(readable.path()), "");

    QTemporaryDir const holding_a_folder;
    ASSERT_TRUE(QDir(holding_a_folder.path()).mkdir("table_client.ini"));
    EXPECT_EQ(globals::detail::settings_file_problem(holding_a_folder.path()),
              "Cannot read the settings file '" + settings_file_path(holding_a_folder.path()) +
                  "': Is a directory");
    reading const read = read_test_setting(holding_a_folder.path());
    EXPECT_EQ(read.found.source, globals::setting_source::settings_file);
    EXPECT_EQ(read.found.value, "");
    EXPECT_EQ(read.found.problem, "cannot be read (Is a directory)");
}

// Permissions do not bind root, who reads every file.
TEST(SettingsFile, AFileWithoutPermissionToReadIsTold) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root reads files without read permission";
    }
    settings_folder const folder("TEST_SETTING=1\n");
    ASSERT_EQ(::chmod(settings_file_path(folder.path()).c_str(), 0), 0);
    EXPECT_EQ(globals::detail::settings_file_problem(folder.path()),
              "Cannot read the settings file '" + settings_file_path(folder.path()) +
                  "': Permission denied");
}

// The file is read in memory: a temporary folder where nothing can be written, /proc,
// changes nothing.
TEST(SettingsFile, NoCopyIsWritten) {
    qunsetenv("TABLE_CLIENT_TEST_SETTING");
    settings_folder const folder("TEST_SETTING=/home/u/games, saved\n");
    QByteArray const saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", "/proc");
    reading const read = read_test_setting(folder.path());
    qputenv("TMPDIR", saved);
    EXPECT_EQ(read.found.value, "/home/u/games, saved");
    EXPECT_EQ(read.found.problem, "");
    EXPECT_EQ(read.told, "");
}

// A setting changes only when the file does; a reading that fails later keeps the last
// one, which is told once.
TEST(SettingsFile, AReadingThatFailsLaterKeepsTheLastOne) {
    qunsetenv("TABLE_CLIENT_TEST_SETTING");
    settings_folder const folder("TEST_SETTING=/home/u/games, saved\n");
    EXPECT_EQ(read_test_setting(folder.path()).found.value, "/home/u/games, saved");
    rewrite(folder.path(), "TEST_SETTING=/home/u/other games\n");
    EXPECT_EQ(read_test_setting(folder.path()).found.value, "/home/u/other games");

    rewrite(folder.path(), "TEST_SETTING=/home/u/third\n");
    reading first_failure;
    reading second_failure;
    {
        descriptors_used_up const used_up;
        first_failure = read_test_setting(folder.path());
        second_failure = read_test_setting(folder.path());
    }
    EXPECT_EQ(first_failure.found.value, "/home/u/other games");
    EXPECT_EQ(first_failure.told, "Cannot read the settings file '" +
                                      settings_file_path(folder.path()) +
                                      "': Too many open files; its settings stay as last read\n");
    EXPECT_EQ(second_failure.found.value, "/home/u/other games");
    EXPECT_EQ(second_failure.told, "");
    EXPECT_EQ(read_test_setting(folder.path()).found.value, "/home/u/third");
}
