#pragma once

#include <string>
#include <vector>

#include <database/kinds.h>
#include <database/model_objects.h>
#include <game_kit/record.h>
#include <protocol/serializer.h>

namespace backgammon::tavla_ledger {

// The match of one backgammon table: the games played until a player reaches the table's
// match length. It keeps a seat per table seat (the player, if the table seat was ready when
// the match began, the match score and the seat's money) and the crawford flag, creates its
// game when the framework announces one ("e_game_create" for this match, from construction to
// destruction), and names the winner. Scores and money reach it from the server through its
// setters and properties ("seats", "crawford_mode" on "backgammon_match.xml").
//
// Seats are numbered from 1. A seat outside 1..n records a call-trace entry; its getter then
// reads 0 and its setter writes nothing. Nothing throws: a failed join or leave is logged at
// critical and the match goes on. Every operation holds a call-trace scope ("match", its name)
// while it runs.
class match : public vantorin::database::match {
public:
    // The fields of a seat of the match, on "backgammon_match_seat.xml": "player" (a
    // reference, null for an empty seat), "score", "rake_amount", "bet", "win" and
    // "reserve_time".
    struct seat_values {
        static constexpr char const* template_name = "backgammon_match_seat.xml";

        vantorin::database::player const* player = nullptr;  // not owned
        unsigned score = 0;
        double rake_amount = 0.0;
        double bet = 0.0;
        double win = 0.0;
        unsigned reserve_time = 0;

        void register_fields(protocol::serializer& record);
    };

    // One seat of the match: a value record whose copies register their own properties.
    class seat : public games::kit::record<seat_values> {};

    // The owner is the table; the mode is the creation's ("load" for a restored match).
    match(vantorin::database::object* owner, unsigned id, std::string const& mode);
    match(match const&) = delete;
    match& operator=(match const&) = delete;
    ~match() override;

    static std::string get_type_name();

    std::vector<seat>& get_seats();
    std::vector<seat> const& get_seats() const;

    unsigned get_score(unsigned seat_number) const;
    void set_score(unsigned seat_number, unsigned value);
    double get_rake_amount(unsigned seat_number) const;
    void set_rake_amount(unsigned seat_number, double value);
    double get_bet(unsigned seat_number) const;
    void set_bet(unsigned seat_number, double value);
    double get_win(unsigned seat_number) const;
    void set_win(unsigned seat_number, double value);
    unsigned get_reserve_time(unsigned seat_number) const;
    void set_reserve_time(unsigned seat_number, unsigned value);
    bool get_crawford_mode() const;
    void set_crawford_mode(bool value);

    // The seat's score capped at the table's match length; uncapped without backgammon table
    // options.
    unsigned get_normalized_score(unsigned seat_number) const;
    // The seat of 1 and 2 that reached the match length while the other did not; 0 for none,
    // for both (with a critical line) and without backgammon table options.
    unsigned get_winner() const;

    // A null player matches the first empty seat.
    bool is_in_match(vantorin::database::player const* candidate) const override;
    unsigned get_position(vantorin::database::player const* candidate) const override;
    // The next and previous occupied seat around `position`, the position itself last; 0 when
    // none is occupied. The filter is not used.
    unsigned get_next_player(unsigned position, int filter) const override;
    unsigned get_previous_player(unsigned position, int filter) const override;

    // The listener of "e_game_create": a game while the match holds none.
    void create_game_if_needed(unsigned id, std::string const& mode);

    void register_properties();
    void join_to_events();
    void fill_seats();

private:
    std::vector<seat>* seat_list() { return &m_seats; }
    // The seat of that number, or null after the entries for a seat outside 1..n.
    seat* seat_at(unsigned seat_number, char const* function);
    seat const* seat_at(unsigned seat_number, char const* function) const;
    // The table's match length, or null (after the entries) without backgammon options.
    bool read_match_to(char const* function, unsigned& match_to) const;
    void leave_events() noexcept;

    std::vector<seat> m_seats;
    bool m_crawford_mode = false;
};

}  // namespace backgammon::tavla_ledger
