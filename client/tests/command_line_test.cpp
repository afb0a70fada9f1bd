/*
 * Drives the client's command-line functions through Qt's parser and compares what they leave
 * behind: two process-wide variables, a runner, the shared log's switch and its text. A test
 * declares the options with add_options, parses a list that begins with a program name, and only
 * then applies the options or asks for the refusal message. Parsing reports failure instead of
 * ending the process, so refused input can be checked here too; one test starts the real client to
 * see its exit code and output. The rest covers the instance key, the overwriting of passwords in
 * raw arguments, and the match between the README's option table and the parser's own help.
 * Variables and environment settings outlive a test, so they are put back after use.
 */
#include "command_line.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <globals/logger.h>
#include <test_support/readme_tables.h>
#include <utilities/runner.h>

#include "test_support.h"

namespace {

// Captures what the shared logger writes; logging starts switched off.
class CommandLine : public testing::Test {
protected:
    // apply_options writes these two process-wide variables, so without the reset a later test in
    // the same process would start from this test's values.
    void TearDown() override {
        client::restart_counter = 0;
        client::is_development = false;
    }

    // Parses `arguments` as the client's command line and applies them to `runner`.
    void apply(QStringList const& arguments, frontend::utilities::runner& runner) {
        QCommandLineParser parser;
        client::add_options(parser);
        // Qt skips the first entry as the program name, so without "table_client" the first real
        // option would be lost. A failed assertion returns from this helper only: nothing is
        // applied to the runner, and the calling test goes on to its own checks.
        ASSERT_TRUE(parser.parse(QStringList{"table_client"} + arguments))
            << parser.errorText().toStdString();
        client::apply_options(parser, runner);
    }

    // The pattern "%v" keeps only the message, without time or level, so tests can compare the
    // whole text exactly.
    client_test::log_capture m_log{"%v", false};
};

// One command line and the full state expected after it. Settings that must stay untouched are
// listed with their defaults, so an option that leaks into another setting fails as well.
struct option_case {
    char const* name;
    QStringList arguments;
    int restart_counter;
    bool is_development;
    int timeout;
    char const* username;
    char const* password;
    bool is_logging;
};

}  // namespace

// A value that is no number ends as 0: "-r five" leaves the counter at 0, and "--timeout soon"
// leaves the time-out at 0 even in development mode. A negative number is a number and is kept, so
// -1 arrives as -1.
TEST_F(CommandLine, OptionsReachTheRestartCounterTheRunnerAndTheLog) {
    // clang-format off
    option_case const cases[] = {
        // name, arguments, counter, development, time-out, user name, password, logging
        {"nothing", {}, 0, false, 0, "", "", false},
        {"long name with =", {"--reopen_number=5"}, 5, false, 0, "", "", false},
        {"short name", {"-r", "5"}, 5, false, 0, "", "", false},
        {"not a number", {"-r", "five"}, 0, false, 0, "", "", false},
        {"negative", {"--reopen_number", "-1"}, -1, false, 0, "", "", false},
        {"log alone ignores the development settings",
         {"--log", "--timeout", "30", "--username", "ann", "--password", "pw"},
         0, false, 0, "", "", true},
        {"development passes all three",
         {"--development", "--timeout", "30", "--username", "ann", "--password", "p\xc3\xa4ss"},
         0, true, 30, "ann", "p\xc3\xa4ss", true},
        {"user name without password passes neither",
         {"--development", "--username", "ann"}, 0, true, 0, "", "", true},
        {"password without user name passes neither",
         {"--development", "--password", "pw"}, 0, true, 0, "", "", true},
        {"time-out that is not a number",
         {"--development", "--timeout", "soon"}, 0, true, 0, "", "", true},
    };
    // clang-format on
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Applying options can switch logging on, and the switch outlives the runner. Without this
        // reset, the cases after the "--log" one would find logging already on and pass even if
        // "--development" no longer enabled it.
        globals::logging_enabled = false;
        frontend::utilities::runner runner;
        apply(c.arguments, runner);
        EXPECT_EQ(client::restart_counter, c.restart_counter);
        EXPECT_EQ(client::is_development, c.is_development);
        EXPECT_EQ(runner.is_development(), c.is_development);
        EXPECT_EQ(runner.timeout(), c.timeout);
        EXPECT_EQ(runner.username(), c.username);
        EXPECT_EQ(runner.password(), c.password);
        EXPECT_EQ(globals::logging_enabled.load(), c.is_logging);
    }
}

TEST_F(CommandLine, LoggingOnWritesTheVersionLineAndNeverThePassword) {
    // Must come before the options are applied, because the version line is written while they
    // are. It is unset afterwards so that later tests and child processes do not inherit it.
    qputenv("TABLE_CLIENT_VERSION", "4.5.6");
    frontend::utilities::runner runner;
    apply({"--development", "--username", "ann", "--password", "s3cret"}, runner);
    qunsetenv("TABLE_CLIENT_VERSION");
    // Comparing the whole log, not searching it for the password, also catches any additional
    // line. The user name and password are given together with "--development", the combination in
    // which the runner does receive them.
    EXPECT_EQ(m_log.text(), "frontend version: 4.5.6\n");
}

// The version is a setting: what could break the line or drive a terminal is escaped,
// and a long one is shown whole, so a build's commit stays in the log.
TEST_F(CommandLine, TheVersionLineShowsTheSettingEscaped) {
    struct version_case {
        char const* name;
        QByteArray version;
        std::string line;
    };
    // The expected texts are raw strings: the single escape byte must come out as the four
    // characters \x1b and the line end as the two characters \n, which keeps the log entry on one
    // line. In the last case 63 digits put the three-byte character at bytes 64 to 66, so a cut
    // after 64 bytes would split it.
    version_case const cases[] = {
        {"a line end and a terminal escape", "4.5\x1b[2J\nforged line",
         R"(frontend version: 4.5\x1b[2J\nforged line)"},
        {"an 84-byte version with its commit",
         "4.18.2-beta.3+build.20261218.064102.release.9f86d081884c7d659a2feaa0c55ad015a3bf4f1b",
         "frontend version: "
         "4.18.2-beta.3+build.20261218.064102.release.9f86d081884c7d659a2feaa0c55ad015a3bf4f1b"},
        {"a character past the 64th byte", QByteArray(63, '7') + "\xe2\x82\xac" + "-rc1",
         "frontend version: " + std::string(63, '7') + "\xe2\x82\xac-rc1"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case starts empty, so the comparison below sees this case's line
        // alone.
        client_test::log_capture log{"%v", false};
        qputenv("TABLE_CLIENT_VERSION", c.version);
        frontend::utilities::runner runner;
        apply({"--log"}, runner);
        qunsetenv("TABLE_CLIENT_VERSION");
        EXPECT_EQ(log.text(), c.line + "\n");
    }
}

// The parser hands out the value it keeps; wiping that copy in place leaves the
// password nowhere in the parser either.
TEST_F(CommandLine, ThePasswordIsWipedFromTheParsersCopies) {
    // Covers the separate and the joined spelling. The first two lists lack "--development", so
    // the wipe has to happen even when the password is not passed on to the runner.
    for (QStringList const& arguments :
         {QStringList{"--password", "s3cret"}, QStringList{"--password=s3cret"},
          QStringList{"--development", "--username", "ann", "--password", "s3cret"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        QCommandLineParser parser;
        client::add_options(parser);
        ASSERT_TRUE(parser.parse(QStringList{"table_client"} + arguments));
        frontend::utilities::runner runner;
        client::apply_options(parser, runner);
        // Asks only that the secret is gone, leaving open what the wiped value holds instead.
        EXPECT_FALSE(parser.value("password").contains("s3cret"));
    }
}

TEST_F(CommandLine, QtsParserRefusesUnknownOptionsAndMissingValues) {
    // "--help" belongs with the unknown options because add_options declares no help option; the
    // other two known options here lack their value.
    for (QStringList const& arguments : {QStringList{"--bogus"}, QStringList{"--timeout"},
                                         QStringList{"-r"}, QStringList{"--help"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        QCommandLineParser parser;
        client::add_options(parser);
        EXPECT_FALSE(parser.parse(QStringList{"table_client"} + arguments));
    }
}

// Qt's words stand as they are; the options they quote are the user's text, escaped.
TEST(CommandLineRefusal, ShowsTheOptionsItQuotesEscaped) {
    struct refusal_case {
        char const* name;
        QStringList arguments;
        std::string message;
    };
    refusal_case const cases[] = {
        {"an unknown option", {"--bogus"}, "Vantorin: Unknown option 'bogus'."},
        {"a missing value", {"--timeout"}, "Vantorin: Missing value after '--timeout'."},
        {"a line end and a terminal escape",
         {"--x\x1b[2J\nVantorin: forged"},
         R"(Vantorin: Unknown option 'x\x1b[2J\nVantorin: forged'.)"},
        {"a NUL", {QString("--a") + QChar(0) + "b"}, R"(Vantorin: Unknown option 'a\x00b'.)"},
        {"DEL and a C1 control",
         {QString::fromUtf8("--a\x7f\xc2\x85")},
         R"(Vantorin: Unknown option 'a\x7f\u0085'.)"},
        {"a byte that is no UTF-8, as Qt decodes it",
         {QString::fromLocal8Bit("--a\xff")},
         "Vantorin: Unknown option 'a\xef\xbf\xbd'."},
        {"a backslash", {"--a\\x41"}, R"(Vantorin: Unknown option 'a\\x41'.)"},
        {"an escape in a short option without its value",
         {"-\x1br"},
         R"(Vantorin: Missing value after '-\x1br'.)"},
        {"several", {"--a\x1b", "--b"}, R"(Vantorin: Unknown options: a\x1b, b.)"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        QCommandLineParser parser;
        client::add_options(parser);
        // The message is built from the parser's error, which exists only after a failed parse.
        ASSERT_FALSE(parser.parse(QStringList{"table_client"} + c.arguments));
        EXPECT_EQ(client::refusal_message(parser), c.message);
    }
}

// The client itself, given raw bytes: one line on standard error, and it ends with 1.
TEST(CommandLineRefusal, TheClientPrintsOnePrintableLineAndEndsWith1) {
    client_test::test_folder folder;
    client_test::client_process client(folder.path(), {"--x\x1b[2J\nforged\xff\xc2\x85"},
                                       folder.client_environment("refusal"));
    client_test::child_end const end = client.wait();
    EXPECT_EQ(end.code, 1);
    // The exact match allows one line end, at the very end; the one inside the argument has to
    // arrive as a visible \n.
    EXPECT_EQ(end.errors, "Vantorin: Unknown option 'x\\x1b[2J\\nforged\xef\xbf\xbd\\u0085'.\n");
    EXPECT_EQ(end.output, "");
}

// The colon keeps different pairs apart: "12" and "3" end in 12:3, whereas "1" and "23" would end
// in 1:23.
TEST(InstanceKey, IsTheFixedPrefixThenPartnerColonPackage) {
    EXPECT_EQ(client::instance_key("12", "3"), "Qm7vTzXh3pLa9&^nwR12:3");
    EXPECT_EQ(client::instance_key("", ""), "Qm7vTzXh3pLa9&^nwR:");
}

// The overwriting keeps each argument's length: the six bytes of "s3cret" become six asterisks,
// and in the joined form the text up to the equals sign remains.
TEST(PasswordArguments, AreOverwrittenInTheArgumentVector) {
    struct wipe_case {
        char const* name;
        std::vector<std::string> arguments;
        std::vector<std::string> expected;
    };
    wipe_case const cases[] = {
        {"separate value",
         {"table_client", "--password", "s3cret", "--log"},
         {"table_client", "--password", "******", "--log"}},
        {"joined value",
         {"table_client", "--password=s3cret"},
         {"table_client", "--password=******"}},
        {"no value",
         {"table_client", "--log", "--password"},
         {"table_client", "--log", "--password"}},
        {"other options",
         {"table_client", "--username", "ann", "-r", "2"},
         {"table_client", "--username", "ann", "-r", "2"}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // The wipe writes into the characters themselves, so it gets a copy and the case stays
        // unchanged.
        std::vector<std::string> texts = c.arguments;
        // Holds pointers into the strings of `texts`, which must not be resized or reassigned
        // while they are in use. No null pointer ends the list, so the callee has to stop at the
        // count; the case with "--password" last checks that it does not reach for a following
        // value.
        std::vector<char*> argv;
        for (auto& text : texts) {
            argv.push_back(text.data());
        }
        client::wipe_password_arguments(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(std::vector<std::string>(argv.begin(), argv.end()), c.expected);
    }
}

namespace {

// An option as a user writes it: its names ("-r", "--reopen_number") and whether a value
// follows it.
struct written_option {
    std::vector<std::string> names;
    bool takes_value;
    // Names are compared in order, so "-r, --reopen_number" differs from the same two names
    // reversed.
    bool operator==(written_option const& other) const {
        return names == other.names && takes_value == other.takes_value;
    }
};

// Lets a failed comparison print an option readably, for example "-r --reopen_number <value>",
// instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, written_option const& option) {
    for (std::string const& name : option.names) {
        out << name << ' ';
    }
    return out << (option.takes_value ? "<value>" : "");
}

// The parser's options as its help lists them: "  -r, --reopen_number <reopen_number>".
// The help names the program, which takes an application object.
std::vector<written_option> parsers_options() {
    int argc = 1;
    char program[] = "table_client";
    char* argv[] = {program, nullptr};
    // Qt keeps references to argc and argv for as long as the application object lives, so both
    // are declared before it and outlive it.
    QCoreApplication const application(argc, argv);
    QCommandLineParser parser;
    client::add_options(parser);
    std::vector<written_option> found;
    for (QString const& line : parser.helpText().split('\n')) {
        QStringList const words = line.trimmed().split(' ', Qt::SkipEmptyParts);
        // Drops blank lines, the usage line and headings, leaving the lines that list an option.
        if (words.isEmpty() || !words.front().startsWith('-')) {
            continue;
        }
        written_option option{{}, false};
        // Each word that does not open with "<" is taken as a name, so this reading holds only
        // while options carry no description in the help. The word is copied because removing the
        // comma changes it: "-r," becomes "-r".
        for (QString word : words) {
            if (word.startsWith('<')) {
                option.takes_value = true;
            } else {
                option.names.push_back(word.remove(',').toStdString());
            }
        }
        found.push_back(option);
    }
    return found;
}

}  // namespace

// The README's table of options is the parser's: every option, by all its names, and
// whether it takes a value.
TEST(CommandLineReadme, TheReadmesOptionsAreTheParsers) {
    std::vector<written_option> listed;
    for (test_support::readme_row const& row :
         test_support::readme_table({"option", "value", "what it does"})) {
        listed.push_back({test_support::listed(row.at(0)), !row.at(1).empty()});
    }
    // Order counts as well: the README's rows must follow the order in which the parser's help
    // lists the options.
    EXPECT_EQ(listed, parsers_options());
    // Two empty lists would also be equal, so the count makes sure that something was read. It has
    // to change whenever an option is added or removed.
    EXPECT_EQ(listed.size(), 7u);
}
