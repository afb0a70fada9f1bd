/*
 * Reads and builds the steps of a hand, each a type with a list of numbers and a list of cards.
 * What a number means depends on the step's type and the number's position, so a setter must put
 * it where the matching getter looks. A wrong type or a short list leaves a trace mark but often
 * does not stop the call, and missing numbers then read as 0. Numbers are stored as doubles and
 * turned into unsigned ones on reading.
 */
#include <holdem_ledger/step.h>

#include <iostream>

#include <game_kit/server_number.h>

#include "source_traces.h"

namespace poker::holdem_ledger {

// When the conversion gives no result, beyond_every_list stands in for the number.
std::uint32_t to_server_unsigned(double value) {
    return games::kit::truncated_unsigned(value).value_or(beyond_every_list);
}

void step_fields::register_fields(protocol::serializer& record) {
    record.add_property("step_type", &m_type);
    games::kit::add_list(record, "values", this, &step_fields::get_values_pointer);
    games::kit::add_list(record, "cards", this, &step_fields::get_cards_pointer);
}

int step::get_step_type_as_integer() const {
    return static_cast<int>(m_type);
}

// A deal needs a dealer, and the cases after it need a current player. get_dealer returns 0 for an
// empty list, so a deal without values is invalid. Other types pass if their number is not above
// win_percents.
bool step::is_valid() const {
    // Types 13 and 14 have no name, so the switch runs over the number.
    switch (static_cast<std::uint32_t>(m_type)) {
        case deal:
            return get_dealer() != 0;
        case fold:
        case check:
        case wager:
        case discard_cards:
        case 13:
        case 14:
            return get_current_player() != 0;
        default:
            return m_type <= win_percents;
    }
}

// An index past the end gives 0, which lets a getter trace a short list and still return
// something.
double step::value_at(std::uint64_t index) const {
    return index < m_values.size() ? m_values[index] : 0.0;
}

std::uint32_t step::unsigned_at(std::uint64_t index) const {
    return index < m_values.size() ? to_server_unsigned(m_values[index]) : 0;
}

// Only marks the mismatch; the caller goes on with whatever the lists hold. The name passed in
// tells which accessor was called, since the line number is the one in here.
void step::check_type(type expected, char const* function) const {
    if (m_type != expected) {
        step_trace.entry(__LINE__, function);
    }
}

void step::check_types(type first, type second, char const* function) const {
    if (m_type != first && m_type != second) {
        step_trace.entry(__LINE__, function);
    }
}

step::bet_type step::get_bet_type() const {
    check_type(wager, "get_bet_type");
    if (m_values.empty()) {
        step_trace.entry(__LINE__, "get_bet_type");
    }
    return static_cast<bet_type>(unsigned_at(0));
}

// The amount follows the bet type: with values {1, 50} the wager is 50.
double step::get_wager() const {
    check_type(wager, "get_wager");
    if (m_values.size() < 2) {
        step_trace.entry(__LINE__, "get_wager");
    }
    return value_at(1);
}

std::uint32_t step::get_dealer() const {
    check_type(deal, "get_dealer");
    if (m_values.empty()) {
        step_trace.entry(__LINE__, "get_dealer");
    }
    return unsigned_at(0);
}

// The count is read from value 1, not worked out from the list's length; add_cards_recipient keeps
// it up to date.
std::uint32_t step::get_number_of_cards_recipients() const {
    check_type(deal, "get_number_of_cards_recipients");
    if (m_values.size() < 2) {
        step_trace.entry(__LINE__, "get_number_of_cards_recipients");
    }
    return unsigned_at(1);
}

step::recipient step::get_cards_recipient(unsigned int index) const {
    // The dealer and the count fill values 0 and 1, then each recipient takes a seat and a number
    // of cards. Index counts from 0, so index 1 reads values 4 and 5. Widening before the
    // multiplication keeps a huge index from wrapping round to a valid place.
    std::uint64_t const seat_at = 2 + 2 * std::uint64_t{index};
    if (seat_at + 1 >= m_values.size()) {
        step_trace.entry(__LINE__, "get_cards_recipient");
        return {0, 0};
    }
    return {unsigned_at(seat_at), unsigned_at(seat_at + 1)};
}

// Leftover numbers leave a trace and are not counted: 7 values make 2 triplets.
std::uint32_t step::number_of_triplets(char const* function) const {
    if (m_values.size() % 3 != 0) {
        step_trace.entry(__LINE__, function);
    }
    return static_cast<std::uint32_t>(m_values.size() / 3);
}

step::triplet step::triplet_at(unsigned int index, char const* function) const {
    // Triplets count from 1, unlike card recipients. Index 2 gives end 6 and so values 3, 4 and 5;
    // index 0 is refused because end - 3 would wrap round.
    std::uint64_t const end = 3 * std::uint64_t{index};
    if (index == 0 || end > m_values.size()) {
        step_trace.entry(__LINE__, function);
        return {};
    }
    return {m_values[end - 3], m_values[end - 2], m_values[end - 1]};
}

std::uint32_t step::get_number_of_wins() const {
    check_types(win, win_second_flop, "get_number_of_wins");
    return number_of_triplets("get_number_of_wins");
}

step::triplet step::get_win(unsigned int index) const {
    check_types(win, win_second_flop, "get_win");
    return triplet_at(index, "get_win");
}

std::uint32_t step::get_number_of_pots() const {
    check_type(collect_pot, "get_number_of_pots");
    return number_of_triplets("get_number_of_pots");
}

step::triplet step::get_pot(unsigned int index) const {
    check_type(collect_pot, "get_pot");
    return triplet_at(index, "get_pot");
}

std::uint32_t step::get_number_of_cash_outs() const {
    check_type(cash_out_players, "get_number_of_cash_outs");
    return number_of_triplets("get_number_of_cash_outs");
}

step::triplet step::get_cash_out_amount(unsigned int index) const {
    check_type(cash_out_players, "get_cash_out_amount");
    return triplet_at(index, "get_cash_out_amount");
}

// Returns the step's own list, not a copy, so the reference must not outlive the step.
std::vector<card> const& step::get_flop() const {
    check_type(open_flop, "get_flop");
    return m_cards;
}

std::vector<card> const& step::get_second_flop() const {
    check_type(open_second_flop, "get_second_flop");
    return m_cards;
}

std::uint32_t step::get_second_flop_size() const {
    check_types(open_flop, open_second_flop, "get_second_flop_size");
    return unsigned_at(0);
}

std::uint32_t step::get_player_shown_card_index() const {
    check_type(player_show_card, "get_player_shown_card_index");
    if (m_values.size() != 2) {
        step_trace.entry(__LINE__, "get_player_shown_card_index");
    }
    return unsigned_at(0);
}

bool step::is_player_card_shown() const {
    check_type(player_show_card, "is_player_card_shown");
    if (m_values.size() != 2) {
        step_trace.entry(__LINE__, "is_player_card_shown");
    }
    return value_at(1) != 0.0;
}

// m_values holds one card count per seat, and m_cards the cards of the seats one after another,
// lowest seat first. With counts {2, 0, 3}, seat 3 skips 2 cards and gets those at 2, 3 and 4.
std::vector<card> step::get_showing_cards(unsigned int seat) const {
    check_types(show_cards, show_raised_cards, "get_showing_cards");
    std::vector<card> shown;
    if (seat == 0) {
        step_trace.entry(__LINE__, "get_showing_cards");
        return shown;
    }
    if (m_values.empty()) {
        return shown;
    }
    if (seat > m_values.size()) {
        step_trace.entry(__LINE__, "get_showing_cards");
        return shown;
    }
    // Counts of up to 2^32 - 1 each over at most 2^32 seats do not overflow 64 bits.
    std::uint64_t offset = 0;
    for (unsigned int before = 0; before + 1 < seat; ++before) {
        offset += to_server_unsigned(m_values[before]);
    }
    std::uint32_t const count = to_server_unsigned(m_values[seat - 1]);
    for (std::uint32_t i = 0; i < count; ++i) {
        // If the counts promise more cards than the list holds, the cards found so far are still
        // returned.
        if (offset + i >= m_cards.size()) {
            step_trace.entry(__LINE__, "get_showing_cards");
            break;
        }
        shown.push_back(m_cards[offset + i]);
    }
    return shown;
}

void step::set_first_value(double value) {
    if (m_values.empty()) {
        m_values.push_back(value);
    } else {
        m_values[0] = value;
    }
}

void step::set_dealer(std::uint32_t seat) {
    check_type(deal, "set_dealer");
    set_first_value(seat);
}

void step::add_cards_recipient(std::uint32_t seat, std::uint32_t count) {
    check_type(deal, "add_cards_recipient");
    // A 0 holds the dealer's place, so set_dealer may come before or after. On an empty step, seat
    // 3 with 2 cards gives {0, 1, 3, 2}; seat 4 with 2 cards then makes it {0, 2, 3, 2, 4, 2}.
    if (m_values.empty()) {
        m_values.push_back(0.0);
    }
    if (m_values.size() < 2) {
        m_values.push_back(1.0);
    } else {
        m_values[1] += 1.0;
    }
    m_values.push_back(seat);
    m_values.push_back(count);
}

void step::set_bet_type(bet_type value) {
    check_type(wager, "set_bet_type");
    set_first_value(value);
}

void step::set_wager(double amount) {
    check_type(wager, "set_wager");
    // A 0 keeps the place of the bet type so that the amount lands in value 1; set_bet_type can
    // replace it later.
    if (m_values.empty()) {
        m_values.push_back(0.0);
    }
    if (m_values.size() < 2) {
        m_values.push_back(amount);
    } else {
        m_values[1] = amount;
    }
}

void step::set_second_flop_size(std::uint32_t size) {
    check_types(open_flop, open_second_flop, "set_second_flop_size");
    set_first_value(size);
}

void step::add_card_to_flop(card const& added) {
    check_type(open_flop, "add_card_to_flop");
    m_cards.push_back(added);
}

void step::add_card_to_second_flop(card const& added) {
    check_type(open_second_flop, "add_card_to_second_flop");
    m_cards.push_back(added);
}

void step::set_player_card_state(std::uint32_t index, bool is_shown) {
    check_type(player_show_card, "set_player_card_state");
    double const shown = is_shown ? 1.0 : 0.0;
    // An existing pair is overwritten, so a repeated call changes the state instead of adding a
    // second pair.
    if (m_values.size() == 2) {
        m_values[0] = index;
        m_values[1] = shown;
        return;
    }
    if (!m_values.empty()) {
        step_trace.entry(__LINE__, "set_player_card_state");
    }
    m_values.push_back(index);
    m_values.push_back(shown);
}

void step::add_win(triplet const& value) {
    check_types(win, win_second_flop, "add_win");
    m_values.insert(m_values.end(), {value.first, value.second, value.third});
}

void step::add_pot(triplet const& value) {
    check_type(collect_pot, "add_pot");
    m_values.insert(m_values.end(), {value.first, value.second, value.third});
}

void step::add_cash_out(triplet const& value) {
    check_type(cash_out_players, "add_cash_out");
    m_values.insert(m_values.end(), {value.first, value.second, value.third});
}

// Cards are appended at the end, while get_showing_cards finds them by adding up the counts of
// lower seats. Seats must therefore be added in rising order and once each: with two cards each,
// seat 3 added before seat 1 would swap their cards.
void step::add_showing_cards(std::uint32_t seat, std::vector<card> const& cards, bool show_closed) {
    check_types(show_cards, show_raised_cards, "add_showing_cards");
    if (cards.empty()) {
        step_trace.entry(__LINE__, "add_showing_cards");
    }
    if (m_values.empty() != m_cards.empty()) {
        step_trace.entry(__LINE__, "add_showing_cards");
    }
    if (seat == 0 || seat > number_of_show_seats) {
        step_trace.entry(__LINE__, "add_showing_cards");
        return;
    }
    // The first call gives each seat a count of 0, so seats that show nothing do not shift the
    // offsets.
    if (m_values.empty()) {
        m_values.assign(number_of_show_seats, 0.0);
    }
    if (seat > m_values.size()) {
        step_trace.entry(__LINE__, "add_showing_cards");
        return;
    }
    m_values[seat - 1] = static_cast<double>(cards.size());
    for (card const& shown : cards) {
        // A hidden card is replaced by a default one, not dropped, because the number of cards
        // must match the count just stored.
        m_cards.push_back(!shown.is_closed || show_closed ? shown : card());
    }
}

// Orders by player, type and then the lengths of the two lists. Their contents are not compared,
// so two wagers of one player that differ only in amount count as equivalent.
bool step::operator<(step const& other) const {
    if (get_current_player() != other.get_current_player()) {
        return get_current_player() < other.get_current_player();
    }
    if (m_type != other.m_type) {
        return static_cast<std::int32_t>(m_type) < static_cast<std::int32_t>(other.m_type);
    }
    if (m_values.size() != other.m_values.size()) {
        return m_values.size() < other.m_values.size();
    }
    return m_cards.size() < other.m_cards.size();
}

void step::print() const {
    std::cout << static_cast<std::int32_t>(m_type) << " - ";
    for (std::size_t i = 0; i < m_values.size(); ++i) {
        if (i != 0) {
            std::cout << ", ";
        }
        std::cout << m_values[i];
    }
    std::cout << std::endl;
}

}  // namespace poker::holdem_ledger
