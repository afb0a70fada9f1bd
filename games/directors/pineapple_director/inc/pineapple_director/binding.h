#pragma once

#include <session/director_binding.h>

// The plain functions by which the framework binds the open-face poker director:
// pineapple_director_bind, pineapple_director_unbind and pineapple_director_make_slave.
SESSION_DIRECTOR_FUNCTIONS(pineapple_director);
