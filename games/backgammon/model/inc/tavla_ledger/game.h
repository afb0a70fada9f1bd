#pragma once

#include <string>
#include <vector>

#include <database/kinds.h>
#include <database/model_objects.h>
#include <game_kit/record.h>
#include <globals/date_time.h>
#include <protocol/serializer.h>
#include <tavla_ledger/step.h>

namespace backgammon::tavla_ledger {

// One game of a backgammon match, built by the match (its owner) when the framework announces
// the game. It keeps a seat per match seat (times, score, the actions the seat has open, its
// surrenders) and a copy of every step of its table in the order of arrival; each step's step
// times go to its seats and its reserve times to the table's seats. It hears
// "e_backgammon_step" of its table, the owner of its match, from construction to destruction.
// Properties "seats", "steps", "number_of_played_from_starting_point" and "number_of_rolls"
// on "backgammon_game.xml".
//
// Seats are numbered from 1. A seat outside 1..n records a call-trace entry; its getter then
// reads 0, false or the zero date-time and its setter writes nothing. Nothing throws: a failed
// join or leave is logged at critical and the game goes on. Every operation but the counters'
// holds a call-trace scope ("game", its name) while it runs.
class game : public vantorin::database::game {
public:
    // The fields of a seat of the game, on "backgammon_game_seat.xml", each a property of
    // its name. Both checker flags travel, but seat 1 plays "checkers1_activity" and every
    // other seat "checkers2_activity".
    struct seat_values {
        static constexpr char const* template_name = "backgammon_game_seat.xml";

        unsigned step_time = 0;
        unsigned reserve_time = 0;
        globals::date_time start_time = globals::date_time::current_time();
        unsigned score = 0;
        bool checkers1_activity = false;
        bool checkers2_activity = false;
        bool roll_activity = false;
        bool accept_activity = false;
        bool back_step_activity = false;
        bool double_cube_activity = false;
        unsigned double_confirmation_activity = 0;
        bool surrender_activity = false;
        unsigned surrender_confirmation_activity = 0;
        unsigned number_of_surrenders = 0;

        void register_fields(protocol::serializer& record);
    };

    // One seat of the game: a value record whose copies register their own properties.
    class seat : public games::kit::record<seat_values> {};

    // Who offered the cube and the beaver state; kept for whoever holds the game.
    class double_cube_activity {
    public:
        unsigned get_doubling_initiator() const;
        void set_doubling_initiator(unsigned value);
        unsigned get_beaver_activity() const;
        void set_beaver_activity(unsigned value);

    private:
        unsigned m_doubling_initiator = 0;
        unsigned m_beaver_activity = 0;
    };

    // The owner is the backgammon match; the name is its creation mode.
    game(vantorin::database::object* owner, unsigned id, std::string const& name);
    game(game const&) = delete;
    game& operator=(game const&) = delete;
    ~game() override;

    void register_properties();
    void fill_seats();
    void join_to_events();

    static std::string get_type_name();

    std::vector<seat>& get_seats();
    std::vector<seat> const& get_seats() const;
    std::vector<tavla_ledger::step>& get_steps();
    std::vector<tavla_ledger::step> const& get_steps() const;

    unsigned get_step_time(unsigned seat_number) const;
    void set_step_time(unsigned seat_number, unsigned value);
    unsigned get_reserve_time(unsigned seat_number) const;
    void set_reserve_time(unsigned seat_number, unsigned value);
    globals::date_time const& get_start_time(unsigned seat_number) const;
    void set_start_time(unsigned seat_number, globals::date_time const& value);
    unsigned get_score(unsigned seat_number) const;
    void set_score(unsigned seat_number, unsigned value);
    bool get_checkers_activity(unsigned seat_number) const;
    void set_checkers_activity(unsigned seat_number, bool value);
    bool get_roll_activity(unsigned seat_number) const;
    void set_roll_activity(unsigned seat_number, bool value);
    bool get_accept_activity(unsigned seat_number) const;
    void set_accept_activity(unsigned seat_number, bool value);
    bool get_back_step_activity(unsigned seat_number) const;
    void set_back_step_activity(unsigned seat_number, bool value);
    bool get_double_cube_activity(unsigned seat_number) const;
    void set_double_cube_activity(unsigned seat_number, bool value);
    unsigned get_double_confirmation_activity(unsigned seat_number) const;
    void set_double_confirmation_activity(unsigned seat_number, unsigned value);
    bool get_surrender_activity(unsigned seat_number) const;
    void set_surrender_activity(unsigned seat_number, bool value);
    unsigned get_surrender_confirmation_activity(unsigned seat_number) const;
    void set_surrender_confirmation_activity(unsigned seat_number, unsigned value);
    unsigned get_number_of_surrenders(unsigned seat_number) const;
    void set_number_of_surrenders(unsigned seat_number, unsigned value);

    // Clears the seat's activities; times, score and surrenders stay.
    void reset_seat_state(unsigned seat_number);
    // Whether the seat may move checkers, roll, accept, or answer a double or a surrender.
    bool get_activity(unsigned seat_number) const;
    // The seat of 1 and 2 with the higher score; 0 when they are equal.
    unsigned get_winner() const;
    // The seat's score capped at the table's match length; uncapped without backgammon table
    // options.
    unsigned get_normalized_score(unsigned seat_number) const;

    unsigned get_number_of_played_from_starting_point() { return m_number_of_played_from_start; }
    void set_number_of_played_from_starting_point(unsigned value) {
        m_number_of_played_from_start = value;
    }
    unsigned get_number_of_rolls() { return m_number_of_rolls; }
    void set_number_of_rolls(unsigned value) { m_number_of_rolls = value; }

    // The listener of "e_backgammon_step": keeps a copy of every step and takes its times.
    void step(tavla_ledger::step const& server_step);

private:
    std::vector<seat>* seat_list() { return &m_seats; }
    std::vector<tavla_ledger::step>* step_list() { return &m_steps; }
    // The seat of that number, or null after the entries for a seat outside 1..n.
    seat* seat_at(unsigned seat_number, char const* function);
    seat const* seat_at(unsigned seat_number, char const* function) const;
    // The table of the game's match, with an entry for each broken link; null when broken.
    vantorin::database::table* find_table(char const* function) const;
    void leave_events() noexcept;

    double_cube_activity m_double_cube_activity;
    std::vector<seat> m_seats;
    std::vector<tavla_ledger::step> m_steps;
    unsigned m_number_of_played_from_start = 0;
    unsigned m_number_of_rolls = 0;
    // The table the game joined with, and leaves with.
    vantorin::database::table const* m_joined_table = nullptr;
};

}  // namespace backgammon::tavla_ledger
