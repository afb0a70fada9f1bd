#pragma once

#include <string>

#include <globals/exception.h>

namespace frontend::gui::detail {

// Refuses the script line being read or played: the player catches the exception and
// reports its whole message with the line.
[[noreturn]] inline void refuse(std::string const& reason) {
    throw globals::exception(reason);
}

}  // namespace frontend::gui::detail
