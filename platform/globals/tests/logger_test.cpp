#include <globals/logger.h>

#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>

#include <globals/assertion.h>

namespace {

class Logger : public testing::Test {
protected:
    void SetUp() override {
        m_sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(m_output);
        m_sink->set_pattern("%l %v");
        globals::setup_logger({m_sink});
    }
    void TearDown() override {
        globals::logging_enabled = false;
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
    globals::logger->set_level(spdlog::level::off);
    globals::assertion(false, "main", "void terminate(int)", 85, "report text").ASSERT();
    EXPECT_NE(m_output.str().find("critical"), std::string::npos);
    EXPECT_NE(m_output.str().find("report text"), std::string::npos);
    m_output.str("");
    globals::assertion(true, "main", "f", 1, "quiet").ASSERT();
    EXPECT_EQ(m_output.str(), "");
}
