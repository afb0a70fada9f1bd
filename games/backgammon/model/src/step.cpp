/*
 * Stores a backgammon step as a type and a flat list of integers whose meaning by position depends
 * on that type. Named accessors pass their accepted types and a position to read and write, which
 * record a wrong type but carry on with the access. A short list reads as 0, and writing past its
 * end pads the gap first. On top of this layout stand the validity check, an ordering and the
 * building of the step that takes a move back.
 */
#include <tavla_ledger/step.h>

#include <algorithm>
#include <climits>
#include <iostream>

#include <tavla_ledger/board.h>

#include "source_traces.h"

namespace backgammon::tavla_ledger {

namespace {

// Positions in the list.
constexpr std::size_t from_position = 0;
// For a move the list is from, to, two played dice, the number of hittings, then the hittings
// themselves. A roll shares positions 2 and 3 but keeps its cubes at 0 and 1 and its roll type at
// 4, so position 4 must be read according to the type.
constexpr std::size_t to_position = 1;
constexpr std::size_t played_dice_1_position = 2;
constexpr std::size_t played_dice_2_position = 3;
constexpr std::size_t hittings_count_position = 4;
constexpr std::size_t first_hitting_position = 5;

// The unnamed types that carry only a place.
constexpr auto type_4 = static_cast<step::type>(4);
constexpr auto type_5 = static_cast<step::type>(5);
constexpr auto type_6 = static_cast<step::type>(6);

}  // namespace

void step_fields::register_fields(protocol::serializer& record) {
    record.add_property("step_type", &m_type);
    record.add_property("double_cube", &m_double_cube);
    games::kit::add_list(record, "values", this, &step_fields::get_values_list);
}

bool step::is_one_of(std::initializer_list<type> accepted) const {
    return std::find(accepted.begin(), accepted.end(), m_type) != accepted.end();
}

// The two checks are independent: a step of the wrong type still yields the value at that
// position. A missing value gives 0, and records_short decides whether that is recorded, so a
// caller cannot tell a stored 0 from a missing one.
int step::read(std::initializer_list<type> accepted, std::size_t position, bool records_short,
               char const* function) const {
    if (!is_one_of(accepted)) {
        step_trace.entry(__LINE__, function);
    }
    if (position >= m_values.size()) {
        if (records_short) {
            step_trace.entry(__LINE__, function);
        }
        return 0;
    }
    return m_values[position];
}

// Overwrites a position that exists; otherwise extends the list so that value becomes its last
// element. The filler marks positions skipped on the way: set_to(7) on an empty list gives -1, 7.
void step::write(std::initializer_list<type> accepted, std::size_t position, int filler, int value,
                 char const* function) {
    if (!is_one_of(accepted)) {
        step_trace.entry(__LINE__, function);
    }
    if (position < m_values.size()) {
        m_values[position] = value;
        return;
    }
    // The position is at or past the end here, so this resize can only grow the list or leave it
    // as it is.
    m_values.resize(position, filler);
    m_values.push_back(value);
}

// Readers.

int step::get_pips_1() const {
    return read({arrange, pips}, 0, false, "get_pips_1");
}

int step::get_pips_2() const {
    return read({arrange, pips}, 1, false, "get_pips_2");
}

int step::get_cube_1() const {
    return read({roll}, 0, true, "get_cube_1");
}

int step::get_cube_2() const {
    return read({roll}, 1, true, "get_cube_2");
}

int step::get_roll_type() const {
    return read({roll}, 4, true, "get_roll_type");
}

int step::get_played_dice_1() const {
    return read({roll, move, move_back}, played_dice_1_position, false, "get_played_dice_1");
}

int step::get_played_dice_2() const {
    return read({roll, move, move_back}, played_dice_2_position, false, "get_played_dice_2");
}

int step::get_from() const {
    return read({move, type_4, type_5, type_6, move_back}, from_position, true, "get_from");
}

int step::get_to() const {
    return read({move, move_back}, to_position, true, "get_to");
}

int step::get_number_of_hittings() const {
    return read({move, move_back}, hittings_count_position, false, "get_number_of_hittings");
}

// Hittings are indexed from 0. The list's length decides whether one is returned, not the stored
// count: a count of 0 with a value present is recorded, and the value is still given.
int step::get_hitting(unsigned index) const {
    if (!is_one_of({move, move_back})) {
        step_trace.entry(__LINE__, "get_hitting");
    }
    // In the list's own width: an index near the top of unsigned must not wrap to a low
    // position.
    std::size_t const position = first_hitting_position + std::size_t{index};
    bool const is_held = position < m_values.size();
    if (!is_held) {
        step_trace.entry(__LINE__, "get_hitting");
    }
    if (m_values.size() <= hittings_count_position || m_values[hittings_count_position] == 0) {
        step_trace.entry(__LINE__, "get_hitting");
    }
    return is_held ? m_values[position] : 0;
}

// Counts the hittings that can really be read, as the stored count and the list may disagree. A
// count of 3 followed by two values gives 2.
unsigned step::get_number_of_held_hittings() const {
    // Ensures that position 4 exists and that the subtraction below cannot wrap.
    if (m_values.size() <= first_hitting_position) {
        return 0;
    }
    int const count = m_values[hittings_count_position];
    std::size_t const held = m_values.size() - first_hitting_position;
    // A negative count has to be caught before the comparison, where its conversion to an unsigned
    // type would make it huge.
    return count <= 0 ? 0 : static_cast<unsigned>(std::min<std::size_t>(count, held));
}

int step::get_double_cube() const {
    return read({doubling}, 0, true, "get_double_cube");
}

unsigned step::get_double_confirmation() const {
    return static_cast<unsigned>(read({double_confirmation}, 0, true, "get_double_confirmation"));
}

int step::get_surrender_type() const {
    return read({surrender}, 0, true, "get_surrender_type");
}

bool step::get_surrender_confirmation() const {
    // Stored as an integer in the list; anything other than 0 reads as true, while the setter
    // writes 1 or 0.
    return read({surrender_confirmation}, 0, true, "get_surrender_confirmation") != 0;
}

// Writers.

void step::set_pips_1(int value) {
    write({arrange, pips}, 0, 0, value, "set_pips_1");
}

void step::set_pips_2(int value) {
    write({arrange, pips}, 1, -1, value, "set_pips_2");
}

void step::set_cube_1(int value) {
    write({roll}, 0, 0, value, "set_cube_1");
}

void step::set_cube_2(int value) {
    write({roll}, 1, 0, value, "set_cube_2");
}

// Setting the roll type before the played dice fills their places with 0, whereas the dice setters
// pad with -1. Cubes 6, 5 and roll type 3 give 6, 5, 0, 0, 3.
void step::set_roll_type(int value) {
    write({roll}, 4, 0, value, "set_roll_type");
}

void step::set_played_dice_1(int value) {
    write({roll, move, move_back}, played_dice_1_position, -1, value, "set_played_dice_1");
}

void step::set_played_dice_2(int value) {
    write({roll, move, move_back}, played_dice_2_position, -1, value, "set_played_dice_2");
}

void step::set_from(int value) {
    write({move, type_4, type_5, type_6, move_back}, from_position, 0, value, "set_from");
}

void step::set_to(int value) {
    write({move, move_back}, to_position, -1, value, "set_to");
}

// Appends a hitting and keeps the count at position 4 in step with it. From the list 8, 3, adding
// 5 gives 8, 3, -1, -1, 1, 5, and adding 6 then gives 8, 3, -1, -1, 2, 5, 6.
void step::add_hitting(int hitting) {
    if (!is_one_of({move, move_back})) {
        step_trace.entry(__LINE__, "add_hitting");
    }
    // Incrementing the largest int would be undefined behaviour, so the hitting is left out and
    // the list stays unchanged.
    if (m_values.size() > hittings_count_position && m_values[hittings_count_position] == INT_MAX) {
        step_trace.entry(__LINE__, "add_hitting");
        return;
    }
    if (m_values.size() < hittings_count_position) {
        m_values.resize(hittings_count_position, -1);
    }
    // Holds both after the padding above and for a list that already had exactly four values;
    // either way the count has to start at 0.
    if (m_values.size() == hittings_count_position) {
        m_values.push_back(0);
    }
    ++m_values[hittings_count_position];
    m_values.push_back(hitting);
}

void step::set_double_cube(int value) {
    write({doubling}, 0, 0, value, "set_double_cube");
}

void step::set_double_confirmation(unsigned value) {
    write({double_confirmation}, 0, 0, static_cast<int>(value), "set_double_confirmation");
}

void step::set_surrender_type(int value) {
    write({surrender}, 0, 0, value, "set_surrender_type");
}

void step::set_surrender_confirmation(bool value) {
    write({surrender_confirmation}, 0, 0, value ? 1 : 0, "set_surrender_confirmation");
}

// Validity.

bool step::is_valid_place(int place) const {
    return board::is_valid_point(static_cast<board::checker_type>(get_current_player()),
                                 static_cast<unsigned>(place));
}

// No step is valid without a current player. Only types that carry places have them checked; the
// others listed are accepted whatever their list holds.
bool step::is_valid() const {
    if (get_current_player() == 0) {
        return false;
    }
    // Switches on the integer because types 4 to 6 have no names in the enumeration and other
    // numbers can arrive as well.
    switch (static_cast<int>(m_type)) {
        case roll:
        case pips:
        case move_back:
        case doubling:
        case double_confirmation:
        case surrender:
        case surrender_confirmation:
            return true;
        case type_4:
        case type_5:
        case type_6:
            return is_valid_move_from();
        case move:
            return is_valid_move();
        default:
            // Arrange, none, and every number the server may send beyond them.
            return false;
    }
}

bool step::is_valid_move_from() const {
    return is_valid_place(get_from()) && vantorin::database::step::is_valid();
}

// Missing places read as 0, so a move with an empty list has equal ends and is refused.
bool step::is_valid_move() const {
    int const from = get_from();
    int const to = get_to();
    return from != to && is_valid_place(from) && is_valid_place(to) &&
           vantorin::database::step::is_valid();
}

// Orders by player, then type, then the list element by element, with a shorter list before a
// longer one that it begins. Steps that agree in all three count as equivalent, for example in an
// ordered set.
bool step::operator<(step const& other) const {
    if (get_current_player() != other.get_current_player()) {
        return get_current_player() < other.get_current_player();
    }
    if (m_type != other.m_type) {
        return m_type < other.m_type;
    }
    return m_values < other.m_values;
}

// Builds the opposite step: a move becomes a move back and the reverse, with the ends swapped and
// the hittings negated. The move 8, 3, 5, -1, 1, 3 gives the move back 3, 8, 5, -1, 1, -3, and
// building back from that restores the first. A type outside the range is recorded, not refused.
step step::build_back_step() const {
    bool const is_move_kind = m_type >= move && m_type <= move_back;
    if (!is_move_kind) {
        step_trace.entry(__LINE__, "build_back_step");
    }
    step back(*this);
    back.m_type = m_type == move_back ? move : move_back;
    if (m_type == move || m_type == move_back) {
        if (m_values.size() < 2) {
            step_trace.entry(__LINE__, "build_back_step");
        }
        // Both ends are read from this step, not from the copy, so writing the first does not
        // spoil the second.
        back.set_from(get_to());
        back.set_to(get_from());
        // Cuts off the copied count and hittings but keeps the played dice. Without the cut, the
        // negated hittings would be added after the old ones.
        back.m_values.resize(4, 0);
        unsigned const held = get_number_of_held_hittings();
        for (unsigned index = 0; index < held; ++index) {
            int const hitting = get_hitting(index);
            if (hitting == INT_MIN) {
                // Its negation does not exist: the place is no place anyway.
                step_trace.entry(__LINE__, "build_back_step");
                back.add_hitting(0);
            } else {
                back.add_hitting(-hitting);
            }
        }
        return back;
    }
    if (m_values.size() != 1) {
        step_trace.entry(__LINE__, "build_back_step");
    }
    // Other types carry a single place, which becomes both ends: a list of 12 gives 12, 12. The
    // copy is already of type move_back, so set_to accepts it.
    back.set_to(back.get_from());
    return back;
}

// Writes the type as a number and then the list, so type 4 with places 12 and 7 prints as 4 - 12,
// 7.
void step::print() const {
    std::cout << static_cast<int>(m_type) << " - ";
    for (std::size_t index = 0; index < m_values.size(); ++index) {
        std::cout << (index == 0 ? "" : ", ") << m_values[index];
    }
    std::cout << std::endl;
}

}  // namespace backgammon::tavla_ledger
