#include <gui/manager.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <globals/logger.h>
#include <utilities/runner.h>

using frontend::gui::manager;

namespace {

// Feeds the run loop through a pipe standing in for standard input.
class RunLoop : public testing::Test {
protected:
    void SetUp() override {
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        m_saved_input = ::dup(STDIN_FILENO);
        ::dup2(ends[0], STDIN_FILENO);
        ::close(ends[0]);
        m_writer = ends[1];
    }
    void TearDown() override {
        close_writer();
        ::dup2(m_saved_input, STDIN_FILENO);
        ::close(m_saved_input);
        manager::set_run_result(0);
        manager::set_before_run(nullptr);
        manager::set_closed_streams(false, false);
        manager::create(nullptr);
    }

    void send(std::string const& text) {
        ASSERT_EQ(::write(m_writer, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    void close_writer() {
        if (m_writer >= 0) {
            ::close(m_writer);
            m_writer = -1;
        }
    }

    // Runs the loop with standard error sent to a file; what the run wrote there.
    std::string run_keeping_errors(int expected_result) {
        std::FILE* const errors = std::tmpfile();
        EXPECT_NE(errors, nullptr);
        if (errors == nullptr) {
            return std::string();
        }
        int const saved_errors = ::dup(STDERR_FILENO);
        ::dup2(::fileno(errors), STDERR_FILENO);
        EXPECT_EQ(manager::run(), expected_result);
        ::dup2(saved_errors, STDERR_FILENO);
        ::close(saved_errors);

        std::string text(4096, '\0');
        std::rewind(errors);
        text.resize(std::fread(text.data(), 1, text.size(), errors));
        std::fclose(errors);
        return text;
    }

    // Runs the loop with standard output on `output` and standard error sent to a
    // file; what the run wrote there.
    std::string run_writing_to(int output, int expected_result) {
        std::fflush(stdout);
        int const saved_output = ::dup(STDOUT_FILENO);
        ::dup2(output, STDOUT_FILENO);
        std::string errors = run_keeping_errors(expected_result);
        ::dup2(saved_output, STDOUT_FILENO);
        ::close(saved_output);
        return errors;
    }

    // Standard input from now on: a new pipe that holds `input` and then ends.
    void give_input(std::string const& input) {
        close_writer();
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        ::dup2(ends[0], STDIN_FILENO);
        ::close(ends[0]);
        m_writer = ends[1];
        send(input);
        close_writer();
    }

    int m_saved_input = -1;
    int m_writer = -1;
};

}  // namespace

TEST_F(RunLoop, EndsWhenStandardInputEnds) {
    send("table 3 1 2 1 7\n");
    close_writer();
    EXPECT_EQ(manager::run(), manager::failed_script_result);
}

TEST_F(RunLoop, EndsOnQuitWhileStandardInputStaysOpen) {
    send("first line\n  quit  \nnever read\n");
    EXPECT_EQ(manager::run(), manager::failed_script_result);
}

// The result tells a script that did not play as written from one that did, whether
// the input ends or says "quit"; what comes after "quit" is never read.
TEST_F(RunLoop, GivesTwoAfterAScriptThatDidNotPlayAsWritten) {
    ASSERT_EQ(manager::failed_script_result, 2);
    struct script_case {
        char const* name;
        std::string input;
        int result;
    };
    script_case const cases[] = {
        {"no script", "", 0},
        {"comments and blank lines", "# a comment\n\n", 0},
        {"a table opened and ended", "table 2 7 2 1 11 12\nend 7\n", 0},
        {"a line refused", "# a comment\nsit 7\n", 2},
        {"a line refused before quit", "sit 7\nquit\n", 2},
        {"a line refused after quit", "# a comment\nquit\nsit 7\n", 0},
        {"a table never ended", "table 2 7 2 1 11 12\n", 2},
        {"a table never ended before quit", "table 2 7 2 1 11 12\nquit\nend 7\n", 2},
    };
    for (script_case const& c : cases) {
        SCOPED_TRACE(c.name);
        give_input(c.input);
        run_keeping_errors(c.result);
    }
}

// A script saved with CR line ends, as old Mac editors write them, plays line by line
// as with LF or CRLF.
TEST_F(RunLoop, PlaysTheLinesOfAScriptWithCarriageReturnLineEnds) {
    struct script_case {
        char const* name;
        std::string input;
        std::string errors;
    };
    std::string const refused = "Script line 3 refused: unknown verb \"sit\"\n";
    std::string const never_ended =
        "table 7, opened on script line 2, was never ended and printed no end line\n";
    script_case const cases[] = {
        {"CR", "# a comment\rtable 2 7 2 1 11 12\rsit 7\rend 7\r", refused},
        {"CRLF", "# a comment\r\ntable 2 7 2 1 11 12\r\nsit 7\r\nend 7\r\n", refused},
        {"LF", "# a comment\ntable 2 7 2 1 11 12\nsit 7\nend 7\n", refused},
        {"CR, a table never ended", "# a comment\rtable 2 7 2 1 11 12\r", never_ended},
    };
    for (script_case const& c : cases) {
        SCOPED_TRACE(c.name);
        give_input(c.input);
        EXPECT_EQ(run_keeping_errors(manager::failed_script_result), c.errors);
    }
}

TEST_F(RunLoop, GivesTheSetResultAndCallsTheHookBeforeRunning) {
    frontend::utilities::runner settings;
    manager::create(&settings);
    frontend::utilities::runner* seen = nullptr;
    manager::set_before_run([&] {
        seen = manager::current_runner();
        send("quit\n");
    });
    manager::set_run_result(3);
    EXPECT_EQ(manager::run(), 3);
    EXPECT_EQ(seen, &settings);
}

// A line without an end cannot grow the input buffer without bound: past the
// limit the line is dropped whole (even a "quit" at its end), once reported.
TEST_F(RunLoop, AnOverlongLineIsDroppedWithALineOnStandardError) {
    // The pipe holds less than the line: a writer thread feeds the loop.
    std::thread writer([this] {
        send(std::string(2 * manager::max_input_line, 'x'));
        send(std::string(100, 'x') + "quit\n");
        send("quit\n");
    });
    std::string const errors = run_keeping_errors(manager::failed_script_result);
    writer.join();
    EXPECT_EQ(errors, "Script line 1 refused: a line longer than " +
                          std::to_string(manager::max_input_line) + " bytes\n");
}

// The input's last line is played when the input ends, though no line end follows
// it. Both lines are refused before any director is loaded.
TEST_F(RunLoop, PlaysTheLastLineWithoutALineEnd) {
    send("first line\nend");
    close_writer();
    EXPECT_EQ(
        run_keeping_errors(manager::failed_script_result),
        "Script line 1 refused: unknown verb \"first\"\nScript line 2 refused: no table id\n");
}

TEST(ShutdownLogger, DropsSpdlogsLoggersButKeepsTheSharedLoggerUsable) {
    std::ostringstream output;
    auto const sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(output);
    sink->set_pattern("%v");
    globals::setup_logger({sink});
    spdlog::register_logger(globals::logger);
    globals::logging_enabled = true;

    manager::shutdown_logger();
    EXPECT_EQ(spdlog::get("daily_file_logger"), nullptr);
    globals::logger->info("after shut-down {}", 1);
    EXPECT_EQ(output.str(), "after shut-down 1\n");

    globals::logging_enabled = false;
    globals::setup_logger({});
}

namespace {

// A table opened and ended twice, so two end lines, and a line refused.
std::string const two_end_lines = "table 2 7 2 1 11 12\nend 7\ntable 2 8 2 1 11 12\nend 8\nsit 9\n";

}  // namespace

// An input that cannot be read is no end of the script: it is told once, and the run
// gives 3, before 2 for a script that did not play as written.
TEST_F(RunLoop, TellsAnInputThatCannotBeRead) {
    ASSERT_EQ(manager::stream_failure_result, 3);

    int const folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    ASSERT_GE(::dup2(folder, STDIN_FILENO), 0);
    ::close(folder);
    EXPECT_EQ(run_keeping_errors(manager::stream_failure_result),
              "Cannot read the table script: Is a directory\n");

    give_input("sit 7\n");
    manager::set_closed_streams(true, false);
    EXPECT_EQ(run_keeping_errors(manager::stream_failure_result),
              "Cannot read the table script: Bad file descriptor\n");
}

// End lines that cannot be written are told once, the script plays to its end, and the
// run gives 3, before 2 for the line refused.
TEST_F(RunLoop, TellsEndLinesThatCannotBeWrittenOnce) {
    struct output_case {
        char const* name;
        int (*open_output)();
        bool is_closed;
        char const* reason;
    };
    output_case const cases[] = {
        {"a full device", [] { return ::open("/dev/full", O_WRONLY | O_CLOEXEC); }, false,
         "No space left on device"},
        {"a reader that has gone",
         [] {
             int ends[2];
             EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
             ::close(ends[0]);
             return ends[1];
         },
         false, "Broken pipe"},
        {"closed at the start", [] { return ::open("/dev/null", O_WRONLY | O_CLOEXEC); }, true,
         "Bad file descriptor"},
    };
    // As the client does: a reader that has gone fails the write instead of ending it.
    struct sigaction ignored {};
    ignored.sa_handler = SIG_IGN;
    struct sigaction saved {};
    ASSERT_EQ(::sigaction(SIGPIPE, &ignored, &saved), 0);
    for (output_case const& c : cases) {
        SCOPED_TRACE(c.name);
        int const output = c.open_output();
        ASSERT_GE(output, 0);
        manager::set_closed_streams(false, c.is_closed);
        give_input(two_end_lines);
        std::string const errors = run_writing_to(output, manager::stream_failure_result);
        ::close(output);
        EXPECT_EQ(errors, "Cannot write the end lines: " + std::string(c.reason) +
                              "\nScript line 5 refused: unknown verb \"sit\"\n");
    }
    ::sigaction(SIGPIPE, &saved, nullptr);
}

namespace {

// Standard input as a file that a client before this one read up to `offset`.
void give_file_input(std::string const& content, off_t offset) {
    std::FILE* const file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(content.data(), 1, content.size(), file), content.size());
    std::fflush(file);
    ASSERT_GE(::dup2(::fileno(file), STDIN_FILENO), 0);
    std::fclose(file);
    ASSERT_EQ(::lseek(STDIN_FILENO, offset, SEEK_SET), offset);
}

// At each line that is told at critical level while it is played, where a crash handler
// would set standard input back to; the reader's own offset is kept.
class rewind_sink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<std::pair<std::string, off_t>> seen;

protected:
    void sink_it_(spdlog::details::log_msg const& message) override {
        if (message.level != spdlog::level::critical) {
            return;
        }
        off_t const reading_at = ::lseek(STDIN_FILENO, 0, SEEK_CUR);
        manager::rewind_script_input();
        seen.emplace_back(std::string(message.payload.data(), message.payload.size()),
                          ::lseek(STDIN_FILENO, 0, SEEK_CUR));
        ::lseek(STDIN_FILENO, reading_at, SEEK_SET);
    }
    void flush_() override {}
};

}  // namespace

// A client started again after a crash goes on with the first line whose play had not
// begun, however far the reader read ahead: the line being played counts as played,
// and the offset counts the input's byte-order mark, its CRLF line ends and an
// overlong line, from where the input stood when the reader began.
TEST_F(RunLoop, RewindsAFileInputToTheFirstLineNotPlayed) {
    std::string const read_before = "end 1\n";
    std::string const bom = "\xEF\xBB\xBF";
    // Longer than a read of the reader's past the limit: dropped before its end comes.
    std::string const overlong(manager::max_input_line + 100 * 1000, 'x');
    std::string const content = read_before + bom + "# comment\r\n" + overlong + "\n" +
                                "sit 7\r\ntable 2 7 2 1 11 12\r\nend 7\r\nquit\r\nnever read\n";
    off_t const overlong_line = static_cast<off_t>(content.find('x'));
    off_t const after_sit = static_cast<off_t>(content.find("table 2 7"));
    off_t const quit_line = static_cast<off_t>(content.find("quit"));
    give_file_input(content, static_cast<off_t>(read_before.size()));

    auto const sink = std::make_shared<rewind_sink>();
    sink->set_pattern("%v");
    globals::setup_logger({sink});
    globals::logging_enabled = true;
    int const output = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    EXPECT_EQ(run_writing_to(output, manager::failed_script_result),
              "Script line 2 refused: a line longer than 4194304 bytes\n"
              "Script line 3 refused: unknown verb \"sit\"\n");
    ::close(output);
    globals::logging_enabled = false;
    globals::setup_logger({});

    // An overlong line is passed only once its line end has come.
    std::vector<std::pair<std::string, off_t>> const expected = {
        {"Script line 2 refused: a line longer than 4194304 bytes", overlong_line},
        {"Script line 3 refused: unknown verb \"sit\"", after_sit},
    };
    EXPECT_EQ(sink->seen, expected);
    manager::rewind_script_input();
    EXPECT_EQ(::lseek(STDIN_FILENO, 0, SEEK_CUR), quit_line) << "the quit read is read again";
}
