#pragma once

#include <memory>
#include <mutex>
#include <string>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/daily_file_sink.h>

namespace client {

// spdlog's daily file sink, opened when the first message reaches it: a client
// that logs nothing leaves no empty file behind. A folder or file that cannot be
// used is reported once on standard error ("Log initialization failed: ..."), and
// the messages are then dropped. Thread-safe.
class log_file_sink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    // As spdlog's daily sink takes them; the file rotates at 23:59.
    explicit log_file_sink(std::string base_name);

protected:
    void sink_it_(spdlog::details::log_msg const& message) override;
    void flush_() override;
    void set_formatter_(std::unique_ptr<spdlog::formatter> formatter) override;

private:
    bool is_open();

    std::string m_base_name;
    std::unique_ptr<spdlog::sinks::daily_file_sink_st> m_file;
    bool m_has_failed = false;
};

}  // namespace client
