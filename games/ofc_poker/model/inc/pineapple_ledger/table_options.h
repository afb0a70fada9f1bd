#pragma once

#include <string>

#include <database/options.h>

namespace ofc_poker::pineapple_ledger {

// The open-face settings of a table: the games of a match, the stake and the shallow
// stack in points. Owned by the cash game's or tournament's options that hold them.
// Properties "number_of_games", "stake" and "shallow_stack" after the base's.
class table_options : public vantorin::database::table_options {
public:
    table_options(vantorin::database::object* owner, unsigned id);
    ~table_options() override;

    unsigned get_number_of_games() const { return m_number_of_games; }
    void set_number_of_games(unsigned number) { m_number_of_games = number; }
    double get_stake() const { return m_stake; }
    void set_stake(double stake) { m_stake = stake; }
    // Signed as the server sends it; its magnitude is each player's starting stack.
    int get_shallow_stack() const { return m_shallow_stack; }
    void set_shallow_stack(int stack) { m_shallow_stack = stack; }

private:
    void register_properties();

    unsigned m_number_of_games = 0;
    int m_shallow_stack = -100;
    double m_stake = 0.0;
};

// The ranges a lobby category allows for open-face table options, both ends
// inclusive, compared plainly. Set through the properties only.
class table_category_options : public vantorin::database::table_category_options {
public:
    table_category_options(vantorin::database::object* owner, unsigned id);
    ~table_category_options() override;

    static std::string get_type_name();

    // False for null options, options of another game, or a setting out of range.
    bool is_valid_table_options(vantorin::database::table_options const* options) const override;

private:
    void register_properties();

    unsigned m_number_of_games_from = 0;
    unsigned m_number_of_games_to = 0;
    double m_stake_from = 0.0;
    double m_stake_to = 0.0;
    // Doubles, although the table option is an integer.
    double m_shallow_stack_from = 0.0;
    double m_shallow_stack_to = 0.0;
};

}  // namespace ofc_poker::pineapple_ledger
