#pragma once

#include <string_view>

namespace globals {

// Writes all of `text` to `descriptor` with write(2), going on after an
// interruption; gives false on an error. Async-signal-safe.
bool write_all(int descriptor, std::string_view text) noexcept;

}  // namespace globals
