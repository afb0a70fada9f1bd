#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <database/object.h>
#include <globals/byte_array.h>

namespace backgammon::tavla_ledger {

// The server's last roll: two die values and four slots, one per die that may still be
// played (four for a double), a played die being a slot of 0. Slot 0 holds the first die and
// slot 1 the second while they are free; slots 2 and 3 hold the die again for a double and
// 0 otherwise. The dice decide nothing: they answer which dice are free and which dice a move
// of a given distance uses, and clear or restore slots by the played state a step carries.
//
// Played state (first, second): for a double, how many of slots 0-1 and of slots 2-3 hold 0
// (0, 1 or 2 each); for a non-double, 2 for each of slots 0 and 1 that holds 0, else 0.
//
// The slot list is "dices" (four unsigned numbers) beside "cube_1", "cube_2" and "type" on
// "dice.xml". A read that leaves other than four slots is refused whole; every operation
// still reads a missing slot as 0 and writes none, so no number reaches outside the list.
// Assignment copies nothing: the board's roll comes from the server alone.
class dice : public vantorin::database::object {
public:
    // The roll type a roll step passes through; any number the server sends is a type.
    enum type : std::uint32_t {
        no_roll_type = 3,
    };
    using played_state = std::pair<int, int>;

    static constexpr unsigned number_of_slots = 4;

    explicit dice(vantorin::database::object* owner);
    dice(dice const&) = delete;
    // Records an entry and leaves the dice as they are.
    dice& operator=(dice const& other);
    ~dice() override;

    bool deserialize(globals::byte_array& bytes) override;
    bool deserialize(globals::byte_array& bytes, std::string const& name) override;

    unsigned get_cube_1() const { return m_cube_1; }
    void set_cube_1(unsigned value) { m_cube_1 = value; }
    unsigned get_cube_2() const { return m_cube_2; }
    void set_cube_2(unsigned value) { m_cube_2 = value; }
    type get_type() const { return m_type; }
    void set_type(type const& value) { m_type = value; }
    std::vector<unsigned>* get_dices() { return &m_dices; }

    // 0 for a slot outside the list.
    unsigned get_dice(unsigned index) const;
    // True for a slot outside the list.
    bool is_played_dice(unsigned index) const;
    unsigned get_max_dice() const;
    // The smallest slot that is not 0; 0 when there is none.
    unsigned get_min_dice() const;
    bool is_double() const;
    bool is_null() const;
    played_state get_state() const;
    // Whether `value` is the sum of exactly `count` of the four slots (played ones as 0).
    bool has_dice_with_count(unsigned count, unsigned value) const;
    bool has_dice(unsigned value) const;

    // The played state a move of `distance` uses: an exact sum before a larger one, fewer
    // dice before more, lower slots first; (0, 0) when no free dice reach it.
    played_state get_played_dices_for_move(int distance) const;
    played_state get_played_dices_for_non_double(unsigned distance) const;
    played_state get_played_dices_for_double(unsigned distance) const;

    void set_dices(unsigned cube_1, unsigned cube_2);
    // Roll number 0 to 35 names the pair (index / 6 + 1, index % 6 + 1); above 35 changes
    // nothing.
    void set_dices_from_pairs(unsigned index);
    void set_null();
    // Index -1 writes the first slot that holds 0 (none: nothing); another index outside the
    // list changes nothing.
    void set_dice(int index, unsigned value);
    // Clears the slots of a played state, as a move does.
    void remove_dice(played_state played);
    // Restores the slots of a played state from the roll, as a move back does.
    void add_dice(played_state played);

private:
    void register_properties();
    // A missing slot reads as 0 and is never written.
    unsigned slot(unsigned index) const;
    void set_slot(unsigned index, unsigned value);
    void check_slot_count(char const* function) const;
    bool has_whole_roll() const;

    unsigned m_cube_1 = 0;
    unsigned m_cube_2 = 0;
    type m_type = no_roll_type;
    std::vector<unsigned> m_dices;
};

}  // namespace backgammon::tavla_ledger
