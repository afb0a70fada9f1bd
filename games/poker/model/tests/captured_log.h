#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <spdlog/sinks/base_sink.h>

#include <globals/logger.h>

namespace poker::holdem_ledger::testing {

// The lines the shared logger writes while it lives, with their levels; logging is on
// meanwhile. The logger it replaces stays replaced: tests that capture live in test
// programs that do not mind.
class captured_log {
public:
    struct line {
        spdlog::level::level_enum level;
        std::string text;
    };

    captured_log() : m_sink(std::make_shared<sink>()) {
        globals::setup_logger({m_sink});
        globals::logger->set_level(spdlog::level::trace);
        globals::logging_enabled = true;
    }
    ~captured_log() { globals::logging_enabled = false; }
    captured_log(captured_log const&) = delete;
    captured_log& operator=(captured_log const&) = delete;

    std::vector<line> lines() const {
        std::lock_guard<std::mutex> guard(m_sink->lock);
        return m_sink->lines;
    }

    std::vector<std::string> critical_lines() const {
        std::vector<std::string> found;
        for (line const& each : lines()) {
            if (each.level == spdlog::level::critical) {
                found.push_back(each.text);
            }
        }
        return found;
    }

private:
    struct sink : spdlog::sinks::base_sink<std::mutex> {
        void sink_it_(spdlog::details::log_msg const& message) override {
            std::lock_guard<std::mutex> guard(lock);
            lines.push_back(
                {message.level, std::string(message.payload.data(), message.payload.size())});
        }
        void flush_() override {}

        mutable std::mutex lock;
        std::vector<line> lines;
    };

    std::shared_ptr<sink> m_sink;
};

}  // namespace poker::holdem_ledger::testing
