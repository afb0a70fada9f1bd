#pragma once

#include <QString>

namespace globals {

// A configuration setting: the environment variable TABLE_CLIENT_<key>, else the
// key of "table_client.ini" beside the executable, else "".
QString config_value(QString const& key);

// The folder game data files (hand histories) go under: the setting DATA_DIR when
// set, else the application folder when this user may write there, else the
// user's data folder (QStandardPaths::AppDataLocation), created when missing. An
// installed program's own folder is usually not writable.
QString data_folder();

namespace detail {
// data_folder() for the application folder given, which tests choose.
QString data_folder(QString const& application_folder);
}  // namespace detail

}  // namespace globals
