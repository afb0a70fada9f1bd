#pragma once

#include <session/director_binding.h>

// The plain functions by which the framework binds the backgammon director:
// tavla_director_bind, tavla_director_unbind and tavla_director_make_slave.
SESSION_DIRECTOR_FUNCTIONS(tavla_director);
