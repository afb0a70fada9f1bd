/*
 * Defines one mutable global string, empty until something assigns it.
 */
#include <events/utilities.h>

namespace events::utilities {

std::string xml_path;

}  // namespace events::utilities
