#pragma once

#include <session/director_binding.h>

// The plain functions by which the framework binds the poker director:
// holdem_director_bind, holdem_director_unbind and holdem_director_make_slave.
SESSION_DIRECTOR_FUNCTIONS(holdem_director);
