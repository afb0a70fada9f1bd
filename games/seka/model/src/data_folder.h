#pragma once

#include <QString>

namespace seka::trinka_ledger::detail {

// The folder game data files go under: the setting DATA_DIR when set, else the
// application folder when it is writable, else the user's data folder (created).
QString data_folder();

}  // namespace seka::trinka_ledger::detail
