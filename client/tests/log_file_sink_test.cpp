#include "log_file_sink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <spdlog/details/log_msg.h>

#include "test_support.h"

using client::log_file_sink;
using spdlog::log_clock;

namespace {

// A local time, as the log's dates and rotation count.
log_clock::time_point local(int year, int month, int day, int hour, int minute, int second) {
    std::tm date{};
    date.tm_year = year - 1900;
    date.tm_mon = month - 1;
    date.tm_mday = day;
    date.tm_hour = hour;
    date.tm_min = minute;
    date.tm_sec = second;
    date.tm_isdst = -1;
    return log_clock::from_time_t(std::mktime(&date));
}

// The log of one client in the folder: "log/daily_file_logger_<date>", entries as
// their bare text, the time the test's.
class client_log {
public:
    client_log(client_test::test_folder const& folder, log_clock::time_point const& now)
        : m_sink(std::make_shared<log_file_sink>(
              QFile::encodeName(folder.file("log/daily_file_logger")).toStdString(),
              [&now] { return now; })) {
        m_sink->set_pattern("%v");
    }

    void log(std::string const& text, log_clock::time_point at) {
        spdlog::details::log_msg message("daily_file_logger", spdlog::level::info, text);
        message.time = at;
        m_sink->log(message);
    }

private:
    std::shared_ptr<log_file_sink> m_sink;
};

QString log_file(client_test::test_folder const& folder, char const* date) {
    return folder.file(QString("log/daily_file_logger_") + date);
}

}  // namespace

// Clients of several partners started in one folder share the day's file: each entry
// is in the file, whole, as soon as it is logged, a long crash report as much as a
// short line, however their entries alternate.
TEST(LogFileSink, ClientsSharingTheFileKeepEachEntryWhole) {
    client_test::test_folder folder;
    log_clock::time_point const now = local(2026, 12, 18, 11, 4, 54);
    client_log first(folder, now);
    client_log second(folder, now);
    std::string report = "Terminating programm with signal SIGSEGV.\nStack Trace:\n";
    for (int line = 1; line <= 400; ++line) {
        report += "#" + std::to_string(line) + ". holdem_director: play_step: 42\n";
    }

    std::string expected;
    for (int entry = 1; entry <= 300; ++entry) {
        std::string const short_entry = "first " + std::to_string(entry);
        first.log(short_entry, now);
        expected += short_entry + "\n";
        std::string const other_entry =
            entry % 100 == 0 ? report : "second " + std::string(entry % 37, '-');
        second.log(other_entry, now);
        expected += other_entry + "\n";
        ASSERT_EQ(client_test::read_text(log_file(folder, "2026-12-18")).size(), expected.size())
            << "after entry " << entry;
    }
    EXPECT_TRUE(client_test::read_text(log_file(folder, "2026-12-18")).toStdString() == expected)
        << "the entries mixed";
}

// The day's file is appended to, never truncated; it changes only with a message at
// or after 23:59, and is named after that message's date: until the next 23:59 the
// messages of the new day go on to the file of the one before.
TEST(LogFileSink, ChangesFileOnlyWithAMessageAtOrAfterTheRotationTime) {
    client_test::test_folder folder;
    client_test::write_text(log_file(folder, "2026-12-18"), "an earlier run\n");
    log_clock::time_point now = local(2026, 12, 18, 10, 0, 0);
    client_log log(folder, now);

    struct message_case {
        log_clock::time_point at;
        char const* text;
    };
    message_case const messages[] = {
        {local(2026, 12, 18, 10, 0, 0), "morning"},
        {local(2026, 12, 18, 23, 58, 59), "before the rotation"},
        {local(2026, 12, 18, 23, 59, 0), "at the rotation"},
        {local(2026, 12, 19, 8, 0, 0), "the next morning"},
        {local(2026, 12, 19, 23, 59, 30), "after the next rotation"},
    };
    for (message_case const& message : messages) {
        now = message.at;
        log.log(message.text, message.at);
    }
    EXPECT_EQ(client_test::read_text(log_file(folder, "2026-12-18")).toStdString(),
              "an earlier run\nmorning\nbefore the rotation\nat the rotation\nthe next morning\n");
    EXPECT_EQ(client_test::read_text(log_file(folder, "2026-12-19")).toStdString(),
              "after the next rotation\n");
}

// Whatever else stands at the file's name is told once, at once, and the client goes
// on without its log: a FIFO would hold the start in its open until a reader came.
TEST(LogFileSink, UsesOnlyARegularFileAndNeverWaitsToOpenOne) {
    struct place_case {
        char const* name;
        void (*make)(QString const& log_folder, std::string const& file);
        char const* reason;
    };
    place_case const cases[] = {
        {"a FIFO",
         [](QString const&, std::string const& file) {
             ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
         },
         "not a regular file"},
        {"a link to a device",
         [](QString const&, std::string const& file) {
             ASSERT_EQ(::symlink("/dev/null", file.c_str()), 0);
         },
         "not a regular file"},
        {"a folder",
         [](QString const&, std::string const& file) { ASSERT_EQ(::mkdir(file.c_str(), 0700), 0); },
         "Is a directory"},
        {"a file where the log folder belongs",
         [](QString const& log_folder, std::string const&) {
             ASSERT_TRUE(QDir(log_folder).removeRecursively());
             client_test::write_text(log_folder, "not a folder");
         },
         "Not a directory"},
    };
    for (place_case const& c : cases) {
        SCOPED_TRACE(c.name);
        client_test::test_folder folder;
        QString const file = log_file(folder, "2026-12-18");
        ASSERT_TRUE(QDir().mkpath(folder.file("log")));
        std::string const file_path = QFile::encodeName(file).toStdString();
        c.make(folder.file("log"), file_path);
        log_clock::time_point const now = local(2026, 12, 18, 10, 0, 0);

        client_test::error_capture errors;
        {
            client_log log(folder, now);
            log.log("first", now);
            log.log("second", now);
        }
        EXPECT_EQ(errors.text(), "Log initialization failed: Failed opening file " + file_path +
                                     " for writing: " + c.reason + "\n");
    }
}
