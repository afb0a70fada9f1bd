#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include <globals/config.h>

namespace globals_test {

// What the settings reader is held to: Qt's own QSettings reading of `key` in the ini
// text `ini`, on a temporary copy, since Qt reads settings from files only; raw bytes in
// values as `codec` reads them (null: Latin-1, Qt's default). A value Qt splits at
// unquoted commas is read again as one text, every comma of the text replaced by a
// control character that Qt takes like a letter and that becomes a comma again. None
// where that cannot be done: no such character is left free, or no copy can be written.
std::optional<globals::setting> qt_ini_reading(QByteArray const& ini, QString const& key,
                                               char const* codec = nullptr);

}  // namespace globals_test
