/*
 * Gives the expected answer for one key by letting QSettings read the ini text. A first reading
 * settles the case by its type: not found, a single value turned into text, or a list, which is
 * the sign of unquoted commas. A list of strings is read a second time with its commas masked,
 * while a list of variants is refused. No result means that no comparison is possible, whereas a
 * setting with a problem is itself an answer.
 */
#include "qt_ini_reading.h"

#include <QSettings>
#include <QStringList>
#include <QTemporaryFile>
#include <QVariant>

namespace globals_test {
namespace {

using globals::setting;
using globals::setting_source;

constexpr char no_text[] = "holds a value of another type than text";
constexpr char part_with_at[] =
    "cannot be read as one text: a part of it between commas begins with @";

setting unreadable(char const* problem) {
    return {setting_source::settings_file, QString(), problem};
}

struct qt_reading {
    bool is_found = false;
    QVariant value;
};

std::optional<qt_reading> read_through_copy(QByteArray const& ini, QString const& key,
                                            char const* codec) {
    QTemporaryFile copy;
    // The file has a name only once it is open, and QSettings opens it by that name, so bytes left
    // in the buffer without flush would be missed. The copy is removed when it goes out of scope,
    // after the settings object.
    if (!copy.open() || copy.write(ini) != ini.size() || !copy.flush()) {
        return std::nullopt;
    }
    QSettings settings(copy.fileName(), QSettings::IniFormat);
    // The codec decides how raw bytes become characters, so it is set before the first value is
    // asked for.
    if (codec != nullptr) {
        settings.setIniCodec(codec);
    }
    return qt_reading{settings.contains(key), settings.value(key)};
}

// A control character that is neither in `ini` nor in what Qt read, and that Qt's
// reading of settings treats like a letter.
std::optional<char> free_control_character(QByteArray const& ini, QStringList const& parts) {
    QString const read = parts.join(QString());
    // Tab to carriage return are passed over, as Qt would trim or skip them, which leaves 26
    // candidates. What Qt read is searched too, because an escape such as \x01 yields a character
    // that the raw bytes do not show.
    for (char character = 1; character < ' '; ++character) {
        bool const is_white_space = character >= '\t' && character <= '\r';
        if (!is_white_space && !ini.contains(character) && !read.contains(QChar(character))) {
            return character;
        }
    }
    return std::nullopt;
}

setting whole_value(QVariant value) {
    // The conversion works in place, hence the parameter by value; it fails for types without a
    // text form, such as a rectangle.
    if (!value.convert(QMetaType::QString)) {
        return unreadable(no_text);
    }
    return {setting_source::settings_file, value.toString(), {}};
}

}  // namespace

std::optional<setting> qt_ini_reading(QByteArray const& ini, QString const& key,
                                      char const* codec) {
    std::optional<qt_reading> const split = read_through_copy(ini, key, codec);
    if (!split) {
        return std::nullopt;
    }
    if (!split->is_found) {
        return setting();
    }
    QVariant::Type const type = split->value.type();
    if (type != QVariant::StringList && type != QVariant::List) {
        return whole_value(split->value);
    }
    if (type == QVariant::List) {
        return unreadable(part_with_at);
    }
    std::optional<char> const stand_in = free_control_character(ini, split->value.toStringList());
    if (!stand_in) {
        return std::nullopt;
    }
    // Commas are masked in the whole file, quoted ones too: with \x01 free, "a, b" is read as
    // "a\x01 b", a single string with its inner blanks kept.
    std::optional<qt_reading> const whole =
        read_through_copy(QByteArray(ini).replace(',', *stand_in), key, codec);
    if (!whole) {
        return std::nullopt;
    }
    if (!whole->is_found || whole->value.type() != QVariant::String) {
        return unreadable(no_text);
    }
    QString text = whole->value.toString();
    // The character occurred nowhere before the masking, so each one found now stands for a comma.
    text.replace(QChar(*stand_in), QLatin1Char(','));
    return setting{setting_source::settings_file, text, {}};
}

}  // namespace globals_test
