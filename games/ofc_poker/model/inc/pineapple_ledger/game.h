#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <database/model_objects.h>
#include <game_kit/record.h>
#include <pineapple_ledger/step.h>
#include <protocol/serializer.h>

namespace vantorin::database {
class table;
}  // namespace vantorin::database

namespace ofc_poker::pineapple_ledger {

class match;
class table_options;

// One game (one hand) of an open-face match, owned by the match. It records every
// step of its table, keeps per seat the activity flags, reserve time and initial-deal
// flag, and the score matrix: for every ordered pair of seats what the first gains or
// loses against the second. Scores arrive from outside the model (properties or
// setters); the game keeps the matrix antisymmetric, sums it, prints it and caps it
// by the players' stacks.
//
// Seat numbers count from 1, as the match's. Seat 0 or a seat past the last records
// call-trace entries and reads 0, false or an all-zero score; setters then write
// nothing. Sums and stored scores saturate at +-(2^31 - 1), so every score has its
// negation.
class game : public vantorin::database::game {
public:
    // What the eight fields of a score record hold, all 0 in a new record, on
    // "ofc_poker_score.xml", each a property of its name.
    struct score_values {
        static constexpr char const* template_name = "ofc_poker_score.xml";

        std::int32_t front_point = 0;
        std::int32_t middle_point = 0;
        std::int32_t back_point = 0;
        std::int32_t front_royalty = 0;
        std::int32_t middle_royalty = 0;
        std::int32_t back_royalty = 0;
        std::int32_t scoop = 0;
        std::int32_t compensation = 0;

        void register_fields(protocol::serializer& record);
    };

    // One seat's result against one opponent. A record: a copy registers its own
    // eight properties.
    class score : public games::kit::record<score_values> {};

    // The fields of a game seat, on "ofc_poker_game_seat.xml", each a property of its name.
    struct seat_values {
        static constexpr char const* template_name = "ofc_poker_game_seat.xml";

        std::uint32_t discard_activity = 0;
        std::uint32_t submit_activity = 0;
        std::uint32_t auto_move_activity = 0;
        std::uint32_t undo_activity = 0;
        std::uint32_t surrender_activity = 0;
        std::uint32_t reserve_time = 0;
        bool initial_deal = false;
        // Element j - 1 is the result against seat j; the element of the seat itself
        // exists and is never written by the setters.
        std::vector<score> scores;

        std::vector<score>* get_scores() { return &scores; }
        std::vector<score> const* get_scores() const { return &scores; }
        void register_fields(protocol::serializer& record);
    };

    // One seat of the game. A record: a copy carries every field and the score
    // records, and registers its own properties.
    class seat : public games::kit::record<seat_values> {};

    // A game total and its seat, as normalize_scores orders the losers.
    using score_ordering = std::pair<std::int32_t, std::uint32_t>;

    // The owner is the open-face match; the game takes one seat per match seat and
    // joins its table's "e_ofc_poker_step".
    game(vantorin::database::object* owner, unsigned id, std::string const& name);
    ~game() override;
    game(game const&) = delete;
    game& operator=(game const&) = delete;

    static std::string get_type_name();

    std::vector<seat>* get_seats() { return &m_seats; }
    std::vector<seat> const* get_seats() const { return &m_seats; }
    std::vector<pineapple_ledger::step>* get_steps() { return &m_steps; }
    std::vector<pineapple_ledger::step> const* get_steps() const { return &m_steps; }

    unsigned get_discard_activity(unsigned seat_number) const;
    void set_discard_activity(unsigned seat_number, unsigned value);
    unsigned get_submit_activity(unsigned seat_number) const;
    void set_submit_activity(unsigned seat_number, unsigned value);
    unsigned get_auto_move_activity(unsigned seat_number) const;
    void set_auto_move_activity(unsigned seat_number, unsigned value);
    unsigned get_undo_activity(unsigned seat_number) const;
    void set_undo_activity(unsigned seat_number, unsigned value);
    unsigned get_surrender_activity(unsigned seat_number) const;
    void set_surrender_activity(unsigned seat_number, unsigned value);
    unsigned get_reserve_time(unsigned seat_number) const;
    void set_reserve_time(unsigned seat_number, unsigned value);

    // Pair setters store the value in (seat, opponent) and its negation in
    // (opponent, seat), or nothing when either record is missing or the two are one.
    int get_front_point(unsigned seat_number, unsigned opponent) const;
    void set_front_point(unsigned seat_number, unsigned opponent, int value);
    int get_middle_point(unsigned seat_number, unsigned opponent) const;
    void set_middle_point(unsigned seat_number, unsigned opponent, int value);
    int get_back_point(unsigned seat_number, unsigned opponent) const;
    void set_back_point(unsigned seat_number, unsigned opponent, int value);
    int get_scoop(unsigned seat_number, unsigned opponent) const;
    void set_scoop(unsigned seat_number, unsigned opponent, int value);
    int get_front_royalty(unsigned seat_number, unsigned opponent) const;
    void set_front_royalty(unsigned seat_number, unsigned opponent, int value);
    int get_middle_royalty(unsigned seat_number, unsigned opponent) const;
    void set_middle_royalty(unsigned seat_number, unsigned opponent, int value);
    int get_back_royalty(unsigned seat_number, unsigned opponent) const;
    void set_back_royalty(unsigned seat_number, unsigned opponent, int value);
    int get_compensation(unsigned seat_number, unsigned opponent) const;
    void set_compensation(unsigned seat_number, unsigned opponent, int value);

    // The sum of the eight fields of (seat, opponent).
    int get_relative_score(unsigned seat_number, unsigned opponent) const;
    // Each field summed over the seat's records against the other seats.
    score get_score(unsigned seat_number) const;
    // Whether one of the five activities is 2, the action open for the seat.
    bool is_active(unsigned seat_number) const;
    int sum(std::vector<int> const& values) const;
    // The five activities to 0 and the initial deal to false.
    void reset_seat_state(unsigned seat_number);
    // Every player's totals to the standard output, in seat walk order.
    void print_scores() const;

    // Listener of its table's "e_ofc_poker_step": keeps a copy of every step.
    void step(pineapple_ledger::step const& received);

    // Rewrites the compensations so that no player pays more than its stack (the
    // magnitude of the shallow stack plus its match score) and no winner takes more
    // than a loser's stack; the largest loser first.
    void normalize_scores();
    // The overflows of the seat, then its losses scaled to what it can pay.
    void normalize_player_scores(unsigned seat_number);
    // Each win of the seat capped by both stacks, each loss by its own.
    void normalize_overflows(unsigned seat_number);
    // The smaller total first.
    static bool compare(score_ordering const& left, score_ordering const& right);

    void join_to_events();
    void leave_from_events();
    void fill_seats();
    void register_properties();

private:
    // The owner as an open-face match, its table and that table's open-face options;
    // each null where it is missing.
    struct setting;
    setting find_setting() const;

    seat const* seat_at(unsigned seat_number, char const* function) const;
    seat* seat_at(unsigned seat_number, char const* function);
    unsigned get_seat_field(unsigned seat_number, std::uint32_t seat_values::*field,
                            char const* function) const;
    void set_seat_field(unsigned seat_number, std::uint32_t seat_values::*field, unsigned value,
                        char const* function);
    // The record (seat, opponent), or null after the pair accessors' entries.
    score const* record_at(unsigned seat_number, unsigned opponent, char const* function) const;
    int get_pair_field(unsigned seat_number, unsigned opponent, std::int32_t score_values::*field,
                       char const* function) const;
    void set_pair_field(unsigned seat_number, unsigned opponent, long long value,
                        std::int32_t score_values::*field, char const* function);
    // Stores the saturated value and its negation, or nothing when a record is missing.
    void store_pair(unsigned seat_number, unsigned opponent, long long value,
                    std::int32_t score_values::*field);
    // Unsaturated sums of the records, for the normalisation's own arithmetic.
    long long relative_sum(unsigned seat_number, unsigned opponent) const;
    long long total_of(unsigned seat_number) const;
    long long compensation_of(unsigned seat_number, unsigned opponent) const;
    void add_to_compensation(unsigned seat_number, unsigned opponent, long long change);

    std::vector<seat> m_seats;
    std::vector<pineapple_ledger::step> m_steps;
    vantorin::database::table const* m_joined_table = nullptr;
    bool m_is_joined = false;
};

}  // namespace ofc_poker::pineapple_ledger
