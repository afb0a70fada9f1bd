#pragma once

#include <QString>

namespace globals {

// A configuration setting: the environment variable TABLE_CLIENT_<key>, else the
// key of "table_client.ini" beside the executable, else "".
QString config_value(QString const& key);

}  // namespace globals
