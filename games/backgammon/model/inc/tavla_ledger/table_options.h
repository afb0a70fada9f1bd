#pragma once

#include <cstdint>
#include <string>

#include <database/options.h>

namespace backgammon::tavla_ledger {

// The rules a backgammon table is played under: money game or match, cube, pips, the match
// length, Jacoby and beaver rules, bets and the largest cube. A value record: every copy
// registers its own properties (after the base's "number_of_seats" and "game_type") on
// "backgammon_table_options.xml", each read and written through its getter and setter;
// assignment copies the fields and keeps the target's properties. Within the model only the
// match length is read; the rest is for the user interface.
class table_options : public vantorin::database::table_options {
public:
    // Stored and published only; any number the server sends is a value.
    enum mars_cocs_type : std::uint32_t {
        default_mars_cocs_type = 1,
    };

    table_options();
    table_options(vantorin::database::object* owner, unsigned id);
    table_options(table_options const& other);
    table_options& operator=(table_options const& other);
    ~table_options() override;

    // The base's fields and every own field equal; doubles compared exactly, so a NaN equals
    // nothing.
    bool operator==(table_options const& other) const;
    // As operator== with backgammon options; false for others and for none.
    bool is_similar(vantorin::database::table_options const* other) const override;

    static std::string get_type_name();

    bool is_money_game() const { return m_is_money_game; }
    void set_money_game(bool value) { m_is_money_game = value; }
    bool is_with_double() const { return m_with_double; }
    void set_with_double(bool value) { m_with_double = value; }
    bool is_with_pips() const { return m_with_pips; }
    void set_with_pips(bool value) { m_with_pips = value; }
    mars_cocs_type get_mars_cocs_type() const { return m_mars_cocs_type; }
    void set_mars_cocs_type(mars_cocs_type value) { m_mars_cocs_type = value; }
    unsigned get_match_to() const { return m_match_to; }
    void set_match_to(unsigned value) { m_match_to = value; }
    bool is_with_jacoby() const { return m_with_jacoby; }
    void set_with_jacoby(bool value) { m_with_jacoby = value; }
    bool is_with_beaver() const { return m_with_beaver; }
    void set_with_beaver(bool value) { m_with_beaver = value; }
    double get_bet() const { return m_bet; }
    void set_bet(double value) { m_bet = value; }
    double get_max_bet() const { return m_max_bet; }
    void set_max_bet(double value) { m_max_bet = value; }
    int get_max_cube() const { return m_max_cube; }
    void set_max_cube(int value) { m_max_cube = value; }

    // The bet that applies: the maximum bet for a money game and for khachapuri (game type 9),
    // else the bet.
    double get_actual_bet() const;

private:
    void register_properties();

    bool m_is_money_game = false;
    bool m_with_double = false;
    bool m_with_pips = false;
    mars_cocs_type m_mars_cocs_type = default_mars_cocs_type;
    unsigned m_match_to = 0;
    bool m_with_jacoby = false;
    bool m_with_beaver = false;
    double m_bet = 0.0;
    double m_max_bet = 0.0;
    int m_max_cube = 0;
};

}  // namespace backgammon::tavla_ledger
