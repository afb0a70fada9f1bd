/*
 * Hands the key unchanged to globals::config_value and returns its result.
 */
#include <utilities/config_property.h>

#include <globals/config.h>

namespace frontend::utilities {

QString get_config_property(QString const& key) {
    return globals::config_value(key);
}

}  // namespace frontend::utilities
