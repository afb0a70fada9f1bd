#pragma once

#include <memory>
#include <sstream>
#include <string>

#include <spdlog/sinks/ostream_sink.h>

#include <globals/logger.h>

namespace director_tests {

// What is logged through the shared logger while it lives, as "<level> <message>"
// lines; logging is switched on meanwhile.
class captured_log {
public:
    captured_log() : m_sink(std::make_shared<spdlog::sinks::ostream_sink_mt>(m_output)) {
        m_sink->set_pattern("%l %v");
        globals::setup_logger({m_sink});
        m_was_enabled = globals::logging_enabled.exchange(true);
    }
    ~captured_log() {
        globals::logging_enabled = m_was_enabled;
        globals::setup_logger({});
    }
    captured_log(captured_log const&) = delete;
    captured_log& operator=(captured_log const&) = delete;

    // The lines so far; the capture starts afresh.
    std::string take() {
        std::string const text = m_output.str();
        m_output.str("");
        return text;
    }

private:
    std::ostringstream m_output;
    std::shared_ptr<spdlog::sinks::ostream_sink_mt> m_sink;
    bool m_was_enabled = false;
};

}  // namespace director_tests
