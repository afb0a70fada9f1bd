#include <gui/manager.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <utility>

#include <QByteArray>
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

std::unique_ptr<QCoreApplication> application;
utilities::runner* user_interface_runner = nullptr;
int run_result = 0;
std::function<void()> before_run;

// Reads standard input line by line and plays each line as a table script line,
// until the input ends or sends the line "quit". A line longer than
// manager::max_input_line is dropped whole, up to its line end, so that input
// without line ends cannot grow the buffer.
class standard_input_reader {
public:
    explicit standard_input_reader(table_script_player& player)
        : m_player(player), m_notifier(STDIN_FILENO, QSocketNotifier::Read) {
        QObject::connect(&m_notifier, &QSocketNotifier::activated, [this] { read_available(); });
    }

private:
    void read_available() {
        char buffer[64 * 1024];
        ssize_t const count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count < 0 && (errno == EINTR || errno == EAGAIN)) {
            return;
        }
        if (count <= 0) {
            finish();
            return;
        }
        int const searched = m_pending.size();
        m_pending.append(buffer, static_cast<int>(count));
        int start = 0;
        for (int end = m_pending.indexOf('\n', searched); end >= 0;
             end = m_pending.indexOf('\n', start)) {
            QByteArray const line = m_pending.mid(start, end - start);
            start = end + 1;
            if (!take(line)) {
                return;
            }
        }
        m_pending.remove(0, start);
        if (m_pending.size() > manager::max_input_line) {
            drop_pending_line();
        }
    }

    // Plays one whole line; false once the input said "quit".
    bool take(QByteArray const& line) {
        if (m_is_dropping_line) {
            m_is_dropping_line = false;
        } else if (line.size() > manager::max_input_line) {
            report_dropped_line();
        } else if (line.trimmed() == "quit") {
            finish();
            return false;
        } else {
            m_player.play(line.toStdString());
        }
        return true;
    }

    void drop_pending_line() {
        if (!m_is_dropping_line) {
            report_dropped_line();
        }
        m_is_dropping_line = true;
        m_pending.clear();
    }

    void report_dropped_line() { m_player.refuse_overlong_line(); }

    void finish() {
        m_notifier.setEnabled(false);
        QCoreApplication::quit();
    }

    table_script_player& m_player;
    QSocketNotifier m_notifier;
    QByteArray m_pending;
    bool m_is_dropping_line = false;
};

void write_line(int descriptor, std::string const& line) {
    globals::write_all(descriptor, line + "\n");
}

bool has_standard_input() {
    return ::fcntl(STDIN_FILENO, F_GETFD) != -1;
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
    if (application && has_standard_input()) {
        // The player goes before the reader's loop ends the run: its tables and
        // directors are torn down while the application object still stands.
        table_script_player player(
            QCoreApplication::applicationDirPath().toStdString(),
            [](std::string const& line) { write_line(STDOUT_FILENO, line); },
            [](std::string const& line) { write_line(STDERR_FILENO, line); });
        standard_input_reader reader(player);
        QCoreApplication::exec();
    }
    return run_result;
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
