#pragma once

#include <string>
#include <vector>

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

// In the first: registers `name` as a two-argument event (table, value).
void register_in_maker(std::string const& name);

// In the other: joins a listener of its own to `name` filtered on `table`, fires the
// event for each table in turn with the value 4, leaves, and returns what the
// listener received.
std::vector<int> join_and_fire_in_notifier(std::string const& name, event_tests::table const* table,
                                           std::vector<event_tests::table const*> const& fired);

}  // namespace cross_library
