#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <database/model_objects.h>
#include <game_kit/record.h>
#include <globals/byte_array.h>
#include <protocol/serializer.h>
#include <tavla_ledger/dice.h>
#include <tavla_ledger/double_cube.h>

namespace vantorin::database {
class game_type;
class table;
}  // namespace vantorin::database

namespace backgammon::tavla_ledger {

class step;

namespace detail {
struct variant_layout;
}

// The board of one backgammon table: checkers on 28 places, the dice, the doubling cube, a
// pip count and an out-place code per side. Places 1 to 24 are the points; 0 and 25 hold the
// borne-off checkers of sides 1 and 2; 26 and 27 are where hit checkers of sides 1 and 2 wait
// to enter. Side n is the player in seat n.
//
// The board decides no move and checks no rule: it lays out the start position of its table's
// variant and applies the steps the server sends for its table, which it hears on
// "e_backgammon_step" from construction to destruction. It announces its first arrangement on
// "e_board_private_update".
//
// Server numbers are bounded here: a place of 28 or more, a pop of an empty place or a stack
// query outside the places records a call-trace entry and reads or writes nothing; a read of
// "points" other than 28 places, or of dice other than four slots, is refused whole. Nothing
// throws: a failed join, leave or announcement is logged at critical and the board goes on.
// Every operation holds a call-trace scope ("board", its name) while it runs.
class board : public vantorin::database::board {
public:
    // Stored and sent: any number the server sends is a checker type; 3 is none.
    enum checker_type : std::uint32_t {
        checker_1 = 1,
        checker_2 = 2,
        no_checker = 3,
    };
    // Stored and published only; 4 until the first layout.
    enum out_place_type : std::uint32_t {
        no_out_place = 4,
    };

    // The field of a place, on "board_point.xml": its stack of checker types, bottom
    // first, as "checkers". Both sides may share a place.
    struct point_values {
        static constexpr char const* template_name = "board_point.xml";

        std::vector<unsigned>* get_checkers() { return &m_checkers; }
        std::vector<unsigned> const* get_checkers() const { return &m_checkers; }

    protected:
        void register_fields(protocol::serializer& record);

        std::vector<unsigned> m_checkers;
    };

    // One place of the board, a record.
    class point : public games::kit::record<point_values> {};

    static constexpr unsigned number_of_points = 28;
    // The most checkers a side plays with; a game type with more lays out nothing.
    static constexpr unsigned max_checkers_per_side = 15;

    // The owner is the table whose steps the board follows; any other owner (or none) makes a
    // board that hears only steps raised for a null table.
    board(vantorin::database::object* owner, unsigned id, std::string const& name);
    board(board const&) = delete;
    board& operator=(board const&) = delete;
    ~board() override;

    bool deserialize(globals::byte_array& bytes) override;
    bool deserialize(globals::byte_array& bytes, std::string const& name) override;

    // Arranges the board and announces it once on "e_board_private_update", one event per
    // priority, 4 first. Never throws.
    void initialize_ended() override;

    void join_to_events();
    // The listener of "e_backgammon_step": applies one step of the board's table.
    void step(tavla_ledger::step const& server_step);
    void move_step(tavla_ledger::step const& server_step);
    // Moves the top checker of the source onto the target; a bad place or an empty source
    // moves nothing.
    void move(unsigned source, unsigned target);
    // The table's start layout afresh, and no roll.
    void reset();

    // Places and checker types.
    static bool is_valid_point(checker_type const& type, unsigned place);
    static checker_type get_opposite_checker_type(checker_type const& type);
    unsigned get_number_of_points() const;
    unsigned get_end_point(checker_type const& type) const;
    unsigned get_start_point(checker_type const& type) const;
    // True for a place of the board (below 28); it tells nothing about directions.
    bool is_good_direction(unsigned place) const;

    out_place_type get_out_place_of_checkers_1() const;
    void set_out_place_of_checkers_1(out_place_type const& code);
    out_place_type get_out_place_of_checkers_2() const;
    void set_out_place_of_checkers_2(out_place_type const& code);
    out_place_type get_out_place(checker_type const& type) const;
    void set_out_place(checker_type const& type, out_place_type const& code);

    // Stacks. pop and top give no_checker for an empty or bad place.
    void clear();
    void set(unsigned place, checker_type const& type, unsigned count);
    void push(unsigned place, checker_type const& type, unsigned count);
    checker_type pop(unsigned place);
    checker_type top(unsigned place) const;

    // Queries; a bad place reads as an empty one.
    unsigned get_number_of_checkers_in_point(unsigned place) const;
    unsigned get_number_of_checkers_in_point(checker_type const& type, unsigned place) const;
    bool is_there_checker(unsigned place) const;
    bool is_there_checker(checker_type const& type, unsigned place) const;
    bool is_there_checkers(unsigned place) const;
    bool is_there_checkers(checker_type const& type, unsigned place) const;
    bool is_same_colors(unsigned place_a, unsigned place_b) const;
    // The checkers of side 1 on the board; an entry when side 2 has another number.
    unsigned get_number_of_checkers() const;

    int get_pips_1() const;
    void set_pips_1(int pips);
    int get_pips_2() const;
    void set_pips_2(int pips);
    tavla_ledger::dice& get_dice();
    tavla_ledger::dice const& get_dice() const;
    int get_double_cube() const;
    void set_double_cube(int value);
    double_cube::place_type get_double_cube_place() const;
    void set_double_cube_place(double_cube::place_type place);
    std::vector<point>* get_points();
    std::vector<point> const* get_points() const;

    // The start position of the table's variant, chosen by its game type's id.
    void arrange();
    void arrange_short();
    void arrange_nack();
    void arrange_hyper();
    void arrange_caucas();
    void arrange_long();
    void arrange_persian();
    void arrange_crazy();
    void arrange_tapa();
    void arrange_khachapuri();

    // Whether the side's checkers stand as in the variant's start position; other checkers
    // and other points are not looked at.
    bool is_starting_position(checker_type const& type) const;
    bool is_short_starting_pos(checker_type const& type) const;
    bool is_nack_starting_pos(checker_type const& type) const;
    bool is_hyper_starting_pos(checker_type const& type) const;
    bool is_caucas_starting_pos(checker_type const& type) const;
    bool is_long_starting_pos(checker_type const& type) const;
    bool is_persian_starting_pos(checker_type const& type) const;
    bool is_crazy_starting_pos(checker_type const& type) const;
    bool is_tapa_starting_pos(checker_type const& type) const;
    bool is_khachapuri_starting_pos(checker_type const& type) const;

    void register_properties();

private:
    void lay_out(detail::variant_layout const& variant);
    bool stands_as(detail::variant_layout const& variant, checker_type const& type,
                   char const* function) const;
    // The table's game type, with an entry for each missing link; null when one is missing.
    vantorin::database::game_type const* read_game_type(char const* function) const;
    // The checkers a side plays with, read afresh; false (after an entry) without a game type
    // or with more than max_checkers_per_side.
    bool read_checkers_per_side(char const* function, unsigned& count) const;
    // The place's stack, or null (after an entry) for a bad place.
    std::vector<unsigned>* stack_at(unsigned place, char const* function);
    std::vector<unsigned> const* stack_at(unsigned place, char const* function) const;
    void leave_events() noexcept;

    out_place_type m_out_place_of_checkers_1 = no_out_place;
    out_place_type m_out_place_of_checkers_2 = no_out_place;
    std::vector<point> m_points;
    tavla_ledger::dice m_dice;
    double_cube m_double_cube;
    int m_pips_1 = 0;
    int m_pips_2 = 0;
    vantorin::database::table const* m_table = nullptr;
    unsigned m_checkers_per_side = 0;
};

}  // namespace backgammon::tavla_ledger
