/*
 * Holds one action of a match as a type and two flat lists, values and cards, whose layout depends
 * on that type. A deal stores the dealer, a recipient count and then pairs of player and card
 * count; a wager stores the bet type and the amount; pots and wins are runs of triplets; shown
 * cards are a count for each player, with the cards in a single list. The accessors translate
 * between these layouts and named quantities. Getters meet missing values with a trace entry and a
 * fallback, and setters fill skipped slots so that later ones keep their positions.
 */
#include <trinka_ledger/step.h>

#include <cstddef>
#include <cstdint>
#include <iostream>

#include <game_kit/server_number.h>

#include "source_traces.h"

namespace seka::trinka_ledger {

namespace {

// The value at `position` read as a whole number within 0 to 2^32 - 1; 0 after an entry
// when it is missing or does not fit.
unsigned whole_number_at(std::vector<double> const& values, std::size_t position,
                         char const* function, unsigned fallback = 0) {
    return games::kit::checked_number_at(values, position, games::kit::unsigned_in_range, fallback,
                                         step_trace.at(__LINE__, function));
}

}  // namespace

void step_fields::register_fields(protocol::serializer& record) {
    // Only the type and the two lists are registered, so whatever a step has to carry through the
    // serializer must be kept in one of them.
    record.add_property("step_type", &m_type);
    games::kit::add_list(record, "values", this, &step_fields::get_values);
    games::kit::add_list(record, "cards", this, &step_fields::get_cards);
}

// Orders by player, type and list lengths, not by contents. Two wagers of 10 and 20 by the same
// player have equally long lists, so neither is less than the other, and an ordered set would
// treat them as duplicates.
bool step::operator<(step const& other) const {
    unsigned const player = get_current_player();
    unsigned const other_player = other.get_current_player();
    if (player != other_player) {
        return player < other_player;
    }
    if (m_type != other.m_type) {
        return m_type < other.m_type;
    }
    if (m_values.size() != other.m_values.size()) {
        return m_values.size() < other.m_values.size();
    }
    return m_cards.size() < other.m_cards.size();
}

// A deal needs a dealer and a player's action needs a player, with 0 meaning none. Steps that
// concern pots, shown cards or wins pass on their type alone; their values are not examined.
bool step::is_valid() const {
    // 9 and 10 carry no name: the switch reads the number.
    switch (static_cast<int>(m_type)) {
        case deal:
            return get_dealer() != 0;
        case fold:
        case check:
        case wager:
        case 9:
        case 10:
            return get_current_player() != 0;
        case collect_pot:
        case show_cards:
        case show_raised_cards:
        case player_show_card:
        case win:
            return true;
        default:
            return false;
    }
}

int step::get_step_type_as_integer() const {
    return m_type;
}

void step::print() const {
    std::cout << static_cast<int>(m_type) << " - ";
    for (std::size_t i = 0; i < m_values.size(); ++i) {
        std::cout << (i == 0 ? "" : ", ") << m_values[i];
    }
    std::cout << std::endl;
}

// A mismatch is traced but not refused: the caller goes on to read or write the values in the
// layout it expects.
void step::check_type(type expected, char const* function) const {
    if (m_type != expected) {
        step_trace.entry(__LINE__, function);
    }
}

void step::check_type(type expected, type also_expected, char const* function) const {
    if (m_type != expected && m_type != also_expected) {
        step_trace.entry(__LINE__, function);
    }
}

unsigned step::get_dealer() const {
    check_type(deal, "get_dealer");
    return whole_number_at(m_values, 0, "get_dealer");
}

void step::set_dealer(unsigned dealer) {
    check_type(deal, "set_dealer");
    // Only the first slot is written, so recipients already added stay in place.
    if (m_values.empty()) {
        m_values.push_back(dealer);
    } else {
        m_values[0] = dealer;
    }
}

unsigned step::get_number_of_cards_recipients() const {
    check_type(deal, "get_number_of_cards_recipients");
    unsigned const count = whole_number_at(m_values, 1, "get_number_of_cards_recipients");
    // Two values precede the pairs, and the test for fewer than 2 keeps the subtraction from
    // wrapping. Six values hold (6 - 2) / 2 = 2 pairs, so a stored count of 5 is answered as 2; a
    // seventh value would be half a pair and is not counted.
    std::size_t const present = m_values.size() < 2 ? 0 : (m_values.size() - 2) / 2;
    if (count > present) {
        step_trace.entry(__LINE__, "get_number_of_cards_recipients");
        return static_cast<unsigned>(present);
    }
    return count;
}

std::pair<unsigned, unsigned> step::get_cards_recipient(unsigned i) const {
    // 64 bits: the offset of a large index must not wrap into the list.
    std::uint64_t const player_position = 2 + 2 * std::uint64_t{i};
    // Recipients are numbered from 0 and both halves of the pair must be present: i = 1 reads
    // positions 4 and 5, so it needs at least 6 values. Otherwise the answer is player 0 with 0
    // cards.
    if (player_position + 1 >= m_values.size()) {
        step_trace.entry(__LINE__, "get_cards_recipient");
        return {0, 0};
    }
    return {whole_number_at(m_values, player_position, "get_cards_recipient"),
            whole_number_at(m_values, player_position + 1, "get_cards_recipient")};
}

void step::add_cards_recipient(unsigned player, unsigned number_of_cards) {
    check_type(deal, "add_cards_recipient");
    // An empty list first gets dealer 0, which set_dealer can overwrite later. After
    // set_dealer(4), adding player 2 with 3 cards gives 4, 1, 2, 3; the next recipient raises the
    // second value to 2 and appends its own pair.
    if (m_values.empty()) {
        m_values.push_back(0);
    }
    if (m_values.size() == 1) {
        m_values.push_back(1);
    } else {
        m_values[1] += 1;
    }
    m_values.push_back(player);
    m_values.push_back(number_of_cards);
}

step::bet_type step::get_bet_type() const {
    check_type(wager, "get_bet_type");
    return static_cast<bet_type>(whole_number_at(m_values, 0, "get_bet_type"));
}

void step::set_bet_type(bet_type bet) {
    check_type(wager, "set_bet_type");
    if (m_values.empty()) {
        m_values.push_back(bet);
    } else {
        m_values[0] = bet;
    }
}

double step::get_wager() const {
    check_type(wager, "get_wager");
    if (m_values.size() < 2) {
        step_trace.entry(__LINE__, "get_wager");
        return 0.0;
    }
    // The amount is returned as stored, not read as a whole number, so fractions survive.
    return m_values[1];
}

void step::set_wager(double amount) {
    check_type(wager, "set_wager");
    // The amount belongs in the second slot. If no bet type has been set, a 0 holds the first slot
    // until set_bet_type replaces it, so the two setters can be called in either order.
    if (m_values.empty()) {
        m_values.push_back(0);
    }
    if (m_values.size() == 1) {
        m_values.push_back(amount);
    } else {
        m_values[1] = amount;
    }
}

unsigned step::get_triplet_count(char const* function) const {
    if (m_values.size() % 3 != 0) {
        step_trace.entry(__LINE__, function);
    }
    // The division drops an incomplete triplet: 7 values are traced and count as 2.
    return static_cast<unsigned>(m_values.size() / 3);
}

// Triplets are numbered from 1, unlike the recipients of a deal. For i = 2 there must be at least
// 6 values, and positions 3, 4 and 5 are read. An index that is 0 or too large gives an empty
// triplet after an entry.
step::triplet step::get_triplet(unsigned i, char const* function) const {
    if (i == 0) {
        step_trace.entry(__LINE__, function);
        return {};
    }
    // The product is taken in 64 bits so that a large index cannot wrap around to a small number
    // and pass the test.
    if (m_values.size() < 3 * std::uint64_t{i}) {
        step_trace.entry(__LINE__, function);
        return {};
    }
    std::size_t const first = 3 * std::size_t{i} - 3;
    return {m_values[first], m_values[first + 1], m_values[first + 2]};
}

void step::add_triplet(triplet const& added) {
    m_values.push_back(added.first);
    m_values.push_back(added.second);
    m_values.push_back(added.third);
}

unsigned step::get_number_of_pots() const {
    check_type(collect_pot, "get_number_of_pots");
    return get_triplet_count("get_number_of_pots");
}

step::triplet step::get_pot(unsigned i) const {
    check_type(collect_pot, "get_pot");
    return get_triplet(i, "get_pot");
}

void step::add_pot(triplet const& pot) {
    check_type(collect_pot, "add_pot");
    add_triplet(pot);
}

unsigned step::get_number_of_wins() const {
    check_type(win, "get_number_of_wins");
    return get_triplet_count("get_number_of_wins");
}

step::triplet step::get_win(unsigned i) const {
    check_type(win, "get_win");
    return get_triplet(i, "get_win");
}

void step::add_win(triplet const& won) {
    check_type(win, "add_win");
    add_triplet(won);
}

unsigned step::get_player_shown_card_index() const {
    check_type(player_show_card, "get_player_shown_card_index");
    if (m_values.size() != 2) {
        step_trace.entry(__LINE__, "get_player_shown_card_index");
    }
    // The fallback is no_card_index and not 0, since 0 would read as an index like any other.
    return whole_number_at(m_values, 0, "get_player_shown_card_index", no_card_index);
}

bool step::is_player_card_shown() const {
    check_type(player_show_card, "is_player_card_shown");
    if (m_values.size() != 2) {
        step_trace.entry(__LINE__, "is_player_card_shown");
    }
    // Any value other than zero counts as shown, and a missing one as not shown.
    return m_values.size() >= 2 && m_values[1] != 0.0;
}

void step::set_player_card_state(unsigned index, bool shown) {
    check_type(player_show_card, "set_player_card_state");
    // An existing pair is overwritten in place, so repeated calls keep the list at the two values
    // the getters expect.
    if (m_values.size() == 2) {
        m_values[0] = index;
        m_values[1] = shown ? 1 : 0;
        return;
    }
    if (!m_values.empty()) {
        step_trace.entry(__LINE__, "set_player_card_state");
    }
    m_values.push_back(index);
    m_values.push_back(shown ? 1 : 0);
}

std::vector<card> step::get_showing_cards(unsigned player) const {
    check_type(show_cards, show_raised_cards, "get_showing_cards");
    std::vector<card> shown;
    if (player == 0) {
        step_trace.entry(__LINE__, "get_showing_cards");
        return shown;
    }
    // No counts at all means that nobody has shown cards, which is an ordinary answer and leaves
    // no entry.
    if (m_values.empty()) {
        return shown;
    }
    if (player > m_values.size()) {
        step_trace.entry(__LINE__, "get_showing_cards");
        return shown;
    }
    // Each count fits 32 bits and there are at most as many as values: no wrap in 64.
    std::uint64_t offset = 0;
    // A player's cards start after those of all lower-numbered players. With counts 3, 0 and 2,
    // player 3 starts at 3 + 0 = 3 and gets cards 3 and 4, while player 2 gets none.
    for (unsigned seat = 1; seat < player; ++seat) {
        offset += whole_number_at(m_values, seat - 1, "get_showing_cards");
    }
    std::uint64_t const count = whole_number_at(m_values, player - 1, "get_showing_cards");
    for (std::uint64_t i = 0; i < count; ++i) {
        // A count may promise more cards than the list holds; the loop then ends after one entry,
        // and the cards found so far are returned.
        if (offset + i >= m_cards.size()) {
            step_trace.entry(__LINE__, "get_showing_cards");
            break;
        }
        shown.push_back(m_cards[offset + i]);
    }
    return shown;
}

// Cards go to the end of the list while counts are stored by player number, so players must be
// added in ascending order, once each. If player 3 were added before player 1,
// get_showing_cards(1) would start at offset 0 and return cards of player 3.
void step::add_showing_cards(unsigned player, std::vector<card> const& cards, bool show_closed) {
    check_type(show_cards, show_raised_cards, "add_showing_cards");
    if (cards.empty()) {
        step_trace.entry(__LINE__, "add_showing_cards");
    }
    if (m_values.empty() != m_cards.empty()) {
        step_trace.entry(__LINE__, "add_showing_cards");
    }
    // The first call lays out a zero count for every player, so those who show nothing add nothing
    // to the offsets.
    if (m_values.empty()) {
        m_values.assign(number_of_show_counts, 0.0);
    }
    if (player == 0 || player > number_of_show_counts || player > m_values.size()) {
        step_trace.entry(__LINE__, "add_showing_cards");
        return;
    }
    m_values[player - 1] = static_cast<double>(cards.size());
    for (card const& added : cards) {
        // A closed card is replaced by a default card unless show_closed is set. It is not left
        // out, because the count stored above includes it and later offsets depend on that.
        m_cards.push_back(added.is_closed && !show_closed ? card() : added);
    }
}

}  // namespace seka::trinka_ledger
