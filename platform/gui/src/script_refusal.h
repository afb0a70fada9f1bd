#pragma once

#include <string>

#include <globals/exception.h>

namespace frontend::gui::detail {

// A script line refused: the player catches it and reports the reason with the line.
[[noreturn]] inline void refuse(std::string const& reason) {
    throw globals::exception(reason);
}

}  // namespace frontend::gui::detail
