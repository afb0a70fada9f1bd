#include "crash_handler.h"

#include <csignal>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <QDir>

#include <globals/stack_tracer.h>
#include <globals/vt_registrator.h>

#include "command_line.h"
#include "test_support.h"

using client_test::child_end;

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

class CrashHandler : public testing::TestWithParam<crash_case> {};

}  // namespace

// A forked child installs the handler and gets the signal; the restart it asks
// for is recorded in "detached.log" instead of run.
TEST_P(CrashHandler, ReportsAndRestartsAsTheSignalAndCounterAsk) {
    crash_case const& c = GetParam();
    client_test::test_folder folder;
    child_end const end =
        client_test::run_in_child(folder.path(), folder.client_environment("crash"), [&] {
            client_test::record_starts_in(folder.file("detached.log"));
            client::restart_counter = c.restart_counter;
            client::install_signal_handlers();
            stack_tracer_utility::VTStackLoggerInserter const trace(7, "crash_test", "child", "",
                                                                    "");
            vt_registrator::push_event("e_crash_test");
            std::raise(c.signal);
        });

    EXPECT_EQ(end.code, 1);
    std::string const restarts = client_test::read_text(folder.file("detached.log")).toStdString();
    if (*c.restart) {
        EXPECT_EQ(restarts,
                  QDir(folder.path()).canonicalPath().toStdString() + "\t" + c.restart + "\n");
    } else {
        EXPECT_EQ(restarts, "");
    }
    if (*c.signal_name) {
        std::string const header = std::string("Terminating programm with signal ") +
                                   c.signal_name + ". Available ram size ";
        std::string const counter = "This is the case, when REOPENING(" +
                                    std::to_string(c.restart_counter) +
                                    ") client!!!\nStack Trace:\n";
        EXPECT_NE(end.errors.find(header), std::string::npos) << end.errors;
        EXPECT_NE(end.errors.find(" Mb. " + counter + "#1. crash_test: child: 7\n"),
                  std::string::npos)
            << end.errors;
        EXPECT_NE(end.errors.find("Events log:\n#1. e_crash_test\n"), std::string::npos);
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
        crash_case{"InterruptReportsWithoutRestart", SIGINT, 4, "SIGINT", ""}),
    [](testing::TestParamInfo<crash_case> const& info) { return std::string(info.param.name); });
