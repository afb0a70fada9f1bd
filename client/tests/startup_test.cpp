#include "startup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <spdlog/spdlog.h>

#include <globals/logger.h>
#include <globals/vt_registrator.h>
#include <gui/manager.h>

#include "process.h"
#include "test_support.h"

using client_test::read_text;

namespace {

// In a forked child: standard input from now on is the file's bytes.
void give_standard_input(QString const& path) {
    int const file = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    if (file < 0 || ::dup2(file, STDIN_FILENO) < 0) {
        ::_exit(97);
    }
    ::close(file);
}

// Runs the whole client in a forked child with `arguments`, the settings given in its
// environment and `input`, when given, on its standard input (else it is empty); before the user
// interface runs, the child writes the call-trace ring (newest first) and whether the user
// interface got the client's runner to "before_run.txt", and the shared logger's level to
// "level.txt". `arrange`, when given, runs in the child before the client.
client_test::child_end run_client_in_child(client_test::test_folder const& folder,
                                           std::vector<std::string> arguments, int run_result,
                                           std::map<std::string, std::string> settings = {},
                                           QByteArray const& input = {},
                                           std::function<void()> const& arrange = {}) {
    std::map<std::string, std::string> environment = folder.client_environment("startup");
    environment.insert(settings.begin(), settings.end());
    QString const input_file = folder.file("input.script");
    if (!input.isEmpty()) {
        client_test::write_text(input_file, input);
    }
    return client_test::run_in_child(folder.path(), environment, [&] {
        if (!input.isEmpty()) {
            give_standard_input(input_file);
        }
        if (arrange) {
            arrange();
        }
        client_test::record_starts_in(folder.file("detached.log"));
        std::string const report = folder.file("before_run.txt").toStdString();
        std::string const level = folder.file("level.txt").toStdString();
        frontend::gui::manager::set_run_result(run_result);
        frontend::gui::manager::set_before_run([report, level] {
            std::ofstream out(report);
            for (VTLogInfo const& record : vt_registrator::current_traces()) {
                out << record.file << ' ' << record.function << ' ' << record.line << '\n';
            }
            out << "runner handed over: "
                << (frontend::gui::manager::current_runner() == &client::runner) << '\n';
            std::ofstream(level) << spdlog::level::to_string_view(globals::logger->level()).data();
        });
        std::vector<char*> argv;
        for (auto& argument : arguments) {
            argv.push_back(argument.data());
        }
        int argc = static_cast<int>(argv.size());
        int const result = client::run_client(argc, argv.data());
        std::fflush(nullptr);
        ::_exit(result);
    });
}

// Runs a copy of the real client, with "--log", from the folder "program" in `folder`,
// with `settings_file`, when given, as the "table_client.ini" beside it, and the hand-history
// key setting in its environment, when given. Standard input is empty: a client that starts
// ends at once with 0.
client_test::child_end run_client_copy(client_test::test_folder const& folder,
                                       char const* settings_file, char const* key_variable) {
    QString const program_folder = folder.file("program");
    QString const program = program_folder + "/table_client";
    EXPECT_TRUE(QDir().mkpath(program_folder));
    EXPECT_TRUE(QFile::copy(TABLE_CLIENT_PROGRAM, program));
    if (settings_file != nullptr) {
        client_test::write_text(program_folder + "/table_client.ini", settings_file);
    }
    return client_test::run_in_child(folder.path(), folder.client_environment("startup"), [&] {
        if (key_variable != nullptr) {
            ::setenv("TABLE_CLIENT_HAND_HISTORY_KEY", key_variable, 1);
        } else {
            ::unsetenv("TABLE_CLIENT_HAND_HISTORY_KEY");
        }
        std::string path = QFile::encodeName(program).toStdString();
        std::string log = "--log";
        char* arguments[] = {path.data(), log.data(), nullptr};
        ::execv(path.c_str(), arguments);
        ::_exit(127);
    });
}

QStringList log_files(QString const& folder) {
    return QDir(folder + "/log").entryList(QDir::Files);
}

constexpr char key_forms[] =
    "; it takes a number from 0 to 18446744073709551615: decimal digits, or 0x and "
    "hexadecimal digits, or 0 and octal digits\n";

}  // namespace

TEST(Startup, TheStartupStepsStandOnTheRingWhileTheUserInterfaceRuns) {
    client_test::test_folder folder;
    client_test::child_end const end = run_client_in_child(folder, {"table_client", "--log"}, 3);
    ASSERT_EQ(end.code, 3) << end.output << end.errors;

    QStringList lines = read_text(folder.file("before_run.txt")).split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 10);
    EXPECT_EQ(lines.takeLast(), "runner handed over: 1");
    EXPECT_EQ(lines.mid(lines.size() - 9),
              (QStringList{"main main 256", "main main 254", "main main 251", "main main 249",
                           "main main 247", "main main 245", "main main 243", "main main 238",
                           "main main 215"}));
}

TEST(Startup, LogsToTheDailyFileAndEndsWithTheExitLine) {
    client_test::test_folder folder;
    client_test::child_end const end = run_client_in_child(folder, {"table_client", "--log"}, 3);
    ASSERT_EQ(end.code, 3) << end.output << end.errors;

    QStringList const files = log_files(folder.path());
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(
        QRegularExpression("^daily_file_logger_\\d{4}-\\d{2}-\\d{2}$").match(files[0]).hasMatch())
        << files[0].toStdString();
    QStringList const lines =
        read_text(folder.path() + "/log/" + files[0]).split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.first().endsWith("[info] frontend version: ")) << lines.first().toStdString();
    EXPECT_TRUE(lines.last().endsWith("[info] Exit 3")) << lines.last().toStdString();
}

// The client ends with the user interface's result, and logs it: 2 after a table
// script that did not play as written, whatever result the user interface would give
// else.
TEST(Startup, EndsWithTwoAfterATableScriptThatDidNotPlayAsWritten) {
    struct script_case {
        char const* name;
        QByteArray input;
        int run_result;
        int code;
    };
    script_case const cases[] = {
        {"a comment", "# a comment\nquit\n", 0, 0},
        {"a line refused", "# a comment\nsit 7\n", 0, 2},
        {"a line refused beside another result", "sit 7\n", 3, 2},
        {"another result", "# a comment\n", 3, 3},
    };
    for (script_case const& c : cases) {
        SCOPED_TRACE(c.name);
        client_test::test_folder folder;
        client_test::child_end const end =
            run_client_in_child(folder, {"table_client", "--log"}, c.run_result, {}, c.input);
        EXPECT_EQ(end.code, c.code) << end.errors;
        QStringList const files = log_files(folder.path());
        ASSERT_EQ(files.size(), 1);
        QStringList const lines =
            read_text(folder.path() + "/log/" + files[0]).split('\n', Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines.last().endsWith(QString("[info] Exit %1").arg(c.code)))
            << lines.last().toStdString();
    }
}

TEST(Startup, AnUnusableLogFolderIsReportedOnStandardErrorAndTheClientStillRuns) {
    client_test::test_folder folder;
    client_test::write_text(folder.file("log"), "a file where the log folder belongs");
    client_test::child_end const end = run_client_in_child(folder, {"table_client", "--log"}, 0);
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(end.errors.rfind("Log initialization failed: ", 0), 0u) << end.errors;
    EXPECT_EQ(end.errors.find("Log initialization failed", 1), std::string::npos)
        << "reported once";
    EXPECT_EQ(end.output, "");
    EXPECT_TRUE(QFileInfo::exists(folder.file("before_run.txt")));
}

// Logging stays off without "--log": no log file appears, not even an empty one.
TEST(Startup, WithoutLogNoLogFileIsMade) {
    client_test::test_folder folder;
    client_test::child_end const end = run_client_in_child(folder, {"table_client"}, 0);
    ASSERT_EQ(end.code, 0) << end.output << end.errors;
    EXPECT_FALSE(QFileInfo::exists(folder.file("log")));
    EXPECT_EQ(end.errors, "");
}

TEST(Startup, TheDefaultLocaleRefusesGroupSeparators) {
    QLocale const saved;
    client::set_number_locale();
    QLocale const locale;
    bool is_number = true;
    locale.toInt("1,000", &is_number);
    EXPECT_FALSE(is_number);
    locale.toDouble("1,000.5", &is_number);
    EXPECT_FALSE(is_number);
    EXPECT_EQ(locale.toInt("1000", &is_number), 1000);
    EXPECT_TRUE(is_number);
    QLocale::setDefault(saved);
}

// A key setting that holds no key stops the client before it writes anything: no log
// (even with "--log"), no single-instance lock, one line that names the setting and
// what is wrong, and never the value, which may be one character off the real key.
TEST(Startup, AHandHistoryKeyThatIsNoKeyStopsTheClientBeforeItWritesAnything) {
    struct key_case {
        char const* name;
        char const* value;
        char const* problem;  // "": the client runs
    };
    key_case const cases[] = {
        {"one stray character", "12345678901234567890x",
         "holds a character that is no digit at place 21"},
        {"empty, as templates hold it", "", ""},
        {"past the largest number", "99999999999999999999", "is past the largest number"},
        {"prefix alone", "0x", "holds no digits"},
        {"stray hexadecimal digit", " 0x7c4e1a93d05b26g8",
         "holds a character that is no hexadecimal digit at place 18"},
        {"decimal", "8970011133445566", ""},
        {"hexadecimal", "0x7c4e1a93d05b26f8", ""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        client_test::test_folder folder;
        client_test::child_end const end = run_client_in_child(
            folder, {"table_client", "--log"}, 3, {{"TABLE_CLIENT_HAND_HISTORY_KEY", c.value}});
        EXPECT_EQ(end.output, "");
        if (*c.problem == '\0') {
            EXPECT_EQ(end.code, 3);
            EXPECT_EQ(end.errors, "");
            continue;
        }
        EXPECT_EQ(end.code, 1);
        EXPECT_EQ(end.errors, std::string("The setting TABLE_CLIENT_HAND_HISTORY_KEY ") +
                                  c.problem + key_forms);
        // Only what the test itself made: the child's output and its start record.
        QStringList const made =
            QDir(folder.path())
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
        EXPECT_EQ(made.join(' ').toStdString(), ".stderr .stdout detached.log");
    }
}

// An empty or blank key setting counts as absent, through the environment and through
// table_client.ini alike, and the client starts under the built-in key; any other value
// that holds no key, or that cannot be read, stops it before it writes anything.
TEST(Startup, AnEmptyOrBlankHandHistoryKeyCountsAsAbsent) {
    struct key_case {
        char const* name;
        char const* environment;    // null: unset
        char const* settings_file;  // null: none
        char const* stop_line;      // "": the client starts
    };
    key_case const cases[] = {
        {"unset", nullptr, nullptr, ""},
        {"empty in the environment", "", nullptr, ""},
        {"blank in the environment", " \t ", nullptr, ""},
        {"a key in the environment", "8970011133445566", nullptr, ""},
        {"no key in the environment", "12, 34", nullptr,
         "The setting TABLE_CLIENT_HAND_HISTORY_KEY holds a character that is no digit at "
         "place 3"},
        {"empty in the file", nullptr, "HAND_HISTORY_KEY=\n", ""},
        {"blank in the file", nullptr, "HAND_HISTORY_KEY=\"  \"\n", ""},
        {"a key in the file", nullptr, "HAND_HISTORY_KEY = 0x7c4e1a93d05b26f8\n", ""},
        {"no key in the file", nullptr, "HAND_HISTORY_KEY=12, 34\n",
         "The setting HAND_HISTORY_KEY in table_client.ini holds a character that is no digit "
         "at place 3"},
        {"a file value that cannot be read", nullptr, "HAND_HISTORY_KEY=@12, 34\n",
         "The setting HAND_HISTORY_KEY in table_client.ini cannot be read as one text: a part "
         "of it between commas begins with @"},
        {"empty in the environment, no key in the file", "", "HAND_HISTORY_KEY=zz\n",
         "The setting HAND_HISTORY_KEY in table_client.ini holds a character that is no digit "
         "at place 1"},
        {"no key in the file after a byte-order mark", nullptr, "\xEF\xBB\xBFHAND_HISTORY_KEY=zz\n",
         "The setting HAND_HISTORY_KEY in table_client.ini holds a character that is no digit "
         "at place 1"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        client_test::test_folder folder;
        client_test::child_end const end = run_client_copy(folder, c.settings_file, c.environment);
        EXPECT_EQ(end.output, "");
        if (*c.stop_line == '\0') {
            EXPECT_EQ(end.code, 0);
            EXPECT_EQ(end.errors, "");
            continue;
        }
        EXPECT_EQ(end.code, 1);
        EXPECT_EQ(end.errors, c.stop_line + std::string(key_forms));
        EXPECT_FALSE(QFileInfo::exists(folder.file("log")));
    }
}

// A settings file that cannot be read may hold any key: the client stops before it
// writes anything, whatever the environment says.
TEST(Startup, ASettingsFileThatCannotBeReadStopsTheClient) {
    client_test::test_folder folder;
    QString const settings_file = folder.file("program/table_client.ini");
    ASSERT_TRUE(QDir().mkpath(settings_file));
    client_test::child_end const end = run_client_copy(folder, nullptr, "8970011133445566");
    EXPECT_EQ(end.code, 1);
    EXPECT_EQ(end.output, "");
    EXPECT_EQ(end.errors, "Cannot read the settings file '" +
                              QFile::encodeName(settings_file).toStdString() +
                              "': Is a directory\n");
    EXPECT_FALSE(QFileInfo::exists(folder.file("log")));
}

// A log level setting that names no level is told once, at the start, and the log goes
// on at info; the client runs.
TEST(Startup, ALogLevelThatNamesNoLevelIsToldOnceAndTheLogGoesOnAtInfo) {
    struct level_case {
        char const* name;
        char const* value;
        char const* level;
        char const* warning;  // "": none
    };
    level_case const cases[] = {
        {"unknown word", "loud", "info", "\"loud\""},
        {"empty", "", "info", "\"\""},
        {"escape sequence", "de\x1b[2Jbug", "info", "\"de\\x1b[2Jbug\""},
        {"capitals and white space", " Warning\n", "warning", ""},
        {"spdlog's short name", "err", "error", ""},
        {"off", "off", "off", ""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        client_test::test_folder folder;
        client_test::child_end const end = run_client_in_child(
            folder, {"table_client", "--log"}, 0, {{"TABLE_CLIENT_LOG_LEVEL", c.value}});
        EXPECT_EQ(end.code, 0);
        EXPECT_EQ(end.output, "");
        std::string const expected =
            *c.warning == '\0'
                ? std::string()
                : std::string("The setting TABLE_CLIENT_LOG_LEVEL ") + c.warning +
                      " names no level; it takes trace, debug, info, warning, error, critical or "
                      "off: the log goes on at info\n";
        EXPECT_EQ(end.errors, expected);
        EXPECT_EQ(read_text(folder.file("level.txt")), c.level);
    }
}

// A thread the client cannot start (a process or memory limit) is told, and the client
// runs on and logs without it.
TEST(Startup, AFlushThreadThatCannotStartIsToldAndTheClientRunsOn) {
    client_test::test_folder folder;
    client_test::child_end const end =
        run_client_in_child(folder, {"table_client", "--log"}, 0, {}, {}, [] {
            client::set_flush_thread_start(
                [] { throw std::system_error(EAGAIN, std::generic_category()); });
        });
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(end.errors,
              "Cannot start the log's flush thread: Resource temporarily unavailable; the log "
              "goes on, each entry written as it is logged\n");
    QStringList const files = log_files(folder.path());
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(read_text(folder.path() + "/log/" + files[0]).endsWith("[info] Exit 0\n"));
}

namespace {

// In a forked child: `descriptor` from now on is the file at `path`, opened with `flags`.
void reopen(int descriptor, char const* path, int flags) {
    int const file = ::open(path, flags | O_CLOEXEC);
    if (file < 0 || ::dup2(file, descriptor) < 0) {
        ::_exit(97);
    }
    ::close(file);
}

}  // namespace

// A standard stream that is closed, or that the script cannot be read from or its end
// lines written to, is told once on standard error where that is open, and the client
// ends with 3. Nothing the client opens takes a closed stream's place: no script is read
// from its lock or log, no end line or message lands in them.
TEST(Startup, AStandardStreamThatFailsTheScriptIsToldAndEndsTheClientWithThree) {
    struct stream_case {
        char const* name;
        void (*arrange)();
        char const* told;
    };
    stream_case const cases[] = {
        {"input closed", [] { ::close(STDIN_FILENO); },
         "Cannot read the table script: Bad file descriptor\n"},
        {"input a folder", [] { reopen(STDIN_FILENO, ".", O_RDONLY | O_DIRECTORY); },
         "Cannot read the table script: Is a directory\n"},
        {"input and error closed",
         [] {
             ::close(STDIN_FILENO);
             ::close(STDERR_FILENO);
         },
         ""},
        {"output closed",
         [] {
             reopen(STDIN_FILENO, "input.script", O_RDONLY);
             ::close(STDOUT_FILENO);
         },
         "Cannot write the end lines: Bad file descriptor\n"},
        {"output and error closed",
         [] {
             reopen(STDIN_FILENO, "input.script", O_RDONLY);
             ::close(STDOUT_FILENO);
             ::close(STDERR_FILENO);
         },
         ""},
        {"output a full device",
         [] {
             reopen(STDIN_FILENO, "input.script", O_RDONLY);
             reopen(STDOUT_FILENO, "/dev/full", O_WRONLY);
         },
         "Cannot write the end lines: No space left on device\n"},
        {"output a pipe whose reader has gone",
         [] {
             reopen(STDIN_FILENO, "input.script", O_RDONLY);
             int ends[2];
             if (::pipe(ends) != 0 || ::dup2(ends[1], STDOUT_FILENO) < 0) {
                 ::_exit(97);
             }
             ::close(ends[0]);
             ::close(ends[1]);
         },
         "Cannot write the end lines: Broken pipe\n"},
    };
    for (stream_case const& c : cases) {
        SCOPED_TRACE(c.name);
        client_test::test_folder folder;
        client_test::write_text(folder.file("input.script"), "table 2 7 2 1 11 12\nend 7\n");
        client_test::child_end const end =
            client_test::run_in_child(folder.path(), folder.client_environment("startup"), [&] {
                c.arrange();
                std::string program = TABLE_CLIENT_PROGRAM;
                std::string log = "--log";
                char* arguments[] = {program.data(), log.data(), nullptr};
                ::execv(program.c_str(), arguments);
                ::_exit(127);
            });
        EXPECT_EQ(end.code, 3);
        EXPECT_EQ(end.errors, c.told);
        QStringList const files = log_files(folder.path());
        ASSERT_EQ(files.size(), 1);
        QStringList const lines =
            read_text(folder.path() + "/log/" + files[0]).split('\n', Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty());
        for (QString const& line : lines) {
            EXPECT_TRUE(line.startsWith('[')) << "in the log: " << line.toStdString();
        }
        EXPECT_TRUE(lines.last().endsWith("[info] Exit 3")) << lines.last().toStdString();
    }
}
