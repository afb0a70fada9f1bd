#include <game_kit/history_store.h>

#include <algorithm>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace games::kit {

namespace {

// Read in parts: a single read asks for a buffer of the whole cap, on every save and
// restore.
QByteArray read_within_cap(QFile& file, qint64 max_file_size) {
    qint64 const part_size = qint64{1} << 16;
    QByteArray bytes;
    while (bytes.size() <= max_file_size) {
        qint64 const wanted = std::min<qint64>(part_size, max_file_size + 1 - bytes.size());
        QByteArray const part = file.read(wanted);
        if (part.isEmpty()) {
            break;
        }
        bytes.append(part);
    }
    return bytes;
}

}  // namespace

history_reading read_history_file(QString const& path, history_file_rules const& rules,
                                  QByteArray& bytes) {
    bytes.clear();
    QFileInfo const info(path);
    if (!info.exists()) {
        return history_reading::missing;
    }
    if (!info.isFile() || info.size() > rules.max_file_size) {
        return history_reading::damaged;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return history_reading::damaged;
    }
    bytes = read_within_cap(file, rules.max_file_size);
    if (bytes.size() > rules.max_file_size) {
        bytes.clear();
        return history_reading::damaged;
    }
    return history_reading::read;
}

bool set_history_file_aside(QString const& path) {
    QString const stamp = QDateTime::currentDateTimeUtc().toString("yyyyMMdd'T'HHmmss.zzz'Z'");
    QString const aside = path + ".damaged-" + stamp;
    for (int attempt = 1; attempt <= 100; ++attempt) {
        QString const target = attempt == 1 ? aside : aside + "-" + QString::number(attempt);
        if (!QFileInfo::exists(target)) {
            return QFile::rename(path, target);
        }
    }
    return false;
}

bool replace_history_file(QString const& path, std::vector<QByteArray> const& parts) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    for (QByteArray const& part : parts) {
        if (file.write(part) != part.size()) {
            file.cancelWriting();
            return false;
        }
    }
    return file.commit();
}

bool is_decimal_name(QString const& text, bool is_signed) {
    int const first = is_signed && text.startsWith('-') ? 1 : 0;
    if (text.size() <= first || text.size() > 20) {
        return false;
    }
    return std::all_of(text.begin() + first, text.end(),
                       [](QChar const c) { return c >= '0' && c <= '9'; });
}

QString history_path(QString const& data_folder, QStringList const& pieces) {
    if (data_folder.isEmpty()) {
        return QString();
    }
    QString path = data_folder;
    for (QString const& piece : pieces) {
        path = QDir(path).filePath(piece);
    }
    return path;
}

}  // namespace games::kit
