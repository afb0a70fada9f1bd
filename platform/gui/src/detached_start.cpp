#include <gui/manager.h>

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include <QFile>
#include <QProcess>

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

bool is_regular_file(std::string const& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

void write_all(int descriptor, std::string const& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        ssize_t const count = ::write(descriptor, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return;
        }
        written += static_cast<std::size_t>(count);
    }
}

void append_line(char const* path, QString const& folder, QString const& arguments) {
    int const descriptor = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        return;
    }
    write_all(descriptor, (folder + '\t' + arguments + '\n').toStdString());
    ::close(descriptor);
}

// Double fork: the grandchild is adopted by init, so the client never waits for it
// and it outlives the client's end. Everything that allocates happens before fork.
void spawn(std::string const& folder, std::string const& program,
           std::vector<std::string> const& arguments) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (auto const& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    pid_t const child = ::fork();
    if (child == 0) {
        if (::fork() != 0) {
            ::_exit(0);
        }
        ::setsid();
        ::close_range(3, ~0U, 0);
        if (::chdir(folder.c_str()) != 0) {
            ::_exit(127);
        }
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    if (child > 0) {
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
}

}  // namespace

void manager::start_detached(QDir const& folder, QString const& arguments) {
    QString const folder_path = folder.absolutePath();
    if (char const* log = std::getenv("TABLE_CLIENT_DETACHED_LOG"); log != nullptr && *log) {
        append_line(log, folder_path, arguments);
        return;
    }
    recorded_starts.push_back({folder_path, arguments});

    std::string const folder_text = QFile::encodeName(folder_path).toStdString();
    std::string program = folder_text + "/" + executable_name;
    if (executable_name.empty() || !is_regular_file(program)) {
        program = started_executable;
    }
    std::vector<std::string> argument_texts;
    for (QString const& argument : QProcess::splitCommand(arguments)) {
        argument_texts.push_back(argument.toLocal8Bit().toStdString());
    }
    spawn(folder_text, program, argument_texts);
}

std::vector<detached_start> manager::detached_starts() {
    return recorded_starts;
}

}  // namespace frontend::gui
