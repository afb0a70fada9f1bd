#pragma once

namespace seka::trinka_ledger::detail {

// The names of the events the seka model joins.
inline char const* const step_event = "e_seka_step";
inline char const* const individual_step_event = "e_seka_individual_step";
inline char const* const match_create_event = "e_match_create";
inline char const* const match_delete_event = "e_match_delete";

}  // namespace seka::trinka_ledger::detail
