#pragma once

#include <map>
#include <string>
#include <vector>

#include <database/kinds.h>
#include <session/table_session.h>
#include <tavla_ledger/board.h>
#include <tavla_ledger/match.h>
#include <tavla_ledger/table_options.h>

namespace tavla_tests {

// What a backgammon test table is made of: its game type, its seats and whether the session
// builds the whole model (match, board and options) or the board alone.
struct table_choice {
    unsigned game_type_id = 1;
    unsigned checkers_per_side = 15;
    std::vector<session::seat_setup> seats = {{11, true}, {12, true}};
    bool is_whole_model = false;
    unsigned table_id = 7;
};

// The choice of a whole model (match, board and options) with those seats.
table_choice whole_model(std::vector<session::seat_setup> seats = {{11, true}, {12, true}});

// The two sides of the board, as its places are owned.
inline constexpr auto side_1 = backgammon::tavla_ledger::board::checker_1;
inline constexpr auto side_2 = backgammon::tavla_ledger::board::checker_2;

// Checkers per place of one side.
using position = std::map<unsigned, unsigned>;

// Where the side's checkers stand on the board, and how many.
position side_on(backgammon::tavla_ledger::board const& played,
                 backgammon::tavla_ledger::board::checker_type side);

// The setup of a backgammon cash-game table of that choice; the board is initialized by the
// test.
session::table_setup backgammon_setup(table_choice const& choice);

// A backgammon table of a table session, whose objects the session builds on the creation
// events as the backgammon director will.
class backgammon_table {
public:
    explicit backgammon_table(unsigned game_type_id, unsigned checkers_per_side = 15);
    explicit backgammon_table(table_choice const& choice);
    ~backgammon_table();

    session::table_session& get_session() { return m_session; }
    vantorin::database::table* get_table() const { return m_table; }
    backgammon::tavla_ledger::board& get_board() const;
    // The table's options as the session built them: backgammon options for a whole model.
    backgammon::tavla_ledger::table_options* get_options() const;
    // A match made through "e_match_create" (a whole model only).
    backgammon::tavla_ledger::match& start_match(int id = 1, std::string const& mode = "new");
    // Reads options data into the table's options, as the server's would be read.
    bool update_options(char const* json);

private:
    session::table_session m_session;
    vantorin::database::table* m_table = nullptr;
};

}  // namespace tavla_tests
