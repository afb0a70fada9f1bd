#include "crash_handler.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <cstdint>
#include <utility>

#include <QDir>
#include <QString>

#include <globals/assertion.h>
#include <globals/logger.h>
#include <globals/vt_registrator.h>
#include <gui/manager.h>
#include <utilities/operating_system.h>

#include "command_line.h"
#include "process.h"

namespace client {
namespace {

constexpr std::uint32_t last_restarting_counter = 12;
constexpr unsigned watchdog_seconds = 5;
constexpr std::size_t report_capacity = 512 * 1024;

std::atomic<bool> is_handling{false};
QDir restart_folder;
QString restart_arguments;
std::string report_text;

void append_number(std::string& text, long long value) {
    char digits[24];
    auto const result = std::to_chars(digits, digits + sizeof digits, value);
    text.append(digits, result.ptr);
}

// Backslashes would read as escapes where the report is shown.
void append_escaped(std::string& text, std::string const& value) {
    for (char const character : value) {
        text.push_back(character == '\\' ? '=' : character);
    }
}

void append_traces(std::string& report, vt_registrator::trace_ring const& traces) {
    std::uint32_t const count = traces.size();
    for (std::uint32_t k = 1; k <= count; ++k) {
        VTLogInfo const& record = traces.newest(k);
        report += '#';
        append_number(report, k);
        report += ". ";
        if (!record.label.empty()) {
            report += record.label;
            report += ' ';
        }
        report += record.file;
        report += ": ";
        report += record.function;
        report += ": ";
        append_number(report, record.line);
        if (!record.detail.empty()) {
            report += ", ";
            append_escaped(report, record.detail);
        }
        report += '\n';
    }
}

void append_events(std::string& report, vt_registrator::event_ring const& events) {
    std::uint32_t const count = events.size();
    for (std::uint32_t k = 1; k <= count; ++k) {
        report += '#';
        append_number(report, k);
        report += ". ";
        append_escaped(report, events.newest(k));
        report += '\n';
    }
}

// SIGINT and SIGTERM are how a user or the system asks a program to stop.
bool restarts_after(int signal) {
    return signal != SIGINT && signal != SIGTERM;
}

// A report stuck on a lock the faulting thread held must not keep the process
// (and its single-instance key) alive.
void end_stuck_report(int) {
    ::_exit(1);
}

void arm_watchdog() {
    frontend::utilities::set_signal_handler(SIGALRM, end_stuck_report);
    ::alarm(watchdog_seconds);
}

void pause_briefly() {
    timespec const pause{0, 100 * 1000};
    ::nanosleep(&pause, nullptr);
}

[[noreturn]] void end_after_crash() {
    globals::logger->flush();
    ::_exit(1);
}

void write_report(int signal) {
    auto const name = signal_names.find(signal);
    report_text.clear();
    report_text += "Terminating programm with signal ";
    report_text += name != signal_names.end() ? name->second : std::string();
    report_text += ". Available ram size ";
    append_number(report_text, static_cast<long long>(frontend::utilities::available_ram_mib()));
    report_text += " Mb. This is the case, when REOPENING(";
    append_number(report_text, restart_counter);
    report_text += ") client!!!\n";
    append_crash_report(report_text);
    globals::assertion(false, "main", "void terminate(int)", 85, std::move(report_text)).ASSERT();
}

}  // namespace

void install_signal_handlers() {
    restart_folder = QDir(QDir::currentPath());
    restart_arguments =
        QStringLiteral("--reopen_number=%1").arg(static_cast<std::uint32_t>(restart_counter) + 1u);
    report_text.reserve(report_capacity);
    for (auto const& entry : signal_names) {
        frontend::utilities::set_signal_handler(entry.first, terminate);
    }
}

void reset_signal_handlers() {
    for (auto const& entry : signal_names) {
        frontend::utilities::reset_signal_handler(entry.first);
    }
}

void terminate(int signal) {
    if (is_handling.exchange(true)) {
        ::_exit(1);
    }
    reset_signal_handlers();
    arm_watchdog();
    if (static_cast<std::uint32_t>(restart_counter) > last_restarting_counter) {
        end_after_crash();
    }
    write_report(signal);
    pause_briefly();
    if (restarts_after(signal)) {
        runner.set_instance_finished();
        frontend::gui::manager::start_detached(restart_folder, restart_arguments);
    }
    end_after_crash();
}

std::string build_crash_report() {
    std::string report;
    append_crash_report(report);
    return report;
}

void append_crash_report(std::string& report) {
    vt_registrator::read_for_crash(
        [](vt_registrator::trace_ring const& traces, vt_registrator::event_ring const& events,
           void* context) {
            auto& text = *static_cast<std::string*>(context);
            text += "Stack Trace:\n";
            append_traces(text, traces);
            text += "\nEvents log:\n";
            append_events(text, events);
        },
        &report);
}

}  // namespace client
