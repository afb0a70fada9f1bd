#include <globals/config.h>

#include <unistd.h>

#include <QFileInfo>
#include <QSettings>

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

}  // namespace globals
