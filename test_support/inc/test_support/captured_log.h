#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <spdlog/sinks/base_sink.h>

#include <globals/logger.h>

namespace test_support {

// What is logged through the shared logger while it lives, logging switched on
// meanwhile; then a sink-less logger and logging as it was. Read as lines with
// their levels or as text, one "<level> <message>" line each.
class captured_log {
public:
    struct line {
        spdlog::level::level_enum level;
        std::string text;
    };

    captured_log() : m_sink(std::make_shared<sink>()) {
        globals::setup_logger({m_sink});
        globals::logger->set_level(spdlog::level::trace);
        m_was_enabled = globals::logging_enabled.exchange(true);
    }
    ~captured_log() {
        globals::logging_enabled = m_was_enabled;
        globals::setup_logger({});
    }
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

    // Every line so far.
    std::string text() const { return text_from(0); }

    // The lines since the last take; the next take starts after them.
    std::string take() {
        std::size_t const first = m_taken;
        m_taken = lines().size();
        return text_from(first);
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

    std::string text_from(std::size_t first) const {
        std::vector<line> const all = lines();
        std::string text;
        for (std::size_t index = first; index < all.size(); ++index) {
            spdlog::string_view_t const level = spdlog::level::to_string_view(all[index].level);
            text.append(level.data(), level.size())
                .append(" ")
                .append(all[index].text)
                .append("\n");
        }
        return text;
    }

    std::shared_ptr<sink> m_sink;
    std::size_t m_taken = 0;
    bool m_was_enabled = false;
};

}  // namespace test_support
