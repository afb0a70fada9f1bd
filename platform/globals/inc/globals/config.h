#pragma once

#include <iosfwd>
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
    // What keeps the file's value from being read as written ("holds a value of another
    // type than text"), "" when nothing does. The value is then "" and counts as unset.
    std::string problem;
};

// Whether an empty or blank (white space only) value is the setting's value, or counts
// as absent, so that the next place is looked at.
enum class blank_value { counts, counts_as_absent };

// The setting `key` (letters, digits and "_"): the environment variable
// TABLE_CLIENT_<key> when it is set, even empty, else the key of "table_client.ini"
// beside the executable when the file holds it, else absent; with
// blank_value::counts_as_absent, a variable or a file's value that is empty or blank is
// passed over as if it were absent.
//
// The file is read from its bytes in memory, never copied, in Qt's ini format as Qt reads
// it, but as UTF-8, past a leading byte-order mark, with a quote left open at the end of
// its line ending there (told on standard error once a run, with the line's number), and
// with unquoted commas and the blanks beside them kept ("1.2, beta build"), which Qt
// alone would split into a list. Where the value cannot be read so (bytes that are no
// UTF-8, a part between commas that begins with "@", a value of another type than text
// such as "@Rect(1 2 3 4)"), the setting comes with its problem instead. The file's
// reading is kept while the file stays the same (device, inode, size, modification and
// change times), so a setting changes during a run only when the file changes; should a
// later reading fail, the last one is kept and that is told once on standard error.
// Until a first reading succeeds, a file that cannot be read gives each setting a
// problem. Safe to call from several threads at once.
setting read_setting(QString const& key, blank_value blank = blank_value::counts);

// A setting's value, "" when it is absent or cannot be read. A value that cannot be
// read is told on standard error, once a run: "The setting <key> in table_client.ini
// <problem>; it is left unset".
QString config_value(QString const& key);

// How a message names the setting `key` found there: "TABLE_CLIENT_<key>" or
// "<key> in table_client.ini".
std::string setting_name(QString const& key, setting_source source);

// One line for the user when "table_client.ini" beside the executable exists but cannot
// be read now (no permission, a folder, an input or output error): "Cannot read the
// settings file '<path>': <the system's reason>". "" when it is absent or readable.
std::string settings_file_problem();

// The folder game data files (hand histories) go under: the setting DATA_DIR when
// set, else the application folder when this user may write there, else the
// user's data folder (QStandardPaths::AppDataLocation), created when missing. An
// installed program's own folder is usually not writable.
QString data_folder();

namespace detail {
// read_setting() with "table_client.ini" in the folder given, which tests choose, and
// what it tells on `errors`.
setting read_setting(QString const& key, QString const& settings_folder, std::ostream& errors,
                     blank_value blank = blank_value::counts);
// config_value() with "table_client.ini" in the folder given and its lines on `errors`.
QString config_value(QString const& key, QString const& settings_folder, std::ostream& errors);
// settings_file_problem() for "table_client.ini" in the folder given.
std::string settings_file_problem(QString const& settings_folder);
// data_folder() for the application folder given, which tests choose.
QString data_folder(QString const& application_folder);
}  // namespace detail

}  // namespace globals
