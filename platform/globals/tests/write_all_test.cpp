#include <globals/write_all.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace {

// The state of a thread of this process as the kernel shows it: 'S' while it sleeps
// in a call that waits, '?' once it has ended.
char thread_state(pid_t thread) {
    std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
    std::string const text((std::istreambuf_iterator<char>(stat)),
                           std::istreambuf_iterator<char>());
    // "<id> (<name>) <state> ...", the name free to hold blanks and parentheses.
    std::size_t const name_end = text.rfind(')');
    return name_end == std::string::npos || name_end + 2 >= text.size() ? '?' : text[name_end + 2];
}

std::string read_to_end(int descriptor) {
    std::string text;
    char buffer[16 * 1024];
    for (;;) {
        ssize_t const count = ::read(descriptor, buffer, sizeof buffer);
        if (count <= 0) {
            return text;
        }
        text.append(buffer, static_cast<std::size_t>(count));
    }
}

}  // namespace

// A parent program may hand over a non-blocking pipe: a reader that is behind makes
// writes fail with EAGAIN, which is no error. The reader here starts only once the
// writer has filled the pipe and waits on it, or has given up.
TEST(WriteAll, WaitsUntilANonBlockingPipeTakesMore) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ASSERT_EQ(::fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
    int const capacity = ::fcntl(ends[1], F_GETPIPE_SZ);
    ASSERT_GT(capacity, 0);
    std::string text;
    for (int line = 0; static_cast<int>(text.size()) < 3 * capacity; ++line) {
        text += "{\"table\":" + std::to_string(line) + "}\n";
    }

    std::atomic<pid_t> writer_id{0};
    std::atomic<bool> is_done{false};
    bool is_written = false;
    std::thread writer([&] {
        writer_id = ::gettid();
        is_written = globals::write_all(ends[1], text);
        ::close(ends[1]);
        is_done = true;
    });
    while (!is_done && (writer_id == 0 || thread_state(writer_id) != 'S')) {
        std::this_thread::yield();
    }
    std::string const received = read_to_end(ends[0]);
    writer.join();
    ::close(ends[0]);

    EXPECT_TRUE(is_written);
    EXPECT_EQ(received.size(), text.size());
    EXPECT_TRUE(received == text) << "the bytes arrived changed";
}
