/*
 * Words two property failures: a field that does not fit throws to the caller, while a failed data
 * set is only logged.
 */
#include <protocol/property.h>

#include <fmt/format.h>

#include <globals/exception.h>
#include <globals/logger.h>

namespace protocol::detail {

// Never returns normally, so code after a call to it does not run.
void refuse_unfit_field(std::string const& name, std::string const& type) {
    throw globals::exception(fmt::format("Property '{}' holds no {} field", name, type));
}

void report_set_data_failure(std::string const& name, char const* what) {
    globals::logger->critical(
        "Exception occurred while setting data to property '{}'.\nException: {}", name, what);
}

}  // namespace protocol::detail
