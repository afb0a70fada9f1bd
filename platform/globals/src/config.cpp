#include <globals/config.h>

#include <unistd.h>

#include <iostream>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryFile>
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

constexpr char no_text[] = "holds a value of another type than text";
constexpr char part_with_at[] =
    "cannot be read as one text: a part of it between commas begins with @";
constexpr char no_stand_in[] =
    "cannot be read as one text: its file leaves no character free to stand for commas";
constexpr char no_copy[] = "cannot be read as one text: its file could not be read again";

setting unreadable(char const* problem) {
    return {setting_source::settings_file, QString(), problem};
}

// Qt reads a value with unquoted commas as a list of its parts, each trimmed of its
// blanks; a list of values when a part begins with "@".
bool is_split(QVariant const& value) {
    return value.type() == QVariant::StringList || value.type() == QVariant::List;
}

// A value Qt read whole, which is no text when Qt read an "@" value of another type.
setting whole_value(QVariant value) {
    if (!value.convert(QMetaType::QString)) {
        return unreadable(no_text);
    }
    return {setting_source::settings_file, value.toString(), {}};
}

struct qt_reading {
    bool is_found = false;
    QVariant value;
};

// Qt's reading of `key` in the settings text `ini`. Qt reads settings from files only:
// the text goes through a temporary copy, which only this user may read.
std::optional<qt_reading> read_through_copy(QByteArray const& ini, QString const& key) {
    QTemporaryFile copy;
    if (!copy.open() || copy.write(ini) != ini.size() || !copy.flush()) {
        return std::nullopt;
    }
    QSettings const settings(copy.fileName(), QSettings::IniFormat);
    return qt_reading{settings.contains(key), settings.value(key)};
}

// A control character that is neither in `ini` nor in what Qt read, and that Qt's
// reading of settings treats like a letter.
std::optional<char> free_control_character(QByteArray const& ini, QStringList const& parts) {
    QString const read = parts.join(QString());
    for (char character = 1; character < ' '; ++character) {
        bool const is_white_space = character >= '\t' && character <= '\r';
        if (!is_white_space && !ini.contains(character) && !read.contains(QChar(character))) {
            return character;
        }
    }
    return std::nullopt;
}

// The value Qt split into `parts`, read from `ini` as one text: Qt reads the text again
// with every comma replaced by a character that Qt takes like a letter, which then
// becomes a comma again. That character must not be one that an escape gave.
setting as_one_text(QByteArray const& ini, QString const& key, QStringList const& parts) {
    std::optional<char> const stand_in = free_control_character(ini, parts);
    if (!stand_in) {
        return unreadable(no_stand_in);
    }
    std::optional<qt_reading> const whole =
        read_through_copy(QByteArray(ini).replace(',', *stand_in), key);
    if (!whole) {
        return unreadable(no_copy);
    }
    if (!whole->is_found || whole->value.type() != QVariant::String) {
        return unreadable(no_text);
    }
    QString text = whole->value.toString();
    text.replace(QChar(*stand_in), QLatin1Char(','));
    return {setting_source::settings_file, text, {}};
}

// The value Qt split at commas, read as one text. Both readings come from the same bytes,
// should the file change meanwhile. Qt takes a whole text that begins with one "@" as an
// "@" value ("@ByteArray(a, b)"), which the parts cannot show: a part that begins with
// one "@", for which Qt gives a list of values, is refused. "@@" is Qt's escape of "@".
setting split_value_as_one_text(QString const& key, QString const& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return unreadable(no_copy);
    }
    QByteArray const ini = file.readAll();
    std::optional<qt_reading> const split = read_through_copy(ini, key);
    if (!split) {
        return unreadable(no_copy);
    }
    if (!split->is_found) {
        return {};
    }
    if (!is_split(split->value)) {
        return whole_value(split->value);
    }
    if (split->value.type() != QVariant::StringList) {
        return unreadable(part_with_at);
    }
    return as_one_text(ini, key, split->value.toStringList());
}

setting read_settings_file(QString const& key, QString const& path) {
    QSettings const settings(path, QSettings::IniFormat);
    if (!settings.contains(key)) {
        return {};
    }
    QVariant const value = settings.value(key);
    return is_split(value) ? split_value_as_one_text(key, path) : whole_value(value);
}

// Tells a setting that cannot be read once per settings folder, however often it is read.
void tell_unreadable(QString const& key, QString const& settings_folder, setting const& found,
                     std::ostream& errors) {
    static std::mutex lock;
    static std::set<std::pair<QString, QString>> told;
    std::lock_guard<std::mutex> const guard(lock);
    if (told.insert({settings_folder, key}).second) {
        errors << "The setting " << setting_name(key, found.source) << ' ' << found.problem
               << "; it is left unset" << std::endl;
    }
}

}  // namespace

setting read_setting(QString const& key) {
    return detail::read_setting(key, executable_folder());
}

QString config_value(QString const& key) {
    return detail::config_value(key, executable_folder(), std::cerr);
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
        return {setting_source::environment, qEnvironmentVariable(variable.constData()), {}};
    }
    if (settings_folder.isEmpty()) {
        return {};
    }
    return read_settings_file(key, settings_folder + "/table_client.ini");
}

QString config_value(QString const& key, QString const& settings_folder, std::ostream& errors) {
    setting const found = read_setting(key, settings_folder);
    if (!found.problem.empty()) {
        tell_unreadable(key, settings_folder, found, errors);
    }
    return found.value;
}

QString data_folder(QString const& application_folder) {
    QString const setting = globals::config_value("DATA_DIR");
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
