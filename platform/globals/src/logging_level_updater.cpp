/*
 * Sets the level of the spdlog logger called m_name from the environment variable, else from the
 * level file, else to info. The watcher's signals run update() again, which applies the level and
 * renews the watches. The constructor adds no path to the watcher, so update() has to be called
 * once before changes are noticed.
 */
#include <globals/logging_level_updater.h>

#include <string>
#include <utility>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <globals/outside_text.h>

namespace globals {
namespace {

constexpr char level_variable[] = "TABLE_CLIENT_LOG_LEVEL";

spdlog::level::level_enum level_from_text(QString const& text) {
    return log_level_named(text).value_or(spdlog::level::info);
}

}  // namespace

std::optional<spdlog::level::level_enum> log_level_named(QString const& text) {
    std::string const name = text.trimmed().toLower().toStdString();
    spdlog::level::level_enum const level = spdlog::level::from_str(name);
    // from_str answers off for a name it does not know, so off counts only when the text says so.
    if (level == spdlog::level::off && name != "off") {
        return std::nullopt;
    }
    return level;
}

std::string log_level_setting_warning() {
    if (!qEnvironmentVariableIsSet(level_variable) ||
        log_level_named(qEnvironmentVariable(level_variable))) {
        return std::string();
    }
    return fmt::format(
        "The setting {} {} names no level; it takes trace, debug, info, warning, error, "
        "critical or off: the log goes on at info",
        level_variable, quoted_text(qgetenv(level_variable).toStdString()));
}

LoggingLevelUpdater::LoggingLevelUpdater(std::string name)
    : m_name(std::move(name)),
      m_level_file(QStringLiteral("log/") + QString::fromStdString(m_name) + ".level") {
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { update(); });
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { update(); });
}

void LoggingLevelUpdater::update() {
    auto const target = spdlog::get(m_name);
    // Comes before the null check, so a later file change tries again even if the logger is not
    // registered yet.
    watch_level_file();
    if (!target) {
        return;
    }
    // A variable that is set wins even when empty or misspelt: the level is then info and the file
    // is not read.
    if (qEnvironmentVariableIsSet(level_variable)) {
        target->set_level(level_from_text(qEnvironmentVariable(level_variable)));
        return;
    }
    QFile file(m_level_file);
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        target->set_level(level_from_text(QString::fromUtf8(file.readAll())));
    } else {
        target->set_level(spdlog::level::info);
    }
}

// Watches the level file, or its folder until the file appears (an editor that
// replaces the file also drops it from the watch list).
void LoggingLevelUpdater::watch_level_file() {
    QString const folder = QFileInfo(m_level_file).absolutePath();
    if (QFileInfo::exists(m_level_file) && !m_watcher.files().contains(m_level_file)) {
        m_watcher.addPath(m_level_file);
    }
    // The folder stays watched beside the file, so a file deleted and created again is noticed.
    if (QFileInfo::exists(folder) && !m_watcher.directories().contains(folder)) {
        m_watcher.addPath(folder);
    }
}

}  // namespace globals
