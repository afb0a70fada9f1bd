// The nine start variants of the board: their layouts and the tests that recognise them.
#include <tavla_ledger/board.h>

#include <climits>
#include <vector>

#include <database/kinds.h>
#include <database/options.h>

#include "source_traces.h"

namespace backgammon::tavla_ledger {

namespace {

// A count that stands for the checkers per side of the table's game type.
constexpr unsigned per_side = UINT_MAX;

// One side's checkers on one point. The count may hold per_side instead of a real number, which
// lay_out and stands_as must replace before they use it.
struct stack {
    unsigned point;
    unsigned count;
};

}  // namespace

// One variant's start position: the stacks of each side in the order its test compares them,
// the out places, and the pip count both sides start with (a fixed number, not computed).
struct detail::variant_layout {
    // Neither list may be empty, and a per_side stack has to come first in its list: stands_as
    // looks at the front stack alone to learn whether it needs the table's checker count.
    std::vector<stack> side_1;
    std::vector<stack> side_2;
    board::out_place_type out_place_1;
    board::out_place_type out_place_2;
    int pips;
};

namespace {

using layout = detail::variant_layout;

constexpr auto out_0 = static_cast<board::out_place_type>(0);
constexpr auto out_1 = static_cast<board::out_place_type>(1);
constexpr auto out_2 = static_cast<board::out_place_type>(2);

// The sides mirror each other: point p of side 1 matches point 25 - p of side 2, as 24 does 1 and
// 13 does 12. For side 1 the pips are 6*5 + 8*3 + 13*5 + 24*2 = 167.
layout const short_layout{
    {{6, 5}, {8, 3}, {13, 5}, {24, 2}}, {{1, 2}, {12, 5}, {17, 3}, {19, 5}}, out_2, out_0, 167};
// Mirrored like the short layout; the pips are 6*4 + 8*3 + 13*4 + 23*2 + 24*2 = 194.
layout const nack_layout{{{6, 4}, {8, 3}, {13, 4}, {23, 2}, {24, 2}},
                         {{1, 2}, {2, 2}, {12, 4}, {17, 3}, {19, 4}},
                         out_2,
                         out_0,
                         194};
// Three single checkers a side, so the pips are 22 + 23 + 24 = 69.
layout const hyper_layout{{{22, 1}, {23, 1}, {24, 1}}, {{1, 1}, {2, 1}, {3, 1}}, out_2, out_0, 69};
// Side 2 starts on point 12, not on the mirrored point 1. The 360 equals 15 checkers times 24 pips
// and stays the same whatever count the table gives.
layout const long_layout{{{24, per_side}}, {{12, per_side}}, out_2, out_1, 360};
layout const tapa_layout{{{24, per_side}}, {{1, per_side}}, out_2, out_0, 360};
// The sides stand 12 points apart here: 24 against 12, and 6 against 18. For side 1 the pips are
// 24*4 + 6*11 = 162.
layout const khachapuri_layout{{{24, 4}, {6, 11}}, {{12, 4}, {18, 11}}, out_2, out_1, 162};

// The game type ids of the variants.
enum variant : unsigned {
    // These values are compared with game_type::get_id(), both in arrange and in
    // is_starting_position. A new variant needs a case in both switches, or it ends in their
    // default branch.
    short_variant = 1,
    nack_variant = 2,
    hyper_variant = 3,
    caucas_variant = 4,
    long_variant = 5,
    persian_variant = 6,
    crazy_variant = 7,
    tapa_variant = 8,
    khachapuri_variant = 9,
};

}  // namespace

// Gives the game type from the table's options, or null when the table, the options or the type is
// missing. The function name is the caller's, so that the trace entry points to the caller.
vantorin::database::game_type const* board::read_game_type(char const* function) const {
    vantorin::database::table_options const* const options =
        m_table != nullptr ? m_table->get_table_options(0) : nullptr;
    // The method goes on after this entry, so missing options leave two entries: this one and the
    // one for the missing type.
    if (options == nullptr) {
        board_trace.entry(__LINE__, function);
    }
    vantorin::database::game_type const* const type =
        options != nullptr ? options->get_game_type() : nullptr;
    if (type == nullptr) {
        board_trace.entry(__LINE__, function);
    }
    return type;
}

// On failure the count is left untouched, so the caller must test the result first. It does not
// change m_checkers_per_side, which arrange sets.
bool board::read_checkers_per_side(char const* function, unsigned& count) const {
    vantorin::database::game_type const* const type = read_game_type(function);
    if (type == nullptr) {
        return false;
    }
    if (type->play_item_count() > max_checkers_per_side) {
        board_trace.entry(__LINE__, function);
        return false;
    }
    count = type->play_item_count();
    return true;
}

void board::arrange() {
    auto const scope = board_trace.scope(__LINE__, "arrange");
    // The cube is reset before the game type is known, so this happens even when the method
    // returns early and no checkers are placed.
    set_double_cube(0);
    set_double_cube_place(double_cube::start_place);
    vantorin::database::game_type const* const type = read_game_type("arrange");
    if (type == nullptr) {
        return;
    }
    if (type->play_item_count() > max_checkers_per_side) {
        board_trace.entry(__LINE__, "arrange");
        return;
    }
    // This must precede the switch, because lay_out puts this number wherever a layout says
    // per_side.
    m_checkers_per_side = type->play_item_count();
    switch (type->get_id()) {
        case short_variant:
            return arrange_short();
        case nack_variant:
            return arrange_nack();
        case hyper_variant:
            return arrange_hyper();
        case caucas_variant:
            return arrange_caucas();
        case long_variant:
            return arrange_long();
        // For this id the cube reset and the new checker count are the whole effect.
        case persian_variant:
            return arrange_persian();
        case crazy_variant:
            return arrange_crazy();
        case tapa_variant:
            return arrange_tapa();
        case khachapuri_variant:
            return arrange_khachapuri();
        // An unknown id leaves the checkers as they were, though the cube and the checker count
        // have changed by now.
        default:
            board_trace.entry(__LINE__, "arrange");
    }
}

void board::lay_out(layout const& variant) {
    // The loop visits the listed points alone, so checkers left on other points from an earlier
    // position have to go first.
    clear();
    for (checker_type const side : {checker_1, checker_2}) {
        // Both arms are const lvalues of the same type, so the loop walks the chosen list in place
        // without copying it.
        for (stack const& placed : side == checker_1 ? variant.side_1 : variant.side_2) {
            set(placed.point, side, placed.count == per_side ? m_checkers_per_side : placed.count);
        }
    }
    set_out_place(checker_1, variant.out_place_1);
    set_out_place(checker_2, variant.out_place_2);
    // Both sides get the same figure from the layout; it has to be changed by hand together with
    // the stacks.
    set_pips_1(variant.pips);
    set_pips_2(variant.pips);
}

void board::arrange_short() {
    auto const scope = board_trace.scope(__LINE__, "arrange_short");
    lay_out(short_layout);
}

void board::arrange_nack() {
    auto const scope = board_trace.scope(__LINE__, "arrange_nack");
    lay_out(nack_layout);
}

void board::arrange_hyper() {
    auto const scope = board_trace.scope(__LINE__, "arrange_hyper");
    lay_out(hyper_layout);
}

// Shares the short layout, and is_caucas_starting_pos delegates in the same way, so the two stay
// in step.
void board::arrange_caucas() {
    auto const scope = board_trace.scope(__LINE__, "arrange_caucas");
    arrange_short();
}

void board::arrange_long() {
    auto const scope = board_trace.scope(__LINE__, "arrange_long");
    lay_out(long_layout);
}

// Persian lays out nothing: the board keeps what it held.
void board::arrange_persian() {
    auto const scope = board_trace.scope(__LINE__, "arrange_persian");
}

// Uses the long layout, as is_crazy_starting_pos does for its test.
void board::arrange_crazy() {
    auto const scope = board_trace.scope(__LINE__, "arrange_crazy");
    arrange_long();
}

void board::arrange_tapa() {
    auto const scope = board_trace.scope(__LINE__, "arrange_tapa");
    lay_out(tapa_layout);
}

void board::arrange_khachapuri() {
    auto const scope = board_trace.scope(__LINE__, "arrange_khachapuri");
    lay_out(khachapuri_layout);
}

// Only the side's own checkers on the listed points count, compared in order up to the first
// that differs. A layout of the table's checkers per side reads their number afresh.
bool board::stands_as(layout const& variant, checker_type const& type, char const* function) const {
    // Only the extra entry is special to no_checker; the next check then logs again and refuses
    // it.
    if (type == no_checker) {
        board_trace.entry(__LINE__, function);
    }
    if (type != checker_1 && type != checker_2) {
        board_trace.entry(__LINE__, function);
        return false;
    }
    std::vector<stack> const& stacks = type == checker_1 ? variant.side_1 : variant.side_2;
    // If a per_side stack stood behind a fixed one, this would be false, count would stay 0 and
    // that stack would be expected to be empty.
    bool const counts_per_side = stacks.front().count == per_side;
    unsigned count = 0;
    // The table is read only for a per_side layout; fixed layouts are compared without it at this
    // point.
    if (counts_per_side && !read_checkers_per_side(function, count)) {
        return false;
    }
    // For side 1 of the short layout this asks for 5 checkers on 6, 3 on 8, 5 on 13 and 2 on 24; a
    // count of 4 on point 6 ends it at once.
    for (stack const& placed : stacks) {
        unsigned const expected = placed.count == per_side ? count : placed.count;
        if (get_number_of_checkers_in_point(type, placed.point) != expected) {
            return false;
        }
    }
    return true;
}

// Tests one side only, so a caller who wants to know about the whole board has to ask for both
// checker types. The table's game type chooses the layout, and a missing type counts as no
// starting position.
bool board::is_starting_position(checker_type const& type) const {
    auto const scope = board_trace.scope(__LINE__, "is_starting_position");
    vantorin::database::game_type const* const game_type = read_game_type("is_starting_position");
    if (game_type == nullptr) {
        return false;
    }
    switch (game_type->get_id()) {
        case short_variant:
            return is_short_starting_pos(type);
        case nack_variant:
            return is_nack_starting_pos(type);
        case hyper_variant:
            return is_hyper_starting_pos(type);
        case caucas_variant:
            return is_caucas_starting_pos(type);
        case long_variant:
            return is_long_starting_pos(type);
        // Gives false for either side, even directly after arrange.
        case persian_variant:
            return is_persian_starting_pos(type);
        case crazy_variant:
            return is_crazy_starting_pos(type);
        case tapa_variant:
            return is_tapa_starting_pos(type);
        case khachapuri_variant:
            return is_khachapuri_starting_pos(type);
        default:
            board_trace.entry(__LINE__, "is_starting_position");
            return false;
    }
}

bool board::is_short_starting_pos(checker_type const& type) const {
    auto const scope = board_trace.scope(__LINE__, "is_short_starting_pos");
    return stands_as(short_layout, type, "is_short_starting_pos");
}

bool board::is_nack_starting_pos(checker_type const& type) const {
    auto const scope = board_trace.scope(__LINE__, "is_nack_starting_pos");
    return stands_as(nack_layout, type, "is_nack_starting_pos");
}

bool board::is_hyper_starting_pos(checker_type const& type) const {
    auto const scope = board_trace.scope(__LINE__, "is_hyper_starting_pos");
    return stands_as(hyper_layout, type, "is_hyper_starting_pos");
}

bool board::is_caucas_starting_pos(checker_type const& type) const {
    auto const scope = board_trace.scope(__LINE__, "is_caucas_starting_pos");
    return is_short_starting_pos(type);
}

bool board::is_long_starting_pos(checker_type const& type) const {
    auto const scope = board_trace.scope(__LINE__, "is_long_starting_pos");
    return stands_as(long_layout, type, "is_long_starting_pos");
}

// Persian has no start position of its own.
bool board::is_persian_starting_pos(checker_type const&) const {
    auto const scope = board_trace.scope(__LINE__, "is_persian_starting_pos");
    return false;
}

bool board::is_crazy_starting_pos(checker_type const& type) const {
    auto const scope = board_trace.scope(__LINE__, "is_crazy_starting_pos");
    return is_long_starting_pos(type);
}

bool board::is_tapa_starting_pos(checker_type const& type) const {
    auto const scope = board_trace.scope(__LINE__, "is_tapa_starting_pos");
    return stands_as(tapa_layout, type, "is_tapa_starting_pos");
}

bool board::is_khachapuri_starting_pos(checker_type const& type) const {
    auto const scope = board_trace.scope(__LINE__, "is_khachapuri_starting_pos");
    return stands_as(khachapuri_layout, type, "is_khachapuri_starting_pos");
}

}  // namespace backgammon::tavla_ledger
