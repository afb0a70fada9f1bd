#include <gui/manager.h>
#include <gui/prepared_start.h>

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

// In the grandchild: a session of its own, none of our descriptors, no signal
// blocked (a signal handler that launches has its own signal blocked, and exec
// would pass that on), the folder, the program.
[[noreturn]] void become_client(char const* folder, char* const* argv) noexcept {
    ::setsid();
    ::close_range(3, ~0U, 0);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (::chdir(folder) != 0) {
        ::_exit(127);
    }
    ::execv(argv[0], argv);
    ::_exit(127);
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

// _Fork, unlike fork, runs no fork handlers: the C library's would take the
// allocator's locks, which the interrupted thread may hold.
void prepared_start::launch() const noexcept {
    if (int const recorder = start_recorder.load(); recorder >= 0) {
        globals::write_all(recorder, m_record_line);
        return;
    }
    bool const has_own_copy = !executable_name.empty() && is_regular_file(m_folder_program.c_str());
    char* const* const argv =
        has_own_copy ? m_folder_program_argv.data() : m_started_program_argv.data();
    pid_t const child = ::_Fork();
    if (child == 0) {
        if (::_Fork() != 0) {
            ::_exit(0);
        }
        become_client(m_folder_text.c_str(), argv);
    }
    if (child > 0) {
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
}

void manager::start_detached(QDir const& folder, QString const& arguments) {
    prepared_start const start(folder, arguments);
    recorded_starts.push_back({start.folder(), start.arguments()});
    start.launch();
}

std::vector<detached_start> manager::detached_starts() {
    return recorded_starts;
}

void manager::set_start_recorder(int descriptor) {
    start_recorder.store(descriptor);
}

}  // namespace frontend::gui
