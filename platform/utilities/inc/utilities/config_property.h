#pragma once

#include <QString>

namespace frontend::utilities {

// A configuration property: the environment variable TABLE_CLIENT_<key>, else the
// key of "table_client.ini" beside the executable, else "".
QString get_config_property(QString const& key);

}  // namespace frontend::utilities
