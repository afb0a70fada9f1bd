// A client that cannot start again, for the detached start tests: it takes the
// execute bits from its own program file ("not-executable") or puts a folder in
// its place ("folder"), starts itself again in its folder as a restart after an
// update does, and writes what the start told to standard output:
// "<errno>\t<program>". Started again with no argument, it ends at once.
#include <gui/manager.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

bool break_own_program(std::string_view how, char const* path) {
    if (how == "folder") {
        return ::unlink(path) == 0 && ::mkdir(path, 0755) == 0;
    }
    return how == "not-executable" && ::chmod(path, 0644) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    char path[PATH_MAX];
    ssize_t const length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (argc != 2 || length <= 0) {
        return 2;
    }
    path[length] = '\0';
    if (!break_own_program(argv[1], path)) {
        return 3;
    }
    std::string const program = path;
    frontend::gui::start_result const started = frontend::gui::manager::start_detached(
        program.substr(0, program.rfind('/')), "", frontend::gui::start_program::folder_copy);
    std::printf("%d\t%s\n", started.error, started.program.c_str());
    return 0;
}
