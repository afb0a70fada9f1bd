#include <gui/manager.h>
#include <gui/prepared_start.h>

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <string_view>
#include <utility>

#include <QProcess>

#include <globals/outside_text.h>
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
std::atomic<start_fault> injected_fault{start_fault::none};
std::atomic<std::int64_t> answer_bound_milliseconds{start_answer_bound.count()};

// A task that has begun to exit, in the flags of /proc/<pid>/stat (PF_EXITING).
constexpr unsigned long task_exiting = 0x4;

// What the intermediate child tells the launcher, in one write.
struct start_answer {
    launch_outcome outcome = launch_outcome::unknown;
    int error = 0;
    int signal = 0;
};

constexpr start_answer no_answer{launch_outcome::unknown, 0, 0};

start_answer failed_step(int error) noexcept {
    return {launch_outcome::failed, error, 0};
}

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

std::int64_t now_milliseconds() noexcept {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

int milliseconds_until(std::int64_t deadline) noexcept {
    return static_cast<int>(std::clamp<std::int64_t>(deadline - now_milliseconds(), 0, INT_MAX));
}

bool wait_readable(int descriptor, std::int64_t deadline) noexcept {
    for (;;) {
        pollfd entry{descriptor, POLLIN, 0};
        int const ready = ::poll(&entry, 1, milliseconds_until(deadline));
        if (ready >= 0 || errno != EINTR) {
            return ready > 0;
        }
    }
}

enum class read_end { complete, closed, timed_out };

// Reads `size` bytes from a pipe, unless every writer closes it first or the
// deadline passes.
read_end read_within(int descriptor, void* data, std::size_t size, std::int64_t deadline) noexcept {
    auto* const bytes = static_cast<char*>(data);
    std::size_t count = 0;
    while (count < size) {
        if (!wait_readable(descriptor, deadline)) {
            return read_end::timed_out;
        }
        ssize_t const length = ::read(descriptor, bytes + count, size - count);
        if (length > 0) {
            count += static_cast<std::size_t>(length);
        } else if (length == 0 || errno != EINTR) {
            return read_end::closed;
        }
    }
    return read_end::complete;
}

// Reaps `child`, which is ending or has been killed, checking until the deadline.
// A launcher that ignores SIGCHLD has its children reaped by the kernel: then the
// end counts as an exit, and only the answer tells.
bool reap(pid_t child, std::int64_t deadline, int& status) noexcept {
    for (;;) {
        pid_t const ended = ::waitpid(child, &status, WNOHANG);
        if (ended == child) {
            return true;
        }
        if (ended < 0 && errno == ECHILD) {
            status = 0;
            return true;
        }
        if (ended < 0 && errno != EINTR) {
            return false;
        }
        if (now_milliseconds() >= deadline) {
            return false;
        }
        timespec const pause{0, 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
}

// Stands for a step that never returns, as on a file system that no longer
// answers, until `parent`, the process that forked this one, is gone; it may be
// gone already.
[[noreturn]] void hang(pid_t parent) noexcept {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) {
        ::_exit(1);
    }
    for (;;) {
        ::pause();
    }
}

void meet_fault(start_fault killed, start_fault hangs, pid_t parent) noexcept {
    start_fault const fault = injected_fault.load();
    if (fault == killed) {
        ::kill(::getpid(), SIGKILL);
    }
    if (fault == hangs) {
        hang(parent);
    }
}

// Ends a process of the start that failed, after sending the errno through the
// report pipe.
[[noreturn]] void end_start_failed(int report) noexcept {
    int const error = errno;
    [[maybe_unused]] ssize_t const written = ::write(report, &error, sizeof error);
    ::_exit(127);
}

// In the grandchild: a session of its own, none of our descriptors past the exec
// (the report pipe's end among them, which is how its parent learns that the
// program runs), no signal blocked (a signal handler that launches has its own
// signal blocked, and exec would pass that on), the folder, the program.
[[noreturn]] void become_client(char const* folder, char* const* argv, int report,
                                pid_t parent) noexcept {
    ::setsid();
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    meet_fault(start_fault::grandchild_killed, start_fault::grandchild_hangs, parent);
    if (::chdir(folder) == 0) {
        ::execv(argv[0], argv);
    }
    end_start_failed(report);
}

enum class task_state { alive, exiting, unknown };

// The state (field 3) and flags (field 9) of /proc/<pid>/stat, which follow the
// name in parentheses; the name may hold blanks and parentheses itself.
task_state state_of(pid_t pid) noexcept {
    char path[64] = "/proc/";
    char* const digits = path + 6;
    char* const digits_end = std::to_chars(digits, path + 40, pid).ptr;
    std::copy_n("/stat", 6, digits_end);
    int const descriptor = ::open(path, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return task_state::unknown;
    }
    char text[1024];
    ssize_t length = -1;
    do {
        length = ::read(descriptor, text, sizeof text);
    } while (length < 0 && errno == EINTR);
    ::close(descriptor);
    std::string_view const stat(text, length > 0 ? static_cast<std::size_t>(length) : 0);
    std::size_t const name_end = stat.rfind(')');
    if (name_end == std::string_view::npos || name_end + 2 >= stat.size()) {
        return task_state::unknown;
    }
    char const state = stat[name_end + 2];
    char const* field = stat.data() + name_end + 3;
    char const* const end = stat.data() + stat.size();
    long long value = 0;
    for (int number = 4; number <= 9; ++number) {  // the flags come last
        field = std::find_if(field, end, [](char character) { return character != ' '; });
        auto const parsed = std::from_chars(field, end, value);
        if (parsed.ec != std::errc()) {
            return task_state::unknown;
        }
        field = parsed.ptr;
    }
    unsigned long const flags = static_cast<unsigned long>(value);
    bool const is_exiting = state == 'Z' || state == 'X' || (flags & task_exiting) != 0;
    return is_exiting ? task_state::exiting : task_state::alive;
}

// In the intermediate child: the grandchild's report pipe ends when its exec
// closes it, but also when the grandchild dies before its exec. Linux marks a
// dying task as exiting before it closes the task's descriptors, so a grandchild
// not so marked at the pipe's end has made its exec. (A program that ends at
// once after the exec may be seen as exiting too: it does not run either.)
start_answer watch_grandchild(pid_t grandchild, int report, std::int64_t deadline) noexcept {
    int error = 0;
    switch (read_within(report, &error, sizeof error, deadline)) {
        case read_end::complete:
            return failed_step(error);
        case read_end::timed_out:
            return no_answer;
        case read_end::closed:
            break;
    }
    switch (state_of(grandchild)) {
        case task_state::alive:
            return {launch_outcome::running, 0, 0};
        case task_state::unknown:
            return no_answer;
        case task_state::exiting:
            break;
    }
    int status = 0;
    bool const has_ended = reap(grandchild, deadline, status);
    return {launch_outcome::failed, 0, has_ended && WIFSIGNALED(status) ? WTERMSIG(status) : 0};
}

[[noreturn]] void give_answer(int answer, start_answer const& told) noexcept {
    [[maybe_unused]] ssize_t const written = ::write(answer, &told, sizeof told);
    ::_exit(0);
}

// The intermediate child forks the client's process and watches it until it runs
// or fails, then answers the launcher through `answer` and ends, so that the
// client is nobody's child to wait for.
[[noreturn]] void start_grandchild(char const* folder, char* const* argv, int answer,
                                   std::int64_t deadline, pid_t launcher) noexcept {
    // An ignored SIGCHLD would have the grandchild reaped at once, and its state
    // could not be read.
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    ::sigemptyset(&default_action.sa_mask);
    ::sigaction(SIGCHLD, &default_action, nullptr);
    meet_fault(start_fault::intermediate_killed, start_fault::intermediate_hangs, launcher);
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        give_answer(answer, failed_step(errno));
    }
    pid_t const intermediate = ::getpid();
    pid_t const grandchild = ::_Fork();
    if (grandchild == 0) {
        ::close(answer);
        ::close(report[0]);
        become_client(folder, argv, report[1], intermediate);
    }
    int const fork_error = errno;
    ::close(report[1]);
    if (grandchild < 0) {
        give_answer(answer, failed_step(fork_error));
    }
    give_answer(answer, watch_grandchild(grandchild, report[0], deadline));
}

// Judges the intermediate child's end. Its answer is its last act before it
// exits; without one, a signal or any exit is a failed start.
start_answer judge(read_end how, start_answer const& told, bool has_ended, int status) noexcept {
    if (how == read_end::complete) {
        return told;
    }
    if (!has_ended) {
        return no_answer;
    }
    return {launch_outcome::failed, 0, WIFSIGNALED(status) ? WTERMSIG(status) : 0};
}

// Starts `argv` in `folder` through a double fork and tells once the program runs,
// the start has failed, or the answer bound has passed. _Fork, unlike fork, runs
// no fork handlers: the C library's would take the allocator's locks, which the
// interrupted thread may hold.
start_answer start_in_own_session(char const* folder, char* const* argv) noexcept {
    std::int64_t const bound = answer_bound_milliseconds.load();
    std::int64_t const deadline = now_milliseconds() + bound;
    int answer[2];
    if (::pipe2(answer, O_CLOEXEC) != 0) {
        return failed_step(errno);
    }
    pid_t const launcher = ::getpid();
    pid_t const child = ::_Fork();
    if (child == 0) {
        ::close(answer[0]);
        start_grandchild(folder, argv, answer[1], deadline, launcher);
    }
    int const fork_error = errno;
    ::close(answer[1]);
    if (child < 0) {
        ::close(answer[0]);
        return failed_step(fork_error);
    }
    start_answer told;
    read_end const how = read_within(answer[0], &told, sizeof told, deadline);
    ::close(answer[0]);
    int status = 0;
    bool const has_ended = how != read_end::timed_out && reap(child, deadline, status);
    if (!has_ended) {
        // Whatever it would still tell comes too late; it must not stay a zombie.
        ::kill(child, SIGKILL);
        reap(child, now_milliseconds() + bound, status);
    }
    return judge(how, told, has_ended, status);
}

}  // namespace

prepared_start::prepared_start(std::string folder, QString const& arguments, start_program program)
    : m_folder(std::move(folder)),
      m_arguments(arguments),
      m_program(program),
      m_folder_program(m_folder + "/" + executable_name),
      m_shown_folder_program(globals::escaped_text(m_folder_program)),
      m_shown_started_program(globals::escaped_text(started_executable)) {
    for (QString const& argument : QProcess::splitCommand(arguments)) {
        m_argument_texts.push_back(argument.toLocal8Bit().toStdString());
    }
    m_folder_program_argv = argument_vector(m_folder_program, m_argument_texts);
    m_started_program_argv = argument_vector(started_executable, m_argument_texts);
    m_record_line = m_folder + '\t' + m_arguments.toStdString() + '\n';
}

launch_result prepared_start::launch() const noexcept {
    bool const runs_folder_copy = m_program == start_program::folder_copy &&
                                  !executable_name.empty() &&
                                  is_regular_file(m_folder_program.c_str());
    char* const* const argv =
        runs_folder_copy ? m_folder_program_argv.data() : m_started_program_argv.data();
    char const* const shown =
        runs_folder_copy ? m_shown_folder_program.c_str() : m_shown_started_program.c_str();
    if (int const recorder = start_recorder.load(); recorder >= 0) {
        globals::write_all(recorder, m_record_line);
        return {argv[0], shown, launch_outcome::running, 0, 0};
    }
    start_answer const told = start_in_own_session(m_folder.c_str(), argv);
    return {argv[0], shown, told.outcome, told.error, told.signal};
}

std::chrono::milliseconds prepared_start::answer_bound() noexcept {
    return std::chrono::milliseconds(answer_bound_milliseconds.load());
}

start_result manager::start_detached(std::string const& folder, QString const& arguments,
                                     start_program program) {
    prepared_start const start(folder, arguments, program);
    recorded_starts.push_back({start.folder(), start.arguments()});
    launch_result const launched = start.launch();
    return {launched.program, launched.outcome, launched.error, launched.signal};
}

std::vector<detached_start> manager::detached_starts() {
    return recorded_starts;
}

void manager::set_start_recorder(int descriptor) {
    start_recorder.store(descriptor);
}

void manager::set_start_fault(start_fault fault) {
    injected_fault.store(fault);
}

void manager::set_start_answer_bound(std::chrono::milliseconds answer_bound) {
    answer_bound_milliseconds.store(answer_bound.count());
}

}  // namespace frontend::gui
