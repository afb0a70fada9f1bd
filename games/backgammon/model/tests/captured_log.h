#pragma once

#include <memory>
#include <sstream>
#include <string>

#include <spdlog/sinks/ostream_sink.h>

#include <globals/logger.h>

namespace tavla_tests {

// Catches what the model logs through the shared logger for as long as it lives; logging is
// switched on meanwhile.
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

    // Every line so far, as "<level> <message>".
    std::string text() const { return m_output.str(); }

private:
    std::ostringstream m_output;
    std::shared_ptr<spdlog::sinks::ostream_sink_mt> m_sink;
    bool m_was_enabled = false;
};

}  // namespace tavla_tests
