#pragma once

#include <string>

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

namespace globals {

// Keeps the level of one registered spdlog logger up to date: from the environment
// variable TABLE_CLIENT_LOG_LEVEL when set, else from the file "log/<name>.level"
// (re-read whenever it changes), else "info".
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
