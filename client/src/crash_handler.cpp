#include "crash_handler.h"

#include <limits.h>
#include <signal.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

#include <QString>

#include <globals/assertion.h>
#include <globals/logger.h>
#include <globals/vt_registrator.h>
#include <globals/write_all.h>
#include <gui/manager.h>
#include <gui/prepared_start.h>
#include <utilities/operating_system.h>

#include "command_line.h"
#include "process.h"

namespace client {
namespace {

constexpr std::uint32_t last_restarting_counter = 12;

// The longest report the rings can give: every slot of both rings with its texts
// at their full size, each number at its widest.
constexpr std::size_t number_bytes = 11;
constexpr std::size_t heading_bytes = 256;
constexpr std::size_t trace_line_bytes =
    1 + number_bytes + 2 + vt_registrator::label_bytes + 1 + vt_registrator::file_bytes + 2 +
    vt_registrator::function_bytes + 2 + number_bytes + 2 + vt_registrator::detail_bytes + 1;
constexpr std::size_t event_line_bytes = 1 + number_bytes + 2 + vt_registrator::event_bytes + 1;
constexpr std::size_t rings_report_bytes = 32 + vt_registrator::max_traces * trace_line_bytes +
                                           vt_registrator::max_events * event_line_bytes;

// Made once, so the handler writes its report without allocating.
char report_storage[heading_bytes + rings_report_bytes];
// A program path, escaped (a byte may take four), and the words around it.
char restart_failure_storage[4 * PATH_MAX + 128];

std::chrono::milliseconds watchdog_delay = std::chrono::seconds(5);
std::atomic<bool> is_handling{false};
std::atomic<bool> is_restart_due{false};
std::atomic<bool> is_restart_started{false};
std::optional<frontend::gui::prepared_start> restart;

// Appends to a fixed buffer and cuts what does not fit. Allocates nothing.
class text_buffer {
public:
    text_buffer(char* data, std::size_t capacity) : m_data(data), m_capacity(capacity) {}

    void append(std::string_view text) noexcept {
        std::size_t const count = std::min(text.size(), m_capacity - m_size);
        std::copy_n(text.data(), count, m_data + m_size);
        m_size += count;
    }
    void append(char character) noexcept { append(std::string_view(&character, 1)); }
    void append_number(long long value) noexcept {
        char digits[24];
        auto const result = std::to_chars(digits, digits + sizeof digits, value);
        append(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
    }
    // Backslashes would read as escapes where the report is shown.
    void append_escaped(std::string_view text) noexcept {
        for (char const character : text) {
            append(character == '\\' ? '=' : character);
        }
    }

    std::string_view text() const noexcept { return std::string_view(m_data, m_size); }

private:
    char* m_data;
    std::size_t m_capacity;
    std::size_t m_size = 0;
};

// The rings' part of the report: "Stack Trace:", one line per record, a blank
// line, "Events log:", one line per event text.
class rings_report final : public vt_crash_reader {
public:
    explicit rings_report(text_buffer& text) : m_text(text) { m_text.append("Stack Trace:\n"); }

    void trace(vt_trace_view const& record) noexcept override {
        start_line();
        if (!record.label.empty()) {
            m_text.append(record.label);
            m_text.append(' ');
        }
        m_text.append(record.file);
        m_text.append(": ");
        m_text.append(record.function);
        m_text.append(": ");
        m_text.append_number(record.line);
        if (!record.detail.empty()) {
            m_text.append(", ");
            m_text.append_escaped(record.detail);
        }
        m_text.append('\n');
    }

    void events_start() noexcept override {
        m_text.append("\nEvents log:\n");
        m_number = 0;
    }

    void event(std::string_view text) noexcept override {
        start_line();
        m_text.append_escaped(text);
        m_text.append('\n');
    }

private:
    void start_line() noexcept {
        m_text.append('#');
        m_text.append_number(++m_number);
        m_text.append(". ");
    }

    text_buffer& m_text;
    long long m_number = 0;
};

std::string_view format_report(int signal) noexcept {
    text_buffer text(report_storage, sizeof report_storage);
    auto const name = signal_names.find(signal);
    text.append("Terminating programm with signal ");
    text.append(name != signal_names.end() ? std::string_view(name->second) : std::string_view());
    text.append(". Available ram size ");
    text.append_number(static_cast<long long>(frontend::utilities::available_ram_mib()));
    text.append(" Mb. This is the case, when REOPENING(");
    text.append_number(restart_counter);
    text.append(") client!!!\n");
    rings_report report(text);
    vt_registrator::read_for_crash(report);
    return text.text();
}

// SIGINT and SIGTERM are how a user or the system asks a program to stop, and
// SIGHUP tells that its terminal has closed.
bool restarts_after(int signal) {
    return signal != SIGINT && signal != SIGTERM && signal != SIGHUP;
}

using signal_handler = void (*)(int);

signal_handler handler_of(int signal) {
    struct sigaction current {};
    return ::sigaction(signal, nullptr, &current) == 0 ? current.sa_handler : SIG_DFL;
}

// A client started to outlive its terminal (nohup) keeps ignoring the hang-up.
bool is_kept_ignored(int signal) {
    return signal == SIGHUP && handler_of(signal) == SIG_IGN;
}

// "Cannot start the client '<program>': error <errno>" (or how its start ended),
// or "Cannot tell whether the client '<program>' started: no answer within <n> ms",
// made without allocating (strerror is no async-signal-safe call).
std::string_view format_restart_failure(frontend::gui::launch_result const& launched) noexcept {
    text_buffer text(restart_failure_storage, sizeof restart_failure_storage);
    if (launched.outcome == frontend::gui::launch_outcome::unknown) {
        text.append("Cannot tell whether the client '");
        text.append(launched.shown_program);
        text.append("' started: no answer within ");
        text.append_number(frontend::gui::prepared_start::answer_bound().count());
        text.append(" ms");
        return text.text();
    }
    text.append("Cannot start the client '");
    text.append(launched.shown_program);
    if (launched.error != 0) {
        text.append("': error ");
        text.append_number(launched.error);
    } else if (launched.signal != 0) {
        text.append("': ended by signal ");
        text.append_number(launched.signal);
    } else {
        text.append("': ended at once");
    }
    return text.text();
}

// Once, whichever of the handler and the watchdog comes first. Gives the line
// that tells a restart that could not start, or whose start gave no answer, else
// nothing. The launch waits for its answer within a bound of its own, so a
// restart the watchdog makes ends as well.
std::string_view restart_once() noexcept {
    if (!is_restart_due.load() || is_restart_started.exchange(true)) {
        return {};
    }
    runner.set_instance_finished();
    if (!restart) {
        return {};
    }
    // The new client shares standard input: a script file it reads goes on after the
    // line in play, not after what this one had read ahead.
    frontend::gui::manager::rewind_script_input();
    frontend::gui::launch_result const launched = restart->launch();
    if (launched.outcome == frontend::gui::launch_outcome::running) {
        return {};
    }
    return format_restart_failure(launched);
}

// A crash path stuck on a lock, a full pipe or anything else must not keep the
// process (and its single-instance key) alive, nor leave the client down. It tells
// nothing: what hangs may be standard error itself.
void on_watchdog(int) {
    restart_once();
    ::_exit(1);
}

void arm_watchdog() noexcept {
    frontend::utilities::set_signal_handler(SIGALRM, on_watchdog);
    auto const seconds = std::chrono::duration_cast<std::chrono::seconds>(watchdog_delay);
    auto const micros =
        std::chrono::duration_cast<std::chrono::microseconds>(watchdog_delay - seconds);
    itimerval timer{};
    timer.it_value.tv_sec = static_cast<time_t>(seconds.count());
    timer.it_value.tv_usec = static_cast<suseconds_t>(micros.count());
    ::setitimer(ITIMER_REAL, &timer, nullptr);
}

// The thread that handles the first signal ends the process; a later signal,
// on another thread or raised inside the handler, waits for that.
[[noreturn]] void wait_for_the_end() noexcept {
    for (;;) {
        ::pause();
    }
}

void pause_briefly() noexcept {
    timespec const pause{0, 100 * 1000};
    ::nanosleep(&pause, nullptr);
}

}  // namespace

void install_signal_handlers() {
    restart.emplace(
        working_folder(),
        QStringLiteral("--reopen_number=%1").arg(static_cast<std::uint32_t>(restart_counter) + 1u),
        frontend::gui::start_program::started);
    for (auto const& entry : signal_names) {
        if (!is_kept_ignored(entry.first)) {
            frontend::utilities::set_signal_handler(entry.first, terminate);
        }
    }
}

void reset_signal_handlers() {
    for (auto const& entry : signal_names) {
        if (handler_of(entry.first) == terminate) {
            frontend::utilities::reset_signal_handler(entry.first);
        }
    }
}

void terminate(int signal) {
    if (is_handling.exchange(true)) {
        wait_for_the_end();
    }
    bool const may_restart = static_cast<std::uint32_t>(restart_counter) <= last_restarting_counter;
    is_restart_due = may_restart && restarts_after(signal);
    arm_watchdog();
    if (!may_restart) {
        globals::try_flush_log();
        ::_exit(1);
    }
    std::string_view const report = format_report(signal);
    globals::write_assertion_report("main", "void terminate(int)", 85, report);
    pause_briefly();
    std::string_view const restart_failure = restart_once();
    if (!restart_failure.empty()) {
        globals::write_all(STDERR_FILENO, restart_failure);
        globals::write_all(STDERR_FILENO, "\n");
    }
    globals::try_log_assertion_report("main", "void terminate(int)", 85, report);
    if (!restart_failure.empty()) {
        globals::try_log_past_gate(restart_failure);
    }
    ::_exit(1);
}

std::string build_crash_report() {
    std::string report(rings_report_bytes, '\0');
    text_buffer text(report.data(), report.size());
    {
        rings_report reader(text);
        vt_registrator::read_for_crash(reader);
    }
    report.resize(text.text().size());
    return report;
}

void set_watchdog_delay(std::chrono::milliseconds delay) {
    watchdog_delay = delay;
}

}  // namespace client
