#pragma once

#include <events/base_event.h>

#include "../support.h"

// Two small libraries that meet only through events::base_event.
namespace cross_library {

// Made in one library: a three-argument event over the given blocks, holding
// copies of its arguments.
events::base_event* make_event(event_tests::blocks3& blocks, event_tests::table const* table,
                               unsigned seat, event_tests::step const& step);

// In the other: notifies the event as a three-argument event; false when the event
// is no such event.
bool notify_as_typed(events::base_event* event);

}  // namespace cross_library
