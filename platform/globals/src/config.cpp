#include <globals/config.h>

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>

#include <globals/logger.h>
#include <globals/outside_text.h>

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

setting read_setting(QString const& key) {
    return detail::read_setting(key, executable_folder());
}

QString config_value(QString const& key) {
    return read_setting(key).value;
}

std::string setting_name(QString const& key, setting_source source) {
    std::string const name = key.toStdString();
    return source == setting_source::settings_file ? name + " in table_client.ini"
                                                   : "TABLE_CLIENT_" + name;
}

QString data_folder() {
    return detail::data_folder(executable_folder());
}

namespace detail {

setting read_setting(QString const& key, QString const& settings_folder) {
    QByteArray const variable = "TABLE_CLIENT_" + key.toUtf8();
    if (qEnvironmentVariableIsSet(variable.constData())) {
        return {setting_source::environment, qEnvironmentVariable(variable.constData())};
    }
    if (settings_folder.isEmpty()) {
        return {};
    }
    QSettings const settings(settings_folder + "/table_client.ini", QSettings::IniFormat);
    if (!settings.contains(key)) {
        return {};
    }
    QVariant const value = settings.value(key);
    // QVariant gives no text for a list of more than one item: "1,000" would read as "".
    QString const text =
        value.type() == QVariant::StringList ? value.toStringList().join(',') : value.toString();
    return {setting_source::settings_file, text};
}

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
        // The folder comes from the environment (XDG_DATA_HOME, HOME).
        logger->error("Cannot create the data folder '{}'",
                      escaped_text(QFile::encodeName(user_folder).toStdString()));
    }
    return user_folder;
}

}  // namespace detail
}  // namespace globals
