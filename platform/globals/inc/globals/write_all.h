#pragma once

#include <string_view>

namespace globals {

// Writes all of `text` to `descriptor` with write(2), going on after an interruption
// and, where the descriptor is non-blocking, waiting (poll) until it takes more; no
// byte is dropped. Gives false on an error, errno telling it (EPIPE for a reader that
// has gone, when SIGPIPE is ignored). Async-signal-safe.
bool write_all(int descriptor, std::string_view text) noexcept;

}  // namespace globals
