#pragma once

#include <director_design/manager_members.h>

namespace ofc_poker::pineapple_director {

// The open-face poker director's way in from the framework: the one instance, made
// by create(), registers the open-face step events and joins the common object
// model's creation events, on which it builds the open-face match, board and
// options of open-face tables (product 1). destroy() leaves its joins and deletes
// it; the registrations stay for the life of the process.
//
// One thread, the framework's; nothing here throws.
class manager {
public:
    DIRECTOR_DESIGN_MANAGER_LIFE;

    // Creation handlers: each acts on objects of product 1 only.
    DIRECTOR_DESIGN_CREATION_HANDLERS;
};

}  // namespace ofc_poker::pineapple_director
