#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include <database/step.h>
#include <game_kit/record.h>
#include <tavla_ledger/double_cube.h>

namespace backgammon::tavla_ledger {

// The fields of the backgammon step record beyond the common step, on
// "backgammon_step.xml": its type, its doubling-cube record and its numbers, registered as
// "step_type", "double_cube" and "values".
struct step_fields {
    // Stored and sent: any number the server sends is a type; 12 and above are none.
    enum type : std::int32_t {
        arrange = 0,
        roll = 1,
        pips = 2,
        move = 3,
        move_back = 7,
        doubling = 8,
        double_confirmation = 9,
        surrender = 10,
        surrender_confirmation = 11,
        max_step_type = 12,
    };

protected:
    static constexpr char const* template_name = "backgammon_step.xml";
    void register_fields(protocol::serializer& record);
    std::vector<int>* get_values_list() { return &m_values; }

    type m_type = max_step_type;
    std::vector<int> m_values;
    double_cube m_double_cube;
};

// One thing that happened at a backgammon table, as the server sends it: a step type, a flat
// list of numbers whose layout depends on the type, and a doubling-cube record. A value type:
// the event machinery, the game and the histories copy it, and it orders itself for the
// listener stores. Every step, a copy included, registers "step_type", "double_cube" and
// "values" over its own fields on "backgammon_step.xml", after the base's properties;
// assignment copies the fields and keeps the properties the target has.
//
// Layout of the values by type (positions from 0):
//   arrange 0, pips 2:  [0] pips_1, [1] pips_2
//   roll 1:             [0] cube_1, [1] cube_2, [2] played_dice_1, [3] played_dice_2,
//                       [4] roll type
//   move 3, move_back 7: [0] from, [1] to, [2] played_dice_1, [3] played_dice_2,
//                       [4] number of hittings n, [5] .. [4 + n] the hittings
//   4, 5, 6:            [0] from
//   doubling 8:         [0] the new cube value
//   double_confirmation 9: [0] confirmation (the cube's place travels in the cube record)
//   surrender 10, surrender_confirmation 11: [0] the surrender type or confirmation
// A positive hitting names a place whose checker is hit before the move; a negative one, a
// place a hit checker returns to after it.
//
// The typed readers and writers record an entry for a step of another type and still read or
// write their position; a reader never reads outside the list (a missing number reads 0).
class step : public games::kit::record<step_fields, vantorin::database::step> {
public:
    type get_type() const { return m_type; }
    void set_type(type value) { m_type = value; }
    int get_step_type_as_integer() const override { return m_type; }
    std::vector<int> const* get_values() const { return &m_values; }
    void add_value(int value) { m_values.push_back(value); }
    double_cube::place_type get_double_cube_place() const { return m_double_cube.place; }
    void set_double_cube_place(double_cube::place_type place) { m_double_cube.place = place; }

    int get_pips_1() const;
    int get_pips_2() const;
    int get_cube_1() const;
    int get_cube_2() const;
    int get_roll_type() const;
    int get_played_dice_1() const;
    int get_played_dice_2() const;
    int get_from() const;
    int get_to() const;
    int get_number_of_hittings() const;
    // Hitting `index`, counted from 0.
    int get_hitting(unsigned index) const;
    // The hittings the list holds: the count at [4], never more than the numbers after it.
    unsigned get_number_of_held_hittings() const;
    int get_double_cube() const;
    unsigned get_double_confirmation() const;
    int get_surrender_type() const;
    bool get_surrender_confirmation() const;

    void set_pips_1(int value);
    void set_pips_2(int value);
    void set_cube_1(int value);
    void set_cube_2(int value);
    void set_roll_type(int value);
    void set_played_dice_1(int value);
    void set_played_dice_2(int value);
    void set_from(int value);
    void set_to(int value);
    // Counts the hitting at [4] and appends it; a count that cannot grow changes nothing.
    void add_hitting(int hitting);
    void set_double_cube(int value);
    void set_double_confirmation(unsigned value);
    void set_surrender_type(int value);
    void set_surrender_confirmation(bool value);

    // Whether the server could mean the step: an acting player, a known type and, for moves
    // and types 4 to 6, places the player may use.
    bool is_valid() const override;
    bool is_valid_move_from() const;
    bool is_valid_move() const;

    // By acting player, then type, then the values (a prefix first); the cube takes no part.
    bool operator<(step const& other) const;

    // The step that takes a move back: types 3 and 7 swapped, from and to swapped, the played
    // dice kept and every hitting negated. Of types 4 to 6, a move back to the same place.
    step build_back_step() const;

    // One line on the standard output: "<type> - <values, separated by ", ">".
    void print() const;

private:
    bool is_one_of(std::initializer_list<type> accepted) const;
    // The number at `position`, 0 when the list is too short; the entries for a step of
    // another type and, when `records_short`, for a short list.
    int read(std::initializer_list<type> accepted, std::size_t position, bool records_short,
             char const* function) const;
    // Writes `value` at `position`, filling the positions before it with `filler`.
    void write(std::initializer_list<type> accepted, std::size_t position, int filler, int value,
               char const* function);
    bool is_valid_place(int place) const;
};

}  // namespace backgammon::tavla_ledger
