/*
 * Traces a position outside 1 to count, then returns normally regardless.
 */
#include <game_kit/seats.h>

namespace games::kit {

void check_position(unsigned position, std::size_t count, trace_point const& where) {
    if (position == 0 || position > count) {
        trace_entry(where);
    }
}

}  // namespace games::kit
