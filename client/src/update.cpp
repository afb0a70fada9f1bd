#include "update.h"

#include <thread>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <globals/logger.h>
#include <gui/manager.h>
#include <utilities/runner.h>

#include "process.h"

namespace client {
namespace {

constexpr QDir::Filters file_filter = QDir::Files | QDir::NoSymLinks;
constexpr QDir::Filters folder_filter = QDir::AllDirs | QDir::NoDotAndDotDot | QDir::NoSymLinks;

QString inside(QString const& folder, QString const& name) {
    return folder + QDir::separator() + name;
}

QStringList entries(QString const& folder, QDir::Filters filter) {
    return QDir(folder).entryList(filter, QDir::Unsorted);
}

QString canonical_or_clean(QString const& path) {
    QString const canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : canonical;
}

void move_file(QString const& source_file, QString const& target, QString const& name) {
    QString const target_file = inside(target, name);
    QFile::remove(target_file);  // a missing file is no error
    if (!QDir(target).exists() && !QDir().mkpath(target)) {
        globals::logger->critical("Cannot create directory '{}'", target.toStdString());
    }
    if (!QFile::rename(source_file, target_file)) {
        globals::logger->critical("Cannot move file '{}' to '{}'", source_file.toStdString(),
                                  target_file.toStdString());
    }
}

}  // namespace

void apply_update(frontend::utilities::runner& runner, std::chrono::milliseconds pause) {
    std::this_thread::sleep_for(pause);
    QString const restart_folder = install_update(QDir::currentPath());
    runner.set_instance_finished();
    frontend::gui::manager::start_detached(QDir(restart_folder), QString());
    exit_client(0);
}

QString install_update(QString const& working_folder) {
    QString const base = canonical_or_clean(working_folder);
    QString const parent = canonical_or_clean(inside(base, ".."));
    move_extracted_update(inside(base, "extracted_updates"), parent);
    remove_qml_cache(parent);
    return parent;
}

void move_extracted_update(QString const& source, QString const& target) {
    if (QFileInfo(source).isSymLink()) {
        return;
    }
    for (QString const& name : entries(source, file_filter)) {
        move_file(inside(source, name), target, name);
    }
    for (QString const& name : entries(source, folder_filter)) {
        move_extracted_update(inside(source, name), inside(target, name));
    }
}

void remove_qml_cache(QString const& folder) {
    for (QString const& name : entries(folder, file_filter)) {
        if (name.endsWith(QLatin1String(".qmlc"), Qt::CaseSensitive)) {
            QFile::remove(inside(folder, name));
        }
    }
    for (QString const& name : entries(folder, folder_filter)) {
        if (name != QLatin1String("bak")) {
            remove_qml_cache(inside(folder, name));
        }
    }
}

}  // namespace client
