/*
 * Picks the folder for game data by trying three places in turn and returning the first that
 * serves.
 */
#include "data_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <globals/config.h>

namespace seka::trinka_ledger::detail {

QString data_folder() {
    QString const setting = globals::config_value("DATA_DIR");
    if (!setting.isEmpty()) {
        return setting;
    }
    QString const application = QCoreApplication::applicationDirPath();
    if (!application.isEmpty() && QFileInfo(application).isWritable()) {
        return application;
    }
    QString const user = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // writableLocation gives an empty string when it finds no place; the caller then receives that
    // empty string.
    if (!user.isEmpty()) {
        QDir().mkpath(user);
    }
    return user;
}

}  // namespace seka::trinka_ledger::detail
