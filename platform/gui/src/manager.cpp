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

namespace frontend::gui {
namespace {

std::unique_ptr<QCoreApplication> application;
utilities::runner* user_interface_runner = nullptr;
int run_result = 0;
std::function<void()> before_run;

// Reads standard input line by line and quits the event loop at its end or on
// the line "quit". A line longer than manager::max_input_line is dropped whole,
// up to its line end, so that input without line ends cannot grow the buffer.
class standard_input_reader {
public:
    standard_input_reader() : m_notifier(STDIN_FILENO, QSocketNotifier::Read) {
        QObject::connect(&m_notifier, &QSocketNotifier::activated, [this] { read_available(); });
    }

private:
    void read_available() {
        char buffer[4096];
        ssize_t const count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count < 0 && (errno == EINTR || errno == EAGAIN)) {
            return;
        }
        if (count <= 0) {
            finish();
            return;
        }
        m_pending.append(buffer, static_cast<int>(count));
        for (int end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n')) {
            QByteArray const line = m_pending.left(end).trimmed();
            m_pending.remove(0, end + 1);
            if (m_is_dropping_line) {
                m_is_dropping_line = false;
            } else if (line == "quit") {
                finish();
                return;
            }
        }
        if (m_pending.size() > manager::max_input_line) {
            drop_pending_line();
        }
    }

    void drop_pending_line() {
        if (!m_is_dropping_line) {
            globals::write_all(STDERR_FILENO, "Input line longer than " +
                                                  std::to_string(manager::max_input_line) +
                                                  " bytes dropped\n");
        }
        m_is_dropping_line = true;
        m_pending.clear();
    }

    void finish() {
        m_notifier.setEnabled(false);
        QCoreApplication::quit();
    }

    QSocketNotifier m_notifier;
    QByteArray m_pending;
    bool m_is_dropping_line = false;
};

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
        standard_input_reader reader;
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
