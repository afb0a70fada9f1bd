#pragma once

#include <atomic>
#include <memory>
#include <string_view>
#include <vector>

#include <spdlog/logger.h>
#include <spdlog/sinks/sink.h>

namespace globals {

// The process-wide logger. Never null: until setup_logger runs it is a logger
// named "daily_file_logger" without sinks.
extern std::shared_ptr<spdlog::logger> logger;

// The gate in front of every sink: while false nothing is written. Atomic because
// worker threads log too.
extern std::atomic<bool> logging_enabled;

// Replaces globals::logger by a logger named "daily_file_logger" over `sinks`,
// behind the logging_enabled gate. The logger is not registered with spdlog.
void setup_logger(std::vector<spdlog::sink_ptr> sinks);

// Writes `message` at critical level to the sinks of globals::logger, past the
// gate and every level, and flushes them. For reports that must survive.
void log_past_gate(std::string_view message);

// The same for a crash handler, whose own thread may be inside a log call: when
// a log call keeps the sinks busy through a few tries it gives up and gives false.
// It allocates, so it comes after everything that must not.
bool try_log_past_gate(std::string_view message) noexcept;
// Flushes the sinks of globals::logger on the same terms.
bool try_flush_log() noexcept;

}  // namespace globals
