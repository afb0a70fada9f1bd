#pragma once

#include <string>

#include <database/options.h>

namespace backgammon::tavla_ledger {

// The ranges a lobby category of backgammon tables allows: for each option a closed range
// from its "_from" to its "_to" field, all 0 in a new record (which admits only options that
// are all false or 0). Flags range over 0 and 1. Published on
// "backgammon_table_category_options.xml".
class table_category_options : public vantorin::database::table_category_options {
public:
    table_category_options(vantorin::database::object* owner, unsigned id);
    ~table_category_options() override;

    static std::string get_type_name();

    // Whether the base admits the options and each backgammon option lies in its range; false
    // for options of another game and for none. A NaN bound rejects nothing.
    bool is_valid_table_options(vantorin::database::table_options const* options) const override;

    unsigned is_money_game_from = 0;
    unsigned is_money_game_to = 0;
    unsigned with_double_from = 0;
    unsigned with_double_to = 0;
    unsigned with_pips_from = 0;
    unsigned with_pips_to = 0;
    unsigned mars_cocs_type_from = 0;
    unsigned mars_cocs_type_to = 0;
    unsigned match_to_from = 0;
    unsigned match_to_to = 0;
    double bet_from = 0.0;
    double bet_to = 0.0;
    double max_bet_from = 0.0;
    double max_bet_to = 0.0;
    unsigned with_beaver_from = 0;
    unsigned with_beaver_to = 0;
    unsigned with_jacoby_from = 0;
    unsigned with_jacoby_to = 0;
    double max_cube_from = 0.0;
    double max_cube_to = 0.0;

private:
    void register_properties();
};

}  // namespace backgammon::tavla_ledger
