#include <gui/manager.h>
#include <gui/prepared_start.h>

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include <QFile>
#include <QProcess>

#include <globals/write_all.h>

namespace frontend::gui {
namespace {

std::string read_executable_path() {
    char path[PATH_MAX];
    ssize_t const length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

// Taken at load time: after an update has replaced the program on disk, the link
// names a deleted file.
std::string const started_executable = read_executable_path();
std::string const executable_name =
    started_executable.substr(started_executable.find_last_of('/') + 1);

std::vector<detached_start> recorded_starts;
std::atomic<int> start_recorder{-1};

bool is_regular_file(char const* path) noexcept {
    struct stat status {};
    return ::stat(path, &status) == 0 && S_ISREG(status.st_mode);
}

std::vector<char*> argument_vector(std::string const& program,
                                   std::vector<std::string> const& arguments) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (auto const& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    return argv;
}

// Ends a process of the start that failed, after sending the errno through the
// report pipe.
[[noreturn]] void end_start_failed(int report) noexcept {
    int const error = errno;
    [[maybe_unused]] ssize_t const written = ::write(report, &error, sizeof error);
    ::_exit(127);
}

// In the grandchild: a session of its own, none of our descriptors past the exec
// (the report pipe's end among them, which is how the launcher learns that the
// program runs), no signal blocked (a signal handler that launches has its own
// signal blocked, and exec would pass that on), the folder, the program.
[[noreturn]] void become_client(char const* folder, char* const* argv, int report) noexcept {
    ::setsid();
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (::chdir(folder) == 0) {
        ::execv(argv[0], argv);
    }
    end_start_failed(report);
}

// What the start sends through the report pipe until every process of it has
// closed its end: nothing when the program runs, else the errno of the failure.
int read_start_error(int report) noexcept {
    int error = 0;
    ssize_t length = 0;
    do {
        length = ::read(report, &error, sizeof error);
    } while (length < 0 && errno == EINTR);
    return length == static_cast<ssize_t>(sizeof error) ? error : 0;
}

// Starts `argv` in `folder` through a double fork and gives 0 once the program
// runs, else the errno of the step that failed. _Fork, unlike fork, runs no fork
// handlers: the C library's would take the allocator's locks, which the
// interrupted thread may hold.
int start_in_own_session(char const* folder, char* const* argv) noexcept {
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        return errno;
    }
    pid_t const child = ::_Fork();
    if (child == 0) {
        ::close(report[0]);
        pid_t const grandchild = ::_Fork();
        if (grandchild == 0) {
            become_client(folder, argv, report[1]);
        }
        if (grandchild < 0) {
            end_start_failed(report[1]);
        }
        ::_exit(0);
    }
    int error = child < 0 ? errno : 0;
    ::close(report[1]);
    if (child > 0) {
        error = read_start_error(report[0]);
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    ::close(report[0]);
    return error;
}

}  // namespace

prepared_start::prepared_start(QDir const& folder, QString const& arguments)
    : m_folder(folder.absolutePath()),
      m_arguments(arguments),
      m_folder_text(QFile::encodeName(m_folder).toStdString()),
      m_folder_program(m_folder_text + "/" + executable_name) {
    for (QString const& argument : QProcess::splitCommand(arguments)) {
        m_argument_texts.push_back(argument.toLocal8Bit().toStdString());
    }
    m_folder_program_argv = argument_vector(m_folder_program, m_argument_texts);
    m_started_program_argv = argument_vector(started_executable, m_argument_texts);
    m_record_line = (m_folder + '\t' + m_arguments + '\n').toStdString();
}

launch_result prepared_start::launch() const noexcept {
    bool const has_own_copy = !executable_name.empty() && is_regular_file(m_folder_program.c_str());
    char* const* const argv =
        has_own_copy ? m_folder_program_argv.data() : m_started_program_argv.data();
    if (int const recorder = start_recorder.load(); recorder >= 0) {
        globals::write_all(recorder, m_record_line);
        return {argv[0], 0};
    }
    return {argv[0], start_in_own_session(m_folder_text.c_str(), argv)};
}

start_result manager::start_detached(QDir const& folder, QString const& arguments) {
    prepared_start const start(folder, arguments);
    recorded_starts.push_back({start.folder(), start.arguments()});
    launch_result const launched = start.launch();
    return {launched.program, launched.error};
}

std::vector<detached_start> manager::detached_starts() {
    return recorded_starts;
}

void manager::set_start_recorder(int descriptor) {
    start_recorder.store(descriptor);
}

}  // namespace frontend::gui
