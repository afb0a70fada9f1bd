/*
 * Checks the process-wide globals::logger and its gate logging_enabled: ordinary calls are held
 * back while the gate is off, whereas failed assertions and the try_ functions pass it. What
 * arrives is read from sinks given to setup_logger, either a string stream or a sink that blocks
 * its caller. Logger and gate outlive a test, so the tests that change them end with the gate off
 * and no sinks.
 */
#include <globals/logger.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/ostream_sink.h>

#include <globals/assertion.h>

namespace {

class Logger : public testing::Test {
protected:
    void SetUp() override {
        m_sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(m_output);
        // Only level and message are written, without a time, so whole lines can be compared.
        m_sink->set_pattern("%l %v");
        globals::setup_logger({m_sink});
    }
    void TearDown() override {
        globals::logging_enabled = false;
        // The sinks are replaced while m_output still exists, as the stream sink keeps only a
        // reference to it.
        globals::setup_logger({});
    }

    std::ostringstream m_output;
    std::shared_ptr<spdlog::sinks::ostream_sink_mt> m_sink;
};

}  // namespace

TEST_F(Logger, IsNeverNullAndCarriesTheSharedName) {
    ASSERT_NE(globals::logger, nullptr);
    EXPECT_EQ(globals::logger->name(), "daily_file_logger");
}

TEST_F(Logger, TheGateHoldsEverythingBackWhileLoggingIsOff) {
    globals::logger->info("hidden {}", 1);
    EXPECT_EQ(m_output.str(), "");
    globals::logging_enabled = true;
    globals::logger->info("shown {}", 2);
    EXPECT_EQ(m_output.str(), "info shown 2\n");
}

TEST_F(Logger, AFailedAssertionReachesTheLogWithLoggingOffAndLevelOff) {
    // At this level spdlog drops even critical messages, so the report must get through by another
    // way than an ordinary call.
    globals::logger->set_level(spdlog::level::off);
    globals::assertion(false, "main", "void terminate(int)", 85, "report text").ASSERT();
    EXPECT_NE(m_output.str().find("critical"), std::string::npos);
    EXPECT_NE(m_output.str().find("report text"), std::string::npos);
    m_output.str("");
    globals::assertion(true, "main", "f", 1, "quiet").ASSERT();
    EXPECT_EQ(m_output.str(), "");
}

namespace {

// A sink that holds its caller until released, standing for a log call in progress.
class held_sink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::atomic<bool> is_holding{false};
    std::atomic<bool> is_released{false};
    std::string text;

protected:
    // The base class calls this with its mutex locked, so while the loop spins, any other thread
    // that logs to this sink or flushes it would block. The flags are atomic because the test's
    // thread and the caller's share them.
    void sink_it_(spdlog::details::log_msg const& message) override {
        is_holding = true;
        while (!is_released) {
            std::this_thread::yield();
        }
        // The payload is a view with a length and need not end in a NUL, hence the copy by size.
        text.append(message.payload.data(), message.payload.size());
        text += '\n';
    }
    void flush_() override {}
};

}  // namespace

// What a crash handler logs must not wait for a log call that may never end.
TEST(LoggerPastGate, TheTryingFormsGiveUpWhileALogCallIsInProgress) {
    auto const sink = std::make_shared<held_sink>();
    globals::setup_logger({sink});
    globals::logging_enabled = true;
    std::thread caller([] { globals::logger->info("in progress"); });
    // The attempts below must start only once the other thread is inside the sink; earlier they
    // could find the lock free and succeed.
    while (!sink->is_holding) {
        std::this_thread::yield();
    }
    EXPECT_FALSE(globals::try_log_past_gate("crash report"));
    EXPECT_FALSE(globals::try_flush_log());
    EXPECT_FALSE(globals::try_log_assertion_report("main", "f", 1, "report"));
    // The release must come before join, or the caller would spin for good. The checks above are
    // EXPECT and not ASSERT, as returning early would destroy a joinable thread and end the
    // process.
    sink->is_released = true;
    caller.join();

    // With the gate off the trying forms still write once the sink is free, and the text shows
    // that the attempts given up left nothing behind.
    globals::logging_enabled = false;
    EXPECT_TRUE(globals::try_log_past_gate("crash report"));
    EXPECT_TRUE(globals::try_flush_log());
    EXPECT_EQ(sink->text, "in progress\ncrash report\n");
    globals::setup_logger({});
}
