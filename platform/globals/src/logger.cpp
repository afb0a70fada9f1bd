#include <globals/logger.h>

#include <time.h>

#include <mutex>
#include <string>
#include <utility>

#include <spdlog/details/log_msg.h>
#include <spdlog/sinks/dist_sink.h>

#include <globals/signal_stack.h>

namespace globals {
namespace {

constexpr char const* logger_name = "daily_file_logger";

// spdlog's distributing sink behind the logging_enabled gate. Its mutex is held
// for every message it passes on, so the sinks behind it see one caller at a time.
class gate_sink final : public spdlog::sinks::dist_sink_mt {
public:
    using spdlog::sinks::dist_sink_mt::dist_sink;

    // Past the gate and every level, flushed.
    void log_past_gate(spdlog::details::log_msg const& message) {
        std::lock_guard<std::mutex> lock(mutex_);
        write_past_gate(message);
    }

    // What the gate's sinks do, unless a log call keeps them busy through a few tries.
    template <typename Work>
    bool try_with_sinks(Work&& work) {
        constexpr int lock_attempts = 5;
        constexpr timespec between_attempts{0, 1000 * 1000};
        std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
        for (int attempt = 1; attempt < lock_attempts && !lock.owns_lock(); ++attempt) {
            ::nanosleep(&between_attempts, nullptr);
            lock.try_lock();
        }
        if (lock.owns_lock()) {
            work();
        }
        return lock.owns_lock();
    }

    bool try_log_past_gate(spdlog::details::log_msg const& message) {
        return try_with_sinks([&] { write_past_gate(message); });
    }

    // A crash handler's flush: it takes no signal stack, which would allocate.
    bool try_flush() {
        return try_with_sinks([&] { spdlog::sinks::dist_sink_mt::flush_(); });
    }

protected:
    // Every thread that logs or flushes passes here, spdlog's flush thread among them,
    // whose start no code of ours sees: each gets its signal stack on its first pass.
    void sink_it_(spdlog::details::log_msg const& message) override {
        ensure_thread_signal_stack();
        if (logging_enabled.load(std::memory_order_relaxed)) {
            spdlog::sinks::dist_sink_mt::sink_it_(message);
        }
    }

    void flush_() override {
        ensure_thread_signal_stack();
        spdlog::sinks::dist_sink_mt::flush_();
    }

private:
    void write_past_gate(spdlog::details::log_msg const& message) {
        for (auto const& sink : sinks_) {
            sink->log(message);
            sink->flush();
        }
    }
};

spdlog::details::log_msg critical_message(std::string_view message) {
    return spdlog::details::log_msg(logger_name, spdlog::level::critical,
                                    spdlog::string_view_t(message.data(), message.size()));
}

}  // namespace

std::atomic<bool> logging_enabled{false};
std::shared_ptr<spdlog::logger> logger = std::make_shared<spdlog::logger>(logger_name);

void setup_logger(std::vector<spdlog::sink_ptr> sinks) {
    auto gate = std::make_shared<gate_sink>(std::move(sinks));
    logger = std::make_shared<spdlog::logger>(logger_name, std::move(gate));
}

void log_past_gate(std::string_view message) {
    auto const record = critical_message(message);
    for (auto const& sink : logger->sinks()) {
        if (auto* const gate = dynamic_cast<gate_sink*>(sink.get())) {
            gate->log_past_gate(record);
        } else {
            sink->log(record);
            sink->flush();
        }
    }
}

// Only the gate can tell whether its sinks are busy; another sink is left alone.
template <typename Work>
bool try_with_gates(Work&& work) noexcept {
    try {
        bool is_done = true;
        for (auto const& sink : logger->sinks()) {
            auto* const gate = dynamic_cast<gate_sink*>(sink.get());
            is_done = gate != nullptr && work(*gate) && is_done;
        }
        return is_done;
    } catch (...) {
        return false;
    }
}

bool try_log_past_gate(std::string_view message) noexcept {
    return try_with_gates([record = critical_message(message)](gate_sink& gate) {
        return gate.try_log_past_gate(record);
    });
}

bool try_flush_log() noexcept {
    return try_with_gates([](gate_sink& gate) { return gate.try_flush(); });
}

}  // namespace globals
