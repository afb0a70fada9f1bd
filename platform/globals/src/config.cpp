#include <globals/config.h>

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <globals/logger.h>

namespace globals {
namespace {

QString executable_folder() {
    char path[4096];
    ssize_t const length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return QString();
    }
    return QFileInfo(QString::fromLocal8Bit(path, static_cast<int>(length))).absolutePath();
}

bool is_writable_folder(QString const& folder) {
    QByteArray const path = QFile::encodeName(folder);
    return !folder.isEmpty() && QFileInfo(folder).isDir() &&
           ::access(path.constData(), W_OK | X_OK) == 0;
}

}  // namespace

QString config_value(QString const& key) {
    QByteArray const variable = "TABLE_CLIENT_" + key.toUtf8();
    if (qEnvironmentVariableIsSet(variable.constData())) {
        return qEnvironmentVariable(variable.constData());
    }
    QString const folder = executable_folder();
    if (folder.isEmpty()) {
        return QString();
    }
    QSettings settings(folder + "/table_client.ini", QSettings::IniFormat);
    return settings.value(key).toString();
}

QString data_folder() {
    return detail::data_folder(executable_folder());
}

namespace detail {

QString data_folder(QString const& application_folder) {
    QString const setting = config_value("DATA_DIR");
    if (!setting.isEmpty()) {
        return setting;
    }
    if (is_writable_folder(application_folder)) {
        return application_folder;
    }
    QString const user_folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!QDir().mkpath(user_folder)) {
        logger->error("Cannot create the data folder '{}'", user_folder.toStdString());
    }
    return user_folder;
}

}  // namespace detail
}  // namespace globals
