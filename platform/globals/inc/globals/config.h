#pragma once

#include <string>

#include <QString>

namespace globals {

// The setting the poker hand histories' key is stored under.
inline constexpr char hand_history_key_setting[] = "HAND_HISTORY_KEY";

// Where a setting was found.
enum class setting_source { absent, environment, settings_file };

struct setting {
    setting_source source = setting_source::absent;
    QString value;
};

// The setting `key`: the environment variable TABLE_CLIENT_<key> when it is set, even
// empty, else the key of "table_client.ini" beside the executable when the file holds
// it, else absent. A value the file reads as a list (unquoted commas) is its items
// joined by commas.
setting read_setting(QString const& key);

// A setting's value, "" when it is absent.
QString config_value(QString const& key);

// How a message names the setting `key` found there: "TABLE_CLIENT_<key>" or
// "<key> in table_client.ini".
std::string setting_name(QString const& key, setting_source source);

// The folder game data files (hand histories) go under: the setting DATA_DIR when
// set, else the application folder when this user may write there, else the
// user's data folder (QStandardPaths::AppDataLocation), created when missing. An
// installed program's own folder is usually not writable.
QString data_folder();

namespace detail {
// read_setting() with "table_client.ini" in the folder given, which tests choose.
setting read_setting(QString const& key, QString const& settings_folder);
// data_folder() for the application folder given, which tests choose.
QString data_folder(QString const& application_folder);
}  // namespace detail

}  // namespace globals
