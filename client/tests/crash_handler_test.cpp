#include "crash_handler.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>
#include <spdlog/sinks/base_sink.h>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <globals/logger.h>
#include <globals/signal_stack.h>
#include <globals/stack_tracer.h>
#include <globals/vt_registrator.h>
#include <gui/manager.h>

#include "command_line.h"
#include "log_file_sink.h"
#include "test_support.h"

using client_test::child_end;
using client_test::path_bytes;

namespace {

class CrashReport : public testing::Test {
protected:
    void SetUp() override { vt_registrator::set_capacities(8, 4); }
    void TearDown() override { vt_registrator::set_capacities(1024, 256); }
};

}  // namespace

TEST_F(CrashReport, EmptyRingsGiveTheTwoHeadingsOnly) {
    EXPECT_EQ(client::build_crash_report(), "Stack Trace:\n\nEvents log:\n");
    vt_registrator::set_capacities(0, 0);
    vt_registrator::push(VTLogInfo(1, "f", "g", "", ""));
    vt_registrator::push_event("e_poker_step");
    EXPECT_EQ(client::build_crash_report(), "Stack Trace:\n\nEvents log:\n");
}

TEST_F(CrashReport, ListsNewestFirstWithLabelsDetailsAndBackslashesInTextsOnly) {
    vt_registrator::push(VTLogInfo(215, "main", "main", "", ""));
    vt_registrator::push(VTLogInfo(83, "events/inc/events/event", "leave1", "", "C:\\dir\\f"));
    vt_registrator::push(VTLogInfo(7, "a\\file", "f\\n", "la\\bel", ""));
    vt_registrator::push_event("e_poker_step");
    vt_registrator::push_event("path\\to");
    EXPECT_EQ(client::build_crash_report(),
              "Stack Trace:\n"
              "#1. la\\bel a\\file: f\\n: 7\n"
              "#2. events/inc/events/event: leave1: 83, C:=dir=f\n"
              "#3. main: main: 215\n"
              "\n"
              "Events log:\n"
              "#1. path=to\n"
              "#2. e_poker_step\n");
}

TEST_F(CrashReport, AWrappedRingReadsNewestFirst) {
    vt_registrator::set_capacities(4, 4);
    for (int line = 1; line <= 5; ++line) {
        vt_registrator::push(VTLogInfo(line, "f", "g", "", ""));
    }
    EXPECT_EQ(client::build_crash_report(),
              "Stack Trace:\n#1. f: g: 5\n#2. f: g: 4\n#3. f: g: 3\n\nEvents log:\n");
}

// Texts longer than a slot keeps are cut, not lost from the report.
TEST_F(CrashReport, LongTextsAreCutToTheSlotSizes) {
    std::string const long_detail(vt_registrator::detail_bytes + 40, 'd');
    vt_registrator::push(VTLogInfo(3, "f", "g", "", long_detail));
    EXPECT_EQ(client::build_crash_report(), "Stack Trace:\n#1. f: g: 3, " +
                                                std::string(vt_registrator::detail_bytes, 'd') +
                                                "\n\nEvents log:\n");
}

namespace {

struct crash_case {
    char const* name;
    int signal;
    int restart_counter;
    char const* signal_name;  // "" when no report is expected
    char const* restart;      // the restart's arguments, "" when none is expected
};

std::ostream& operator<<(std::ostream& out, crash_case const& c) {
    return out << c.name;
}

// A crash in a forked child: `arrange` runs, the handler is installed, a scope and
// an event stand on the rings, and `crash` ends the child. Restarts are recorded in
// "detached.log" instead of run, unless asked; a restart of this test program that
// does run runs no test.
client_test::child_end crash_in_child(
    client_test::test_folder const& folder, int restart_counter, std::function<void()> const& crash,
    client_test::start_mode starts = client_test::start_mode::recorded,
    std::function<void()> const& arrange = [] {}) {
    std::map<std::string, std::string> environment = folder.client_environment("crash");
    environment["GTEST_FILTER"] = "None.None";
    return client_test::run_in_child(folder.path(), environment, [&] {
        if (starts == client_test::start_mode::recorded) {
            client_test::record_starts_in(folder.file("detached.log"));
        }
        arrange();
        client::restart_counter = restart_counter;
        client::install_signal_handlers();
        stack_tracer_utility::VTStackLoggerInserter const trace(7, "crash_test", "child", "", "");
        vt_registrator::push_event("e_crash_test");
        crash();
    });
}

std::string canonical(client_test::test_folder const& folder) {
    return path_bytes(QDir(folder.path()).canonicalPath());
}

std::string restart_line(client_test::test_folder const& folder, std::string const& arguments) {
    return canonical(folder) + "\t" + arguments + "\n";
}

std::string recorded_starts(client_test::test_folder const& folder) {
    return client_test::read_bytes(path_bytes(folder.file("detached.log")));
}

// In a forked child, before the handler is installed.
void enter(std::string const& folder) {
    if (::chdir(folder.c_str()) != 0) {
        ::_exit(95);
    }
}

// The program this test runs as, which a crash restart starts.
std::string started_program() {
    return path_bytes(QFile::symLinkTarget("/proc/self/exe"));
}

void expect_report(std::string const& errors, std::string const& signal_name, int counter) {
    std::string const header =
        "Terminating programm with signal " + signal_name + ". Available ram size ";
    std::string const rest = " Mb. This is the case, when REOPENING(" + std::to_string(counter) +
                             ") client!!!\nStack Trace:\n#1. crash_test: child: 7\n";
    EXPECT_NE(errors.find("Assertion failed in main: void terminate(int): 85\n" + header),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find(rest), std::string::npos) << errors;
    EXPECT_NE(errors.find("Events log:\n#1. e_crash_test\n"), std::string::npos) << errors;
}

class CrashHandler : public testing::TestWithParam<crash_case> {};

}  // namespace

TEST_P(CrashHandler, ReportsAndRestartsAsTheSignalAndCounterAsk) {
    crash_case const& c = GetParam();
    client_test::test_folder folder;
    child_end const end = crash_in_child(folder, c.restart_counter, [&] { std::raise(c.signal); });

    EXPECT_EQ(end.code, 1);
    EXPECT_EQ(recorded_starts(folder), *c.restart ? restart_line(folder, c.restart) : "");
    if (*c.signal_name) {
        expect_report(end.errors, c.signal_name, c.restart_counter);
    } else {
        EXPECT_EQ(end.errors, "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Signals, CrashHandler,
    testing::Values(
        crash_case{"SegmentationFaultRestarts", SIGSEGV, 0, "SIGSEGV", "--reopen_number=1"},
        crash_case{"CounterTwelveStillRestarts", SIGSEGV, 12, "SIGSEGV", "--reopen_number=13"},
        crash_case{"CounterThirteenEndsQuietly", SIGSEGV, 13, "", ""},
        crash_case{"NegativeCounterEndsQuietly", SIGSEGV, -1, "", ""},
        crash_case{"AbortRestarts", SIGABRT, 2, "SIGABRT", "--reopen_number=3"},
        crash_case{"IllegalInstructionRestarts", SIGILL, 0, "SIGILL", "--reopen_number=1"},
        crash_case{"FloatingPointFaultRestarts", SIGFPE, 0, "SIGFPE", "--reopen_number=1"},
        crash_case{"TerminationRequestReportsWithoutRestart", SIGTERM, 0, "SIGTERM", ""},
        crash_case{"HangUpReportsWithoutRestart", SIGHUP, 0, "SIGHUP", ""},
        crash_case{"InterruptReportsWithoutRestart", SIGINT, 4, "SIGINT", ""}),
    [](testing::TestParamInfo<crash_case> const& info) { return std::string(info.param.name); });

// A restart that cannot start (here its working folder is gone) is told on standard
// error after the report, with the errno as a number; the crash still ends with 1.
TEST(CrashRestart, ARestartThatCannotStartIsTold) {
    client_test::test_folder folder;
    std::string const gone = canonical(folder) + "/gone";
    ASSERT_EQ(::mkdir(gone.c_str(), 0755), 0);

    child_end const end = crash_in_child(
        folder, 0,
        [&] {
            ::rmdir(gone.c_str());
            std::raise(SIGSEGV);
        },
        client_test::start_mode::real, [&] { enter(gone); });

    EXPECT_EQ(end.code, 1);
    expect_report(end.errors, "SIGSEGV", 0);
    std::string const told = "Cannot start the client '" + started_program() + "': error " +
                             std::to_string(ENOENT) + "\n";
    EXPECT_NE(end.errors.find(told, end.errors.find("Events log:")), std::string::npos)
        << end.errors;
}

// A restart whose process is killed before the client runs, or stuck before it, is
// told on standard error after the report, and the crash still ends with 1. The
// restart is of the program that crashed: a program of the same name in the working
// folder, which anyone who can write there may have put there, is not the one named.
TEST(CrashRestart, ARestartThatDiesOrHangsIsTold) {
    for (auto const& c : client_test::start_fault_cases()) {
        SCOPED_TRACE(c.name);
        client_test::test_folder folder;
        QString const planted =
            QDir(folder.path()).canonicalPath() + "/" + client_test::program_name();
        client_test::write_text(planted, "#!/bin/sh\n");
        ASSERT_EQ(::chmod(QFile::encodeName(planted).constData(), 0755), 0);

        child_end const end = crash_in_child(
            folder, 0,
            [&] {
                c.arrange();
                std::raise(SIGSEGV);
            },
            client_test::start_mode::real);

        EXPECT_EQ(end.code, 1);
        expect_report(end.errors, "SIGSEGV", 0);
        std::string const told = c.told(started_program()) + "\n";
        EXPECT_NE(end.errors.find(told, end.errors.find("Events log:")), std::string::npos)
            << end.errors;
    }
}

// Started in a folder whose name is no UTF-8 (as older systems and archives make
// them), the client is started again in that very folder.
TEST(CrashRestart, AFolderWhoseNameIsNoUtf8IsKeptByItsBytes) {
    client_test::test_folder folder;
    std::string const latin = canonical(folder) + "/lat\xe9n";
    ASSERT_EQ(::mkdir(latin.c_str(), 0755), 0);

    child_end const end = crash_in_child(
        folder, 0, [] { std::raise(SIGSEGV); }, client_test::start_mode::recorded,
        [&] { enter(latin); });

    EXPECT_EQ(end.code, 1);
    EXPECT_EQ(recorded_starts(folder), latin + "\t--reopen_number=1\n");
    ::rmdir(latin.c_str());
}

namespace {

// A sink that faults when the script's line 2 is refused, while it is being played.
class faulting_on_line_two final : public spdlog::sinks::base_sink<std::mutex> {
protected:
    void sink_it_(spdlog::details::log_msg const& message) override {
        if (std::string_view(message.payload.data(), message.payload.size())
                .rfind("Script line 2 refused", 0) == 0) {
            std::raise(SIGSEGV);
        }
    }
    void flush_() override {}
};

}  // namespace

// A crash while a script file plays: the restarted client shares standard input and
// goes on with the line after the one in play, not after what the crashed one had
// read ahead.
TEST(CrashRestart, AScriptFileGoesOnAfterTheLineInPlay) {
    client_test::test_folder folder;
    client_test::write_text(folder.file("script"), "sit 1\nsit 2\nsit 3\nsit 4\n");
    int const script = ::open(path_bytes(folder.file("script")).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(script, 0);

    child_end const end = crash_in_child(
        folder, 0,
        [] {
            globals::setup_logger({std::make_shared<faulting_on_line_two>()});
            globals::logging_enabled = true;
            static int argc = 1;
            static char name[] = "client_tests";
            static char* argv[] = {name, nullptr};
            frontend::gui::manager::create_application(argc, argv);
            frontend::gui::manager::run();
        },
        client_test::start_mode::recorded, [script] { ::dup2(script, STDIN_FILENO); });

    EXPECT_EQ(end.code, 1);
    EXPECT_EQ(recorded_starts(folder), restart_line(folder, "--reopen_number=1"));
    off_t const line_three = static_cast<off_t>(std::string("sit 1\nsit 2\n").size());
    EXPECT_EQ(::lseek(script, 0, SEEK_CUR), line_three);
    ::close(script);
}

// A closed terminal sends SIGHUP: the client ends as on SIGTERM, and what it had
// logged but not yet written reaches the log file with the report.
TEST(HangUp, EndsTheClientWithItsLogKept) {
    client_test::test_folder folder;
    child_end const end = crash_in_child(folder, 0, [] {
        globals::setup_logger({std::make_shared<client::log_file_sink>("log/daily_file_logger")});
        globals::logging_enabled = true;
        globals::logger->info("logged before the hang-up");
        std::raise(SIGHUP);
    });

    EXPECT_EQ(end.code, 1);
    expect_report(end.errors, "SIGHUP", 0);
    EXPECT_EQ(recorded_starts(folder), "");
    QStringList const logs = QDir(folder.file("log")).entryList(QDir::Files);
    ASSERT_EQ(logs.size(), 1);
    std::string const log = client_test::read_text(folder.file("log/" + logs[0])).toStdString();
    std::size_t const logged = log.find("logged before the hang-up");
    EXPECT_NE(logged, std::string::npos) << log;
    EXPECT_NE(log.find("Terminating programm with signal SIGHUP", logged), std::string::npos)
        << log;
}

// A client started to outlive its terminal (nohup) keeps ignoring SIGHUP.
TEST(HangUp, AnIgnoredHangUpStaysIgnored) {
    client_test::test_folder folder;
    child_end const end = crash_in_child(
        folder, 0, [] { std::raise(SIGHUP); }, client_test::start_mode::recorded,
        [] { std::signal(SIGHUP, SIG_IGN); });

    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(end.errors, "");
    EXPECT_EQ(recorded_starts(folder), "");
}

namespace {

// A crash read that stops after the call traces, holding the rings' lock: for
// good, or until it raises a fault itself.
class lock_holder final : public vt_crash_reader {
public:
    explicit lock_holder(bool is_faulting) : m_is_faulting(is_faulting) {}
    void trace(vt_trace_view const&) noexcept override {}
    void events_start() noexcept override {
        if (m_is_faulting) {
            std::raise(SIGSEGV);
        }
        is_holding = true;
        for (;;) {
            ::pause();
        }
    }
    void event(std::string_view) noexcept override {}

    std::atomic<bool> is_holding{false};

private:
    bool m_is_faulting;
};

// A sink that faults while spdlog holds its lock and the gate's.
class faulting_sink final : public spdlog::sinks::base_sink<std::mutex> {
protected:
    void sink_it_(spdlog::details::log_msg const&) override { std::raise(SIGSEGV); }
    void flush_() override {}
};

struct busy_case {
    char const* name;
    void (*crash)();
};

busy_case const busy_cases[] = {
    {"a fault on a worker while another thread holds the rings' lock",
     [] {
         static lock_holder holder(false);
         std::thread([] { vt_registrator::read_for_crash(holder); }).detach();
         while (!holder.is_holding) {
             std::this_thread::yield();
         }
         std::thread([] { std::raise(SIGSEGV); }).join();
     }},
    {"a fault while the faulting thread holds the rings' lock",
     [] {
         lock_holder holder(true);
         vt_registrator::read_for_crash(holder);
     }},
    {"a fault inside a log call, with the logger's locks held",
     [] {
         globals::setup_logger({std::make_shared<faulting_sink>()});
         globals::logging_enabled = true;
         std::thread([] { globals::logger->info("about to fault"); }).join();
     }},
};

}  // namespace

// Whatever the threads hold when the fault comes, the report reads the rings
// without waiting, takes none of the logger's locks before the restart, and the
// client starts again.
TEST(CrashWhileBusy, TheClientStartsAgainWhateverTheThreadsHold) {
    for (auto const& c : busy_cases) {
        SCOPED_TRACE(c.name);
        client_test::test_folder folder;
        child_end const end = crash_in_child(folder, 3, c.crash);
        EXPECT_EQ(end.code, 1);
        EXPECT_EQ(recorded_starts(folder), restart_line(folder, "--reopen_number=4"));
        expect_report(end.errors, "SIGSEGV", 3);
    }
}

// Two threads fault together: one of them reports and restarts, the other waits.
TEST(CrashWhileBusy, TwoThreadsFaultingTogetherRestartOnce) {
    client_test::test_folder folder;
    child_end const end = crash_in_child(folder, 0, [] {
        std::atomic<int> ready{0};
        auto const fault = [&](int signal) {
            ++ready;
            while (ready < 2) {
            }
            std::raise(signal);
        };
        std::thread first(fault, SIGSEGV);
        std::thread second(fault, SIGABRT);
        first.join();
        second.join();
    });
    EXPECT_EQ(end.code, 1);
    EXPECT_EQ(recorded_starts(folder), restart_line(folder, "--reopen_number=1"));
    std::size_t const first_report = end.errors.find("Terminating programm");
    ASSERT_NE(first_report, std::string::npos) << end.errors;
    EXPECT_EQ(end.errors.find("Terminating programm", first_report + 1), std::string::npos);
}

namespace {

// Standard error becomes a full pipe that nobody reads: every write to it blocks.
void fill_standard_error() {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
    char const filler[4096] = {};
    while (::write(ends[1], filler, sizeof filler) > 0) {
    }
    ::fcntl(ends[1], F_SETFL, 0);
    ::dup2(ends[1], STDERR_FILENO);
}

}  // namespace

// The report cannot be written (standard error is a full pipe nobody reads): the
// watchdog starts the client again and ends the process.
TEST(CrashWhileBusy, TheWatchdogRestartsAStuckReport) {
    client_test::test_folder folder;
    child_end const end = crash_in_child(folder, 5, [] {
        client::set_watchdog_delay(std::chrono::milliseconds(50));
        fill_standard_error();
        std::raise(SIGSEGV);
    });
    EXPECT_EQ(end.code, 1);
    EXPECT_EQ(recorded_starts(folder), restart_line(folder, "--reopen_number=6"));
}

// The report cannot be written and the restart the watchdog then makes is stuck
// before the client runs: the start's own bound still ends the process.
TEST(CrashWhileBusy, TheWatchdogsOwnRestartIsBounded) {
    client_test::test_folder folder;
    child_end const end = crash_in_child(
        folder, 5,
        [] {
            client::set_watchdog_delay(std::chrono::milliseconds(50));
            frontend::gui::manager::set_start_fault(frontend::gui::start_fault::grandchild_hangs);
            frontend::gui::manager::set_start_answer_bound(std::chrono::milliseconds(100));
            fill_standard_error();
            std::raise(SIGSEGV);
        },
        client_test::start_mode::real);
    EXPECT_EQ(end.code, 1);
}

namespace {

volatile bool is_recursing = true;

// Recurses until the calling thread's stack runs out.
[[gnu::noinline]] int overflow_stack(int depth) {
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    if (!is_recursing) {
        return frame[0];
    }
    return overflow_stack(depth + 1) + frame[0];
}

}  // namespace

// A thread that overflows its stack faults where no stack is left to run a handler
// on: the signal stack the client's threads take as they start is where the crash
// handler reports and restarts the client.
TEST(CrashOnAThread, AStackOverflowOnAThreadWithItsSignalStackReportsAndRestarts) {
    client_test::test_folder folder;
    child_end const end = crash_in_child(folder, 2, [] {
        std::thread([] {
            globals::ensure_thread_signal_stack();
            overflow_stack(0);
        }).join();
    });
    EXPECT_EQ(end.code, 1);
    EXPECT_EQ(recorded_starts(folder), restart_line(folder, "--reopen_number=3"));
    expect_report(end.errors, "SIGSEGV", 2);
}

// gcc tells of AddressSanitizer by a macro, clang by a feature.
#if defined(__SANITIZE_ADDRESS__)
#define CLIENT_TEST_ADDRESS_SANITIZER
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CLIENT_TEST_ADDRESS_SANITIZER
#endif
#endif

#ifndef CLIENT_TEST_ADDRESS_SANITIZER
// What the signal stack is for. (AddressSanitizer gives every thread one of its own.)
TEST(CrashOnAThread, AStackOverflowOnAThreadWithoutASignalStackEndsTheClientUnreported) {
    client_test::test_folder folder;
    child_end const end = crash_in_child(folder, 2, [] {
        std::thread([] { overflow_stack(0); }).join();
    });
    EXPECT_EQ(end.code, -SIGSEGV);
    EXPECT_EQ(recorded_starts(folder), "");
    EXPECT_EQ(end.errors, "");
}
#endif
