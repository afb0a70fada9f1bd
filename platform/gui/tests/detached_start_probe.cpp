// The stand-in for the client that the detached start tests put in a folder: it
// writes its folder, its arguments, whether it leads its session and the signals it
// has blocked to the pipe "report" in its folder. It reads all of that in its own
// process: a shell's helper programs would read the shell's state while the shell
// waits for them, with its signals blocked.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <climits>
#include <string>

int main(int argc, char** argv) {
    char folder[PATH_MAX];
    std::string report = ::getcwd(folder, sizeof folder) != nullptr ? folder : "";
    report += '\n';
    for (int index = 1; index < argc; ++index) {
        report += std::string("arg:") + argv[index] + '\n';
    }
    if (::getsid(0) == ::getpid()) {
        report += "leader\n";
    }
    sigset_t blocked;
    ::sigprocmask(SIG_BLOCK, nullptr, &blocked);
    report += "blocked:";
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        if (::sigismember(&blocked, signal_number) == 1) {
            report += ' ' + std::to_string(signal_number);
        }
    }
    report += '\n';

    // Only a test that waits on the pipe gets a report; without a reader the open fails
    // at once instead of leaving this program waiting. A report this short goes into
    // the empty pipe in one write.
    int const pipe = ::open("report", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    return pipe >= 0 && ::write(pipe, report.data(), report.size()) ==
                            static_cast<ssize_t>(report.size())
               ? 0
               : 1;
}
