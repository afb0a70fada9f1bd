#pragma once

namespace client {

// The standard streams that were closed when the client started.
struct closed_streams {
    bool input = false;
    bool output = false;
};

// The first start-up step, before anything opens a descriptor. Each of standard
// input, output and error that is closed gets /dev/null in its place, so that nothing
// the client opens (its lock, its log, a history file) takes a standard stream's
// number: the script's reader would wait on it, the end lines would go into it.
// SIGPIPE is ignored, so that a write to a reader that has gone fails with EPIPE and
// is told, instead of ending the client unseen (what the client starts inherits
// that). Gives which of standard input and output were closed.
closed_streams hold_standard_streams() noexcept;

}  // namespace client
