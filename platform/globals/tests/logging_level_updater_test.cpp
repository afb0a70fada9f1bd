/*
 * Checks that globals::LoggingLevelUpdater sets the level of a registered spdlog logger from
 * TABLE_CLIENT_LOG_LEVEL, else from the file "log/<logger name>.level", else to info. One test
 * goes through the sources with a single update() each; the others keep an updater alive, change
 * the file and run Qt's events until the level follows. The working folder, the environment and
 * spdlog's registry are shared by the process, so the fixture sets them up and puts them back
 * around each test.
 */
#include <globals/logging_level_updater.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr char logger_name[] = "level_updater_test";

// A registered logger, a working folder of its own with a "log" folder, and an
// application object for the file watcher's events.
class LevelUpdater : public testing::Test {
protected:
    void SetUp() override {
        // Qt allows one application object at a time, so one is made only if none exists; the
        // fixture owns it and destroys it with the test.
        if (QCoreApplication::instance() == nullptr) {
            m_application = std::make_unique<QCoreApplication>(m_argc, m_argv);
        }
        ASSERT_TRUE(m_folder.isValid());
        m_saved_folder = QDir::currentPath();
        // The level file is named relative to the working folder, so the process moves into the
        // temporary one.
        QDir::setCurrent(m_folder.path());
        QDir().mkpath("log");
        qunsetenv("TABLE_CLIENT_LOG_LEVEL");
        // The logger has no sinks, since only its level is looked at.
        m_logger = std::make_shared<spdlog::logger>(logger_name);
        spdlog::register_logger(m_logger);
    }
    void TearDown() override {
        // spdlog refuses to register a name twice, so the next test's SetUp would throw if this
        // one stayed registered.
        spdlog::drop(logger_name);
        qunsetenv("TABLE_CLIENT_LOG_LEVEL");
        // The process leaves the temporary folder before m_folder removes it.
        QDir::setCurrent(m_saved_folder);
    }

    static void write_level(char const* text) {
        QFile file(QStringLiteral("log/") + logger_name + ".level");
        // The same file is emptied and written again, so a shorter level leaves no tail of a
        // longer one.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    // An editor's save: a new file renamed over the old one.
    static void replace_level(char const* text) {
        QFile file("log/new.level");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        // After the rename the path names another file than before, so a watch tied to the old
        // file alone would miss later writes.
        ASSERT_EQ(::rename("log/new.level", (std::string("log/") + logger_name + ".level").c_str()),
                  0);
    }

    spdlog::level::level_enum level() const { return m_logger->level(); }

    // Runs the watcher's events until the level becomes `expected` or a bounded
    // number of rounds has passed.
    spdlog::level::level_enum level_after_events(spdlog::level::level_enum expected) const {
        // The loop ends as soon as the level fits; when the rounds run out, the level reached is
        // returned and shows in the caller's comparison.
        for (int round = 0; round < 100 && level() != expected; ++round) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        return level();
    }

    // QCoreApplication keeps references to the argument count and array, so they are members,
    // declared before m_application to outlive it.
    int m_argc = 1;
    char m_name[16] = "globals_tests";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QCoreApplication> m_application;
    QTemporaryDir m_folder;
    QString m_saved_folder;
    std::shared_ptr<spdlog::logger> m_logger;
};

}  // namespace

TEST_F(LevelUpdater, ReadsTheLevelFromTheEnvironmentElseTheFileElseInfo) {
    struct level_case {
        char const* name;
        char const* environment;  // null: unset
        char const* file;         // null: no file
        spdlog::level::level_enum expected;
    };
    // An environment value that is no level gives info and does not fall back to the file: "noise"
    // with "debug" in the file ends as info. Case and surrounding white space in the file do not
    // matter.
    level_case const cases[] = {
        {"no file", nullptr, nullptr, spdlog::level::info},
        {"file", nullptr, "debug", spdlog::level::debug},
        {"file with case and spaces", nullptr, " WARNING\n", spdlog::level::warn},
        {"short name", nullptr, "err", spdlog::level::err},
        {"off", nullptr, "off", spdlog::level::off},
        {"unknown text", nullptr, "loud", spdlog::level::info},
        {"environment wins", "critical", "debug", spdlog::level::critical},
        {"unknown environment", "noise", "debug", spdlog::level::info},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // The file of the case before must go, or the rows without one would read it.
        QFile::remove(QStringLiteral("log/") + logger_name + ".level");
        if (c.file != nullptr) {
            write_level(c.file);
        }
        if (c.environment != nullptr) {
            qputenv("TABLE_CLIENT_LOG_LEVEL", c.environment);
        } else {
            qunsetenv("TABLE_CLIENT_LOG_LEVEL");
        }
        // No case expects trace, so a level that update() left alone cannot pass for a result.
        m_logger->set_level(spdlog::level::trace);
        globals::LoggingLevelUpdater updater(logger_name);
        updater.update();
        EXPECT_EQ(level(), c.expected);
    }
}

// The level file changes while the client runs: written in place, replaced as an
// editor saves it, removed, and made again.
TEST_F(LevelUpdater, FollowsTheLevelFileWhileRunning) {
    write_level("debug");
    globals::LoggingLevelUpdater updater(logger_name);
    updater.update();
    ASSERT_EQ(level(), spdlog::level::debug);

    // Each change waits for its level before the next is made, so that no change hides behind a
    // later one.
    write_level("error");
    EXPECT_EQ(level_after_events(spdlog::level::err), spdlog::level::err);
    replace_level("trace");
    EXPECT_EQ(level_after_events(spdlog::level::trace), spdlog::level::trace);
    write_level("critical");
    EXPECT_EQ(level_after_events(spdlog::level::critical), spdlog::level::critical);
    // Without the file the level returns to info; the write after it then shows that a file made
    // anew is noticed as well.
    QFile::remove(QStringLiteral("log/") + logger_name + ".level");
    EXPECT_EQ(level_after_events(spdlog::level::info), spdlog::level::info);
    write_level("warning");
    EXPECT_EQ(level_after_events(spdlog::level::warn), spdlog::level::warn);
}

// A level file that appears only after start-up is picked up too.
TEST_F(LevelUpdater, PicksUpALevelFileMadeAfterTheStart) {
    // Only the "log" folder exists when the updater starts, so there is no file yet that could be
    // watched.
    globals::LoggingLevelUpdater updater(logger_name);
    updater.update();
    ASSERT_EQ(level(), spdlog::level::info);
    write_level("debug");
    EXPECT_EQ(level_after_events(spdlog::level::debug), spdlog::level::debug);
}
