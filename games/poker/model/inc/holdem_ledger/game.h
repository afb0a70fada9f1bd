#pragma once

#include <string>
#include <vector>

#include <database/model_objects.h>
#include <holdem_ledger/seat_turn_values.h>
#include <holdem_ledger/step.h>
#include <protocol/serializer.h>

namespace poker::holdem_ledger {

// The game object of a poker match, made when the framework announces a game for the
// match and owned by it. It keeps one seat record per seat of the match and a list of
// steps that nothing fills; it registers no property, joins no event and applies no
// step: the hand's state lives in the match and the board.
class game : public vantorin::database::game {
public:
    // The per-turn state of a seat, under the meanings of the match's seat record.
    // Registers no property and is never serialized.
    class seat : public protocol::serializer, public seat_turn_values {
    public:
        seat();
        ~seat() override;
    };

    game(vantorin::database::object* owner, unsigned id, std::string const& name);
    ~game() override;

    static std::string get_type_name();

    std::vector<seat>& get_seats() { return m_seats; }
    std::vector<seat> const& get_seats() const { return m_seats; }
    std::vector<holdem_ledger::step>& get_steps() { return m_steps; }
    std::vector<holdem_ledger::step> const& get_steps() const { return m_steps; }

    // Changes nothing: the match and the board apply the steps.
    void step(holdem_ledger::step const& applied);
    // Clears the per-turn fields of the seat (from 1); a seat outside the list changes
    // nothing.
    void reset_seat_state(unsigned seat_number);

    void register_properties();
    // One record per seat of the owning poker match; none when the owner is no poker
    // match.
    void fill_seats();
    // Only checks the owner chain: the game joins no event.
    void join_to_events();

private:
    void check_owner_chain(char const* function) const;

    std::vector<seat> m_seats;
    std::vector<holdem_ledger::step> m_steps;
};

}  // namespace poker::holdem_ledger
