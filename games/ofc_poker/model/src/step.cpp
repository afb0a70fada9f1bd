/*
 * Holds a game step as two plain lists, integers and cards, whose meaning depends on the step
 * type. In a deal the first integer is the dealer and the cards are those dealt; in a move the
 * integers are movements laid end to end. Accessors called on the wrong type record a call-trace
 * entry but still go on to read or write the lists.
 */
#include <pineapple_ledger/step.h>

#include <string>

#include <globals/logger.h>

#include "source_traces.h"

namespace ofc_poker::pineapple_ledger {

namespace {

// One movement is from_row, from_index, to_row, to_index, in that order, so 12 values make three
// movements.
constexpr unsigned values_per_movement = 4;

}  // namespace

void step_fields::register_fields(protocol::serializer& record) {
    record.add_property("step_type", &m_step_type);
    games::kit::add_list(record, "values", this, &step_fields::get_values);
    games::kit::add_list(record, "cards", this, &step_fields::get_cards);
}

int step::get_step_type_as_integer() const {
    return static_cast<int>(m_step_type);
}

int step::get_dealer() const {
    if (m_step_type != deal) {
        step_trace.entry(__LINE__, "get_dealer");
    }
    // Without values the result is 0, which is_valid() takes as an invalid deal.
    if (m_values.empty()) {
        step_trace.entry(__LINE__, "get_dealer");
        return 0;
    }
    return m_values.front();
}

void step::set_dealer(unsigned dealer) {
    if (m_step_type != deal) {
        step_trace.entry(__LINE__, "set_dealer");
    }
    if (m_values.empty()) {
        m_values.push_back(static_cast<int>(dealer));
    } else {
        m_values.front() = static_cast<int>(dealer);
    }
}

// The result is never null: it points at the step's own list, even when that is empty, and is
// valid only while the step lives.
std::vector<card> const* step::get_dealt_cards() const {
    if (m_step_type != deal) {
        step_trace.entry(__LINE__, "get_dealt_cards");
    }
    if (m_cards.empty()) {
        step_trace.entry(__LINE__, "get_dealt_cards");
    }
    return &m_cards;
}

void step::add_dealt_card(card const& dealt) {
    if (m_step_type != deal) {
        step_trace.entry(__LINE__, "add_dealt_card");
    }
    m_cards.push_back(dealt);
}

unsigned step::get_number_of_movements() const {
    if (m_step_type != move) {
        step_trace.entry(__LINE__, "get_number_of_movements");
    }
    if (m_values.size() % values_per_movement != 0) {
        step_trace.entry(__LINE__, "get_number_of_movements");
    }
    // The division drops an incomplete tail: 6 values record an entry and count as one movement.
    return static_cast<unsigned>(m_values.size() / values_per_movement);
}

step::movement step::get_movement(unsigned index) const {
    if (m_step_type != move) {
        step_trace.entry(__LINE__, "get_movement");
    }
    if (m_values.size() % values_per_movement != 0) {
        step_trace.entry(__LINE__, "get_movement");
    }
    // An index past the end gives a movement of four -1 values and records no entry of its own.
    // Otherwise index 1 reads values 4 to 7.
    if (index >= m_values.size() / values_per_movement) {
        return movement{-1, -1, -1, -1};
    }
    std::size_t const first = std::size_t{index} * values_per_movement;
    return movement{m_values[first], m_values[first + 1], m_values[first + 2], m_values[first + 3]};
}

void step::add_movement(movement const& added) {
    if (m_step_type != move) {
        step_trace.entry(__LINE__, "add_movement");
    }
    m_values.insert(m_values.end(),
                    {added.from_row, added.from_index, added.to_row, added.to_index});
}

void step::add_movement(int from_row, int from_index, int to_row, int to_index) {
    if (m_step_type != move) {
        step_trace.entry(__LINE__, "add_movement");
    }
    // The other overload checks the type again, so a call on a step that is no move records two
    // entries.
    add_movement(movement{from_row, from_index, to_row, to_index});
}

step step::construct_undo_step() const {
    if (m_step_type != move) {
        step_trace.entry(__LINE__, "construct_undo_step");
    }
    return step(*this);
}

bool step::is_valid() const {
    switch (m_step_type) {
        case deal:
            return get_dealer() != 0;
        case move:
            return get_current_player() != 0;
        default:
            return false;
    }
}

// Orders by player, type, unfinished before finished, number of cards, then number of movements.
// Only counts are compared, so steps with different cards can be equivalent. Each call records an
// entry.
bool step::operator<(step const& other) const {
    step_trace.entry(__LINE__, "operator<");
    if (get_current_player() != other.get_current_player()) {
        return get_current_player() < other.get_current_player();
    }
    if (m_step_type != other.m_step_type) {
        return m_step_type < other.m_step_type;
    }
    if (m_done != other.m_done) {
        return !m_done;
    }
    if (m_cards.size() != other.m_cards.size()) {
        return m_cards.size() < other.m_cards.size();
    }
    return get_number_of_movements() < other.get_number_of_movements();
}

void step::print() const {
    globals::logger->critical("step type - {}", static_cast<int>(m_step_type));
    for (card const& dealt : m_cards) {
        globals::logger->critical("dealt - {}, {}", static_cast<unsigned>(dealt.suit),
                                  static_cast<unsigned>(dealt.rank));
    }
    // A deal holding just its dealer gives 1 / 4 = 0 movements here, and the count records two
    // entries: wrong type and incomplete tail.
    unsigned const number_of_movements = get_number_of_movements();
    for (unsigned index = 0; index < number_of_movements; ++index) {
        movement const moved = get_movement(index);
        globals::logger->critical("to - {}, {} from {}, {}", moved.to_row, moved.to_index,
                                  moved.from_row, moved.from_index);
    }
}

}  // namespace ofc_poker::pineapple_ledger
