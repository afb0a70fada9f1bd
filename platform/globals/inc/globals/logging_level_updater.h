#pragma once

#include <optional>
#include <string>

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

#include <spdlog/common.h>

namespace globals {

// The level a text names: "trace", "debug", "info", "warning", "error", "critical" or
// "off" (also spdlog's "warn" and "err"), in any case, with white space around.
std::optional<spdlog::level::level_enum> log_level_named(QString const& text);

// The warning for a TABLE_CLIENT_LOG_LEVEL that names no level, an empty one included:
// its value and the levels it takes. "" when it is unset or names a level. The updater
// itself says nothing, as it reads the setting again at each change of the level file.
std::string log_level_setting_warning();

// Keeps the level of one registered spdlog logger up to date: from the environment
// variable TABLE_CLIENT_LOG_LEVEL when set, else from the file "log/<name>.level"
// (re-read whenever it changes), else "info"; a text that names no level gives "info".
class LoggingLevelUpdater : public QObject {
public:
    explicit LoggingLevelUpdater(std::string name);
    ~LoggingLevelUpdater() override = default;

    void update();

private:
    void watch_level_file();

    std::string m_name;
    QString m_level_file;
    QFileSystemWatcher m_watcher;
};

}  // namespace globals
