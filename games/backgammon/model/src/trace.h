#pragma once

#include <string>

#include <globals/stack_tracer.h>

// The call traces of the model's classes, each under its source file's name.
namespace backgammon::tavla_ledger::detail {

// The scope an operation holds on the call-trace ring while it runs.
template <char const* File>
class scope_in : public stack_tracer_utility::VTStackLoggerInserter {
public:
    scope_in(int line, char const* function)
        : VTStackLoggerInserter(line, File, function, std::string(), std::string()) {}
};

// The entry of a failed precondition; the caller goes on.
template <char const* File>
void record_in(int line, char const* function) {
    stack_tracer_utility::record_entry(line, File, function);
}

inline constexpr char board_file[] = "board";
inline constexpr char dice_file[] = "dice";
inline constexpr char step_file[] = "step";
inline constexpr char table_options_file[] = "table_options";
inline constexpr char table_category_options_file[] = "table_category_options";
inline constexpr char game_file[] = "game";
inline constexpr char match_file[] = "match";
inline constexpr char match_history_file[] = "match_history";
inline constexpr char table_history_file[] = "table_history";

using board_scope = scope_in<board_file>;
inline void record_board_entry(int line, char const* function) {
    record_in<board_file>(line, function);
}

}  // namespace backgammon::tavla_ledger::detail
