#include <gui/manager.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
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

std::unique_ptr<QCoreApplication> application;
utilities::runner* user_interface_runner = nullptr;
int run_result = 0;
std::function<void()> before_run;

// Reads standard input and plays each of its lines as a table script line, until
// the input ends or sends the line "quit" (script_input cuts the lines); then the
// player tells the tables the script never ended.
class standard_input_reader {
public:
    explicit standard_input_reader(table_script_player& player)
        : m_player(player),
          m_input({[&player](std::string const& line) { player.play(line); },
                   [&player] { player.refuse_overlong_line(); }}),
          m_notifier(STDIN_FILENO, QSocketNotifier::Read) {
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

    table_script_player& m_player;
    script_input m_input;
    QSocketNotifier m_notifier;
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
    bool has_script_failed = false;
    if (application && has_standard_input()) {
        // The player goes before the reader's loop ends the run: its tables and
        // directors are torn down while the application object still stands.
        table_script_player player(
            QCoreApplication::applicationDirPath().toStdString(),
            [](std::string const& line) { write_line(STDOUT_FILENO, line); },
            [](std::string const& line) { write_line(STDERR_FILENO, line); });
        standard_input_reader reader(player);
        QCoreApplication::exec();
        has_script_failed = player.has_failed();
    }
    return has_script_failed ? failed_script_result : run_result;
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
