#include <gui/manager.h>

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include <QCoreApplication>
#include <QSocketNotifier>

#include <spdlog/spdlog.h>

#include <globals/logger.h>
#include <globals/write_all.h>
#include <gui/table_script.h>

namespace frontend::gui {
namespace {

static_assert(manager::max_input_line == static_cast<int>(max_script_line),
              "standard input takes the longest table script line");
static_assert(std::atomic<off_t>::is_always_lock_free,
              "a signal handler reads where the script goes on");

std::unique_ptr<QCoreApplication> application;
utilities::runner* user_interface_runner = nullptr;
int run_result = 0;
std::function<void()> before_run;
bool is_input_closed = false;
bool is_output_closed = false;

// Where standard input goes on for a client started again after a crash: the start
// of the first script line whose play has not begun; -1 where it cannot seek.
std::atomic<off_t> script_resume_offset{-1};

void write_line(int descriptor, std::string const& line) {
    globals::write_all(descriptor, line + "\n");
}

// A standard stream that failed the script, on standard error and in the log.
void tell_stream_failure(char const* what, int error) {
    std::string const line = std::string(what) + ": " + std::generic_category().message(error);
    try {
        globals::logger->critical("{}", line);
    } catch (...) {
    }
    write_line(STDERR_FILENO, line);
}

// Reads standard input and plays each of its lines as a table script line, until
// the input ends, sends the line "quit" (script_input cuts the lines) or cannot be
// read; then the player tells the tables the script never ended.
class standard_input_reader {
public:
    explicit standard_input_reader(table_script_player& player)
        : m_player(player),
          m_input({[this](std::string const& line) {
                       note_line_begun();
                       m_player.play(line);
                   },
                   [this] {
                       note_line_begun();
                       m_player.refuse_overlong_line();
                   }}),
          m_start_offset(::lseek(STDIN_FILENO, 0, SEEK_CUR)),
          m_notifier(STDIN_FILENO, QSocketNotifier::Read) {
        script_resume_offset = m_start_offset;
        QObject::connect(&m_notifier, &QSocketNotifier::activated, [this] { read_available(); });
    }

    // Whether standard input could not be read (told on standard error); its end is
    // no failure.
    bool has_failed() const { return m_has_failed; }

private:
    void read_available() {
        char buffer[64 * 1024];
        ssize_t const count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        int const error = errno;
        if (count < 0 && (error == EINTR || error == EAGAIN)) {
            return;
        }
        if (count < 0) {
            // What is pending may be a line cut short: it is not played.
            m_has_failed = true;
            tell_stream_failure("Cannot read the table script", error);
            finish();
        } else if (count == 0) {
            m_input.finish();
            finish();
        } else if (!m_input.take(buffer, static_cast<std::size_t>(count))) {
            finish();
        }
    }

    void finish() {
        m_notifier.setEnabled(false);
        m_player.end_script();
        QCoreApplication::quit();
    }

    // The line's play begins: a restart goes on after it, as it may be what crashed.
    void note_line_begun() {
        if (m_start_offset >= 0) {
            script_resume_offset = m_start_offset + static_cast<off_t>(m_input.next_line_offset());
        }
    }

    table_script_player& m_player;
    script_input m_input;
    off_t const m_start_offset;
    QSocketNotifier m_notifier;
    bool m_has_failed = false;
};

// Writes the end lines on standard output. The first that cannot be written is told
// on standard error, and no end line is tried after it.
class end_line_writer {
public:
    void write(std::string const& line) {
        if (m_has_failed) {
            return;
        }
        if (!is_output_closed && globals::write_all(STDOUT_FILENO, line + "\n")) {
            return;
        }
        int const error = is_output_closed ? EBADF : errno;
        m_has_failed = true;
        tell_stream_failure("Cannot write the end lines", error);
    }

    bool has_failed() const { return m_has_failed; }

private:
    bool m_has_failed = false;
};

bool has_standard_input() {
    return !is_input_closed && ::fcntl(STDIN_FILENO, F_GETFD) != -1;
}

}  // namespace

void manager::create_application(int& argc, char** argv) {
    application = std::make_unique<QCoreApplication>(argc, argv);
}

void manager::create(utilities::runner* runner) {
    user_interface_runner = runner;
}

void manager::destroy() {
    user_interface_runner = nullptr;
    application.reset();
}

int manager::run() {
    if (before_run) {
        before_run();
    }
    if (!application) {
        return run_result;
    }
    if (!has_standard_input()) {
        tell_stream_failure("Cannot read the table script", EBADF);
        return stream_failure_result;
    }
    end_line_writer output;
    bool has_script_failed = false;
    bool has_input_failed = false;
    {
        // The player goes before the reader's loop ends the run: its tables and
        // directors are torn down while the application object still stands.
        table_script_player player(
            QCoreApplication::applicationDirPath().toStdString(),
            [&output](std::string const& line) { output.write(line); },
            [](std::string const& line) { write_line(STDERR_FILENO, line); });
        standard_input_reader reader(player);
        QCoreApplication::exec();
        has_script_failed = player.has_failed();
        has_input_failed = reader.has_failed();
    }
    if (has_input_failed || output.has_failed()) {
        return stream_failure_result;
    }
    return has_script_failed ? failed_script_result : run_result;
}

void manager::set_closed_streams(bool input, bool output) {
    is_input_closed = input;
    is_output_closed = output;
}

void manager::rewind_script_input() noexcept {
    off_t const offset = script_resume_offset.load();
    if (offset >= 0) {
        ::lseek(STDIN_FILENO, offset, SEEK_SET);
    }
}

void manager::shutdown_logger() {
    globals::logger->flush();
    spdlog::shutdown();
}

utilities::runner* manager::current_runner() {
    return user_interface_runner;
}

void manager::set_run_result(int result) {
    run_result = result;
}

void manager::set_before_run(std::function<void()> hook) {
    before_run = std::move(hook);
}

}  // namespace frontend::gui
