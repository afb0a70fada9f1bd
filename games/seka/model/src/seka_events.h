#pragma once

#include <events/manager.h>
#include <globals/int_to_type.h>

namespace seka::trinka_ledger::detail {

// The names of the events the seka model joins, and the join names by their number of
// arguments.
inline char const* const step_event = "e_seka_step";
inline char const* const individual_step_event = "e_seka_individual_step";
inline char const* const match_create_event = "e_match_create";
inline char const* const match_delete_event = "e_match_delete";

using two_arguments = events::manager::event_type_coordinator<quillon::generic::int_to_type<2>>;
using three_arguments = events::manager::event_type_coordinator<quillon::generic::int_to_type<3>>;

}  // namespace seka::trinka_ledger::detail
