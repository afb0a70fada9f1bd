#pragma once

#include <session/director_binding.h>

// The plain functions by which the framework binds the seka director:
// trinka_director_bind, trinka_director_unbind and trinka_director_make_slave.
SESSION_DIRECTOR_FUNCTIONS(trinka_director);
