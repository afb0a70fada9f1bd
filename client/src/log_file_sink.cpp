#include "log_file_sink.h"

#include <cstdio>
#include <utility>

namespace client {

log_file_sink::log_file_sink(std::string base_name) : m_base_name(std::move(base_name)) {}

void log_file_sink::sink_it_(spdlog::details::log_msg const& message) {
    if (is_open()) {
        m_file->log(message);
    }
}

void log_file_sink::flush_() {
    if (m_file) {
        m_file->flush();
    }
}

void log_file_sink::set_formatter_(std::unique_ptr<spdlog::formatter> formatter) {
    if (m_file) {
        m_file->set_formatter(formatter->clone());
    }
    base_sink::set_formatter_(std::move(formatter));
}

bool log_file_sink::is_open() {
    if (m_file || m_has_failed) {
        return m_file != nullptr;
    }
    try {
        m_file = std::make_unique<spdlog::sinks::daily_file_sink_st>(m_base_name, 23, 59, false, 0);
        m_file->set_formatter(formatter_->clone());
    } catch (spdlog::spdlog_ex const& error) {
        m_has_failed = true;
        std::fprintf(stderr, "Log initialization failed: %s\n", error.what());
    }
    return m_file != nullptr;
}

}  // namespace client
