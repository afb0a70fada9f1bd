#pragma once

#include <functional>
#include <mutex>
#include <string>

#include <spdlog/common.h>
#include <spdlog/sinks/base_sink.h>

namespace client {

// The daily log file "<base name>_YYYY-MM-DD" (local date), opened when the first
// message reaches it: a client that logs nothing leaves no empty file behind. Its
// folder is made where missing; a file is appended to, never truncated. The sink
// changes file only when a message arrives at or after the rotation time, 23:59, and
// names the new file after that message's date.
//
// Clients of other partners may write the same file at once: each entry goes out whole
// in one append as it is logged, so entries never mix and nothing waits for a flush.
// Only a regular file is used, and the open cannot block (a FIFO at the name would
// wait for a reader). A file or folder that cannot be used is told once on standard
// error ("Log initialization failed: ..."), and the messages are then dropped; a write
// that fails throws spdlog_ex, as spdlog's file sinks do. Thread-safe.
class log_file_sink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    using clock = std::function<spdlog::log_clock::time_point()>;

    // `now` tells the time the file's name and rotation are reckoned from.
    explicit log_file_sink(std::string base_name, clock now = spdlog::log_clock::now);
    ~log_file_sink() override;
    log_file_sink(log_file_sink const&) = delete;
    log_file_sink& operator=(log_file_sink const&) = delete;

protected:
    void sink_it_(spdlog::details::log_msg const& message) override;
    // Each entry is written as it comes: nothing is left to flush.
    void flush_() override {}

private:
    bool is_open();
    void open(spdlog::log_clock::time_point date);
    void refuse(std::string const& reason);
    void close();
    spdlog::log_clock::time_point next_rotation() const;

    std::string m_base_name;
    clock m_now;
    int m_file = -1;
    std::string m_file_name;
    spdlog::log_clock::time_point m_rotation;
    bool m_has_failed = false;
};

}  // namespace client
