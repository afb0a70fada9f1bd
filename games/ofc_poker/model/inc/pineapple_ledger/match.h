#pragma once

#include <string>
#include <vector>

#include <database/model_objects.h>
#include <game_kit/record.h>
#include <protocol/serializer.h>

namespace vantorin::database {
class player;
}  // namespace vantorin::database

namespace ofc_poker::pineapple_ledger {

// The open-face match of one table: a run of games played by the players seated and
// ready when the match began, with each player's game scores (their sum is the match
// score), a fantasy-land flag per player, and the rule that ends the match. The table
// owns the match; the match owns its current game, which it builds on "e_game_create"
// for itself. The games, not the match, follow the table's steps.
//
// Seat numbers count from 1. Seat 0 or a seat past the last records call-trace
// entries and reads 0, false or nothing; setters then write nothing.
class match : public vantorin::database::match {
public:
    // The fields of a seat, on "ofc_poker_match_seat.xml": the player (null for an empty
    // seat), the fantasy-land flag and the scores of the games played, registered as
    // "player", "is_in_fantasy_land" and "scores".
    struct seat_values {
        vantorin::database::player const* get_player() const { return m_player; }
        bool is_in_fantasy_land() const { return m_is_in_fantasy_land; }
        std::vector<int>* get_scores() { return &m_scores; }
        std::vector<int> const* get_scores() const { return &m_scores; }

    protected:
        static constexpr char const* template_name = "ofc_poker_match_seat.xml";
        void register_fields(protocol::serializer& record);

        vantorin::database::player const* m_player = nullptr;  // not owned
        bool m_is_in_fantasy_land = false;
        std::vector<int> m_scores;
    };

    // One seat. A record: a copy carries the three fields and registers its own
    // properties.
    class seat : public games::kit::record<seat_values> {
    public:
        explicit seat(vantorin::database::player const* player = nullptr) { m_player = player; }

    private:
        friend class match;
    };

    // The owner is the table; the match takes its seats from the table's ready seats.
    match(vantorin::database::object* owner, unsigned id, std::string const& mode);
    ~match() override;

    static std::string get_type_name();

    std::vector<seat>* get_seats() { return &m_seats; }
    std::vector<seat> const* get_seats() const { return &m_seats; }

    // The next and the previous seat holding a player after `position`, cyclically;
    // the position itself when it is the only one, 0 when there is none. Every seated
    // player qualifies: the filter is not read.
    unsigned get_next_player(unsigned position, int filter) const override;
    unsigned get_previous_player(unsigned position, int filter) const override;
    bool is_in_match(vantorin::database::player const* candidate) const override;
    // The first seat holding that very player; 0 when none does.
    unsigned get_position(vantorin::database::player const* candidate) const override;
    unsigned get_players_count() const;

    std::vector<int> get_game_scores(unsigned seat_number) const;
    // The match score: the sum of the seat's game scores.
    int get_score(unsigned seat_number) const;
    void add_game_score(unsigned seat_number, int score);
    bool is_in_fantasy_land(unsigned seat_number) const;
    void set_fantasy_land(unsigned seat_number, bool value);
    // The seat's player, flag and scores cleared.
    void reset_seat_state(unsigned seat_number);

    // Whether the games are played (a tournament's also decided) or all players but
    // one are out of stack. False without a table, its options or a player.
    bool is_finished() const;

    // Builds the seats from the table; gives the table's seat count.
    unsigned fill_seats();
    void join_to_events();

private:
    void register_properties();
    // Listener of "e_game_create" for this match: a new open-face game.
    void create_ofc_game(unsigned id, std::string const& name);
    seat const* seat_at(unsigned seat_number, char const* function) const;
    seat* seat_at(unsigned seat_number, char const* function);
    bool is_seated(unsigned seat_number) const;

    std::vector<seat> m_seats;
    bool m_is_joined = false;
};

}  // namespace ofc_poker::pineapple_ledger
