#pragma once

#include <memory>
#include <sstream>
#include <string>

#include <spdlog/sinks/ostream_sink.h>

#include <globals/logger.h>

namespace ofc_poker::pineapple_ledger::testing {

// The shared logger over a capturing sink, logging on, for the life of the object;
// then a sink-less logger, logging off. Lines read "<level> <message>".
class captured_log {
public:
    captured_log() : m_sink(std::make_shared<spdlog::sinks::ostream_sink_mt>(m_output)) {
        m_sink->set_pattern("%l %v");
        globals::setup_logger({m_sink});
        globals::logging_enabled = true;
    }
    ~captured_log() {
        globals::logging_enabled = false;
        globals::setup_logger({});
    }
    captured_log(captured_log const&) = delete;
    captured_log& operator=(captured_log const&) = delete;

    std::string text() const { return m_output.str(); }

private:
    std::ostringstream m_output;
    std::shared_ptr<spdlog::sinks::ostream_sink_mt> m_sink;
};

}  // namespace ofc_poker::pineapple_ledger::testing
