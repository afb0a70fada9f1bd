/*
 * The heap event that leaves here belongs to the caller, which must delete it, and it is given the
 * blocks by address, not copies of them.
 */
#include "cross_library.h"

#include <events/manager.h>

namespace cross_library {

events::base_event* make_event(event_tests::blocks3& blocks, event_tests::table const* table,
                               unsigned seat, event_tests::step const& step) {
    auto* const event =
        new event_tests::event3("e_cross_library", true, &blocks.typed, &blocks.serializers);
    event->set_argument_1(table);
    event->set_argument_2(seat);
    event->set_argument_3(step);
    return event;
}

void register_in_maker(std::string const& name) {
    events::manager::register_event<event_tests::table const*, int>(name);
}

}  // namespace cross_library
