#include <globals/logger.h>

#include <mutex>
#include <string>
#include <utility>

#include <spdlog/details/log_msg.h>
#include <spdlog/pattern_formatter.h>

namespace globals {
namespace {

constexpr char const* logger_name = "daily_file_logger";

// Stands in front of the real sinks: while logging is off nothing passes.
// Thread-safe: the inner sinks are spdlog's mutex-guarded ones and this sink's own
// list never changes after construction.
class gate_sink final : public spdlog::sinks::sink {
public:
    explicit gate_sink(std::vector<spdlog::sink_ptr> sinks) : m_sinks(std::move(sinks)) {}

    void log(spdlog::details::log_msg const& message) override {
        if (!logging_enabled.load(std::memory_order_relaxed)) {
            return;
        }
        for (auto const& sink : m_sinks) {
            if (sink->should_log(message.level)) {
                sink->log(message);
            }
        }
    }

    void log_past_gate(spdlog::details::log_msg const& message) {
        for (auto const& sink : m_sinks) {
            sink->log(message);
            sink->flush();
        }
    }

    void flush() override {
        for (auto const& sink : m_sinks) {
            sink->flush();
        }
    }

    void set_pattern(std::string const& pattern) override {
        for (auto const& sink : m_sinks) {
            sink->set_pattern(pattern);
        }
    }

    void set_formatter(std::unique_ptr<spdlog::formatter> formatter) override {
        for (auto const& sink : m_sinks) {
            sink->set_formatter(formatter->clone());
        }
    }

private:
    std::vector<spdlog::sink_ptr> m_sinks;
};

}  // namespace

std::atomic<bool> logging_enabled{false};
std::shared_ptr<spdlog::logger> logger = std::make_shared<spdlog::logger>(logger_name);

void setup_logger(std::vector<spdlog::sink_ptr> sinks) {
    auto gate = std::make_shared<gate_sink>(std::move(sinks));
    logger = std::make_shared<spdlog::logger>(logger_name, std::move(gate));
}

void log_past_gate(std::string const& message) {
    auto const current = logger;
    spdlog::details::log_msg const record(current->name(), spdlog::level::critical, message);
    for (auto const& sink : current->sinks()) {
        if (auto* gate = dynamic_cast<gate_sink*>(sink.get())) {
            gate->log_past_gate(record);
        } else {
            sink->log(record);
            sink->flush();
        }
    }
}

}  // namespace globals
