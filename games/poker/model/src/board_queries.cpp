/*
 * Finds seats and pots by number and reads or changes their bets, card bits and hands, mostly
 * answering zero, false or an empty hand when nothing matches. Hands are reached through
 * current_hand, which adds an empty one where a seat has none, so even a const read can change a
 * seat. Whether a player has folded is asked of the match behind the owning table. The
 * create_combination pair picks the combination's class from the table's game type and, for a
 * given seat, fills it from that seat's hand and the community cards where they apply.
 */
#include <holdem_ledger/board.h>

#include <memory>
#include <utility>

#include <database/seat.h>
#include <game_kit/seats.h>
#include <game_kit/trace.h>
#include <holdem_ledger/combination.h>
#include <holdem_ledger/combination_badugi.h>
#include <holdem_ledger/match.h>
#include <holdem_ledger/table_options.h>

#include "source_traces.h"

// What the user interface, the match's money rules and the hand history ask of the
// board: pots, bets, shown cards, hands and combinations.
namespace poker::holdem_ledger {

namespace {

// A combination's destructor is not virtual: each is freed as the class it was made as,
// through a named destructor, which no compiler takes for a slicing delete.
template <typename Made, typename... Arguments>
std::shared_ptr<combination> make_combination(Arguments&&... arguments) {
    // If shared_ptr can't allocate its own bookkeeping it calls this deleter itself, so the new
    // object isn't leaked.
    return std::shared_ptr<combination>(new Made(std::forward<Arguments>(arguments)...),
                                        [](combination* made) {
                                            auto* const exact = static_cast<Made*>(made);
                                            // Runs the destructor without freeing the memory; the
                                            // line after it does that, and the two must stay in
                                            // this order.
                                            exact->Made::~Made();
                                            ::operator delete(exact);
                                        });
}

namespace db = vantorin::database;
using games::kit::trace_entry;
using games::kit::trace_scope;

// A card state holds 32 bits: higher ones read false and are never written.
constexpr std::uint32_t state_bits = 32;

}  // namespace

// Callers pass their own line and name, so the trace position belongs to the query and not to this
// helper. The result can be null and has to be tested.
board::seat* board::seat_at(std::uint32_t seat_number, int line, char const* function) {
    return games::kit::numbered(m_seats, seat_number, {line, board_source, function});
}

board::seat const* board::seat_at(std::uint32_t seat_number, int line, char const* function) const {
    return games::kit::numbered(m_seats, seat_number, {line, board_source, function});
}

// The last hand in the list is the current one. The reference dies when the list is cleared or cut
// short, so don't keep it across such a change.
board::hand& board::current_hand(seat& held) {
    auto& list = held.cards.get_list();
    if (list.empty()) {
        list.emplace_back();
    }
    return list.back();
}

// One vector serves every failed lookup. Clearing it on each call hides whatever an earlier caller
// wrote through the non-const get_cards, but it also empties a reference still held from an
// earlier miss.
std::vector<card>& board::no_hand() const {
    m_no_hand.clear();
    return m_no_hand;
}

// Hands back a copy, so changing it doesn't change the board; an unknown number gives a default
// pot.
board::pot board::get_pot(std::uint32_t pot_number) const {
    auto scope = trace_scope(__LINE__, board_source, "get_pot");
    pot const* const found =
        games::kit::numbered(m_pots, pot_number, {__LINE__, board_source, "get_pot"});
    return found != nullptr ? *found : pot();
}

// Adds the bets in front of occupied seats to the pots: pots of 100 and 40 with two bets of 10
// give 160.
double board::get_total_pot() const {
    auto scope = trace_scope(__LINE__, board_source, "get_total_pot");
    double total = 0.0;
    for (pot const& each : m_pots) {
        total += each.value;
    }
    // Seat numbers start at 1, so the last one equals the number of seats.
    for (std::uint32_t number = 1; number <= m_seats.size(); ++number) {
        if (!is_free_seat(number)) {
            total += get_bet(number);
        }
    }
    return total;
}

// True when exactly one of the pot's positions has not folded. A pot without positions gives
// false, and so does a board without a match.
bool board::is_only_one_not_folded_player_in_pot(pot const& contested) const {
    auto scope = trace_scope(__LINE__, board_source, "is_only_one_not_folded_player_in_pot");
    if (get_owner() == nullptr) {
        trace_entry(__LINE__, board_source, "is_only_one_not_folded_player_in_pot");
    }
    db::table const* const table = owning_table(__LINE__, "is_only_one_not_folded_player_in_pot");
    match const* const played = poker_match(table);
    if (played == nullptr) {
        trace_entry(__LINE__, board_source, "is_only_one_not_folded_player_in_pot");
        return false;
    }
    unsigned in_hand = 0;
    for (unsigned int position : contested.positions) {
        // The count goes up only for a player still in; at two the answer is settled and the loop
        // can stop.
        if (!played->is_folded(position) && ++in_hand == 2) {
            break;
        }
    }
    return in_hand == 1;
}

// Leaves out pots that have a single player remaining. Take 100 shared by seats 1, 2 and 3, and 30
// shared by 1 and 2: once seat 2 folds, seat 1 gets 100, because the second pot is no longer
// contested.
double board::get_total_pot_where_player_has_contribution(std::uint32_t position) const {
    auto scope = trace_scope(__LINE__, board_source, "get_total_pot_where_player_has_contribution");
    double total = 0.0;
    for (pot const& each : m_pots) {
        bool const contributed = std::find(each.positions.begin(), each.positions.end(),
                                           position) != each.positions.end();
        if (contributed && !is_only_one_not_folded_player_in_pot(each)) {
            total += each.value;
        }
    }
    return total;
}

double board::get_bet(std::uint32_t seat_number) const {
    auto scope = trace_scope(__LINE__, board_source, "get_bet");
    seat const* const found = seat_at(seat_number, __LINE__, "get_bet");
    return found != nullptr ? found->bet : 0.0;
}

// A bet on a free seat is traced but stored all the same; get_total_pot ignores it while the seat
// stays free.
void board::set_bet(std::uint32_t seat_number, double amount) {
    auto scope = trace_scope(__LINE__, board_source, "set_bet");
    seat* const found = seat_at(seat_number, __LINE__, "set_bet");
    if (found == nullptr) {
        return;
    }
    if (found->is_free) {
        trace_entry(__LINE__, board_source, "set_bet");
    }
    found->bet = amount;
}

// An unknown number counts as free, so a caller that skips free seats skips it too.
bool board::is_free_seat(std::uint32_t seat_number) const {
    auto scope = trace_scope(__LINE__, board_source, "is_free_seat");
    seat const* const found = seat_at(seat_number, __LINE__, "is_free_seat");
    return found == nullptr || found->is_free;
}

std::uint32_t board::get_player_card_state(std::uint32_t seat_number) const {
    auto scope = trace_scope(__LINE__, board_source, "get_player_card_state");
    seat const* const found = seat_at(seat_number, __LINE__, "get_player_card_state");
    return found != nullptr ? found->card_state : 0;
}

// The range test comes before the shift, since shifting a 32-bit value by 32 or more is undefined.
// A state of 5 reads true for bits 0 and 2 and false for bit 1.
bool board::get_card_state(std::uint32_t seat_number, std::uint32_t bit) const {
    auto scope = trace_scope(__LINE__, board_source, "get_card_state");
    seat const* const found = seat_at(seat_number, __LINE__, "get_card_state");
    return found != nullptr && bit < state_bits && (found->card_state >> bit & 1u) != 0;
}

// Changes one bit and keeps the others: clearing bit 2 of state 5 leaves 1. A bit out of range
// leaves the state as it is.
void board::calculate_card_state(std::uint32_t seat_number, std::uint32_t bit, bool is_shown) {
    auto scope = trace_scope(__LINE__, board_source, "calculate_card_state");
    seat* const found = seat_at(seat_number, __LINE__, "calculate_card_state");
    if (found == nullptr || bit >= state_bits) {
        return;
    }
    if (is_shown) {
        found->card_state |= 1u << bit;
    } else {
        found->card_state &= ~(1u << bit);
    }
}

// Here seat_index counts from zero, unlike the seat numbers taken by the other queries, and
// card_index counts from the first card of the hand.
bool board::get_card_state_by_index(std::uint32_t card_index, std::uint32_t seat_index,
                                    std::uint32_t number_of_cards) const {
    auto scope = trace_scope(__LINE__, board_source, "get_card_state_by_index");
    // The hand's first card is its highest bit; other hand sizes have none.
    std::uint32_t highest = 0;
    // The value is the bit of the first card, two to the power of the hand size less one. A size
    // not listed keeps zero, so the answer is false for every card.
    switch (number_of_cards) {
        case 2:
            highest = 2;
            break;
        case 4:
            highest = 8;
            break;
        case 5:
            highest = 16;
            break;
        case 6:
            highest = 32;
            break;
        case 7:
            highest = 64;
            break;
        default:
            break;
    }
    // Each later card is one bit lower. In a hand of four, card 0 tests 8 and card 3 tests 1, so
    // state 9 shows the first and last cards; card 4 shifts the mask to zero and reads false.
    std::uint32_t const mask = card_index < state_bits ? highest >> card_index : 0;
    if (seat_index >= m_seats.size()) {
        trace_entry(__LINE__, board_source, "get_card_state_by_index");
        return false;
    }
    std::uint32_t const state = m_seats[seat_index].card_state;
    // Bits above the first card mean the state doesn't fit the hand size given, such as 4 or more
    // for two cards. It is traced, and the answer still comes from the masked bit.
    if (highest != 0 && state >= highest * 2) {
        trace_entry(__LINE__, board_source, "get_card_state_by_index");
    }
    return (mask & state) != 0;
}

// The reference is to the seat's own hand, so writing to it changes the board. For an unknown seat
// the writes land in the shared empty hand and are lost at the next miss.
std::vector<card>& board::get_cards(std::uint32_t seat_number) {
    auto scope = trace_scope(__LINE__, board_source, "get_cards");
    seat* const found = seat_at(seat_number, __LINE__, "get_cards");
    return found != nullptr ? current_hand(*found) : no_hand();
}

std::vector<card> const& board::get_cards(std::uint32_t seat_number) const {
    auto scope = trace_scope(__LINE__, board_source, "get_cards");
    seat const* const found = seat_at(seat_number, __LINE__, "get_cards");
    // A seat without hands is given one, as the other form does.
    return found != nullptr ? current_hand(const_cast<seat&>(*found)) : no_hand();
}

// The hand keeps its length; each card in it is set back to its default.
void board::reset_cards(std::uint32_t seat_number) {
    auto scope = trace_scope(__LINE__, board_source, "reset_cards");
    seat* const found = seat_at(seat_number, __LINE__, "reset_cards");
    if (found == nullptr) {
        return;
    }
    for (card& hidden : current_hand(*found)) {
        hidden.make_default();
    }
}

// Entries of all_in_hands are matched to seats by index, with entry 0 for seat 1. The vector is
// never grown, so the caller must size it beforehand, and entries of folded seats keep what they
// held.
void board::get_allin_hand_cards(std::vector<std::vector<card>>& all_in_hands) {
    auto scope = trace_scope(__LINE__, board_source, "get_allin_hand_cards");
    if (get_owner() == nullptr) {
        trace_entry(__LINE__, board_source, "get_allin_hand_cards");
    }
    db::table* const table = dynamic_cast<db::table*>(get_owner());
    match const* const played = poker_match(table);
    if (played == nullptr) {
        trace_entry(__LINE__, board_source, "get_allin_hand_cards");
    }
    if (table == nullptr) {
        trace_entry(__LINE__, board_source, "get_allin_hand_cards");
        return;
    }
    std::vector<db::table::seat> const* const table_seats = table->get_seats();
    if (table_seats == nullptr) {
        trace_entry(__LINE__, board_source, "get_allin_hand_cards");
        return;
    }
    // Skips the empty seats at the start. If no seat has a player, first reaches the end and the
    // loop below does nothing.
    std::size_t first = 0;
    while (first < table_seats->size() && (*table_seats)[first].player == nullptr) {
        ++first;
    }
    // The hands come from the table's board 0, which need not be the board this is called on.
    auto* const shown_board = dynamic_cast<board*>(table->get_board(0));
    if (shown_board == nullptr) {
        trace_entry(__LINE__, board_source, "get_allin_hand_cards");
    }
    // Both causes were traced above; the loop needs the match and the board, so it can't go on
    // without either.
    if (played == nullptr || shown_board == nullptr) {
        return;
    }
    for (std::size_t index = first; index < table_seats->size(); ++index) {
        auto const seat_number = static_cast<std::uint32_t>(index + 1);
        if (played->is_folded(seat_number)) {
            continue;
        }
        std::vector<card>& shown = shown_board->get_cards(seat_number);
        shown_board->set_visible(shown);
        // A hand beyond the vector's end is still passed to set_visible, just not copied out.
        if (index < all_in_hands.size()) {
            all_in_hands[index] = shown;
        }
    }
}

std::vector<double> const& board::get_win_percent() const {
    auto scope = trace_scope(__LINE__, board_source, "get_win_percent");
    return m_win_percent;
}

// The second flop replaces the last m_second_flop_size cards of the first. With five flop cards
// and a size of two, the first three are kept and m_second_flop follows them.
std::vector<card> board::get_full_second_flop() const {
    auto scope = trace_scope(__LINE__, board_source, "get_full_second_flop");
    std::vector<card> full;
    // Keeps the end position from falling before the start of the flop; when nothing would be
    // kept, the result is the second flop alone.
    if (m_second_flop_size < m_flop.size()) {
        full.assign(m_flop.begin(), m_flop.end() - m_second_flop_size);
    }
    full.insert(full.end(), m_second_flop.begin(), m_second_flop.end());
    return full;
}

// Makes a combination without cards. With no game type to ask, it falls back to the ordinary class
// with the short deck flag false.
std::shared_ptr<combination> board::create_combination() const {
    auto scope = trace_scope(__LINE__, board_source, "create_combination");
    table_options const* const options = poker_options(__LINE__, "create_combination");
    auto const* const type = options != nullptr ? options->get_game_type() : nullptr;
    if (type == nullptr) {
        trace_entry(__LINE__, board_source, "create_combination");
        return make_combination<combination>(false);
    }
    if (type->type() == badugi_game_type) {
        return make_combination<combination_badugi>();
    }
    return make_combination<combination>(type->is_short_deck());
}

// Without a game type the result holds no cards at all, even if the seat has some.
std::shared_ptr<combination> board::create_combination(std::uint32_t seat_number,
                                                       flop_type community) const {
    auto scope = trace_scope(__LINE__, board_source, "create_combination");
    std::vector<card> const community_cards =
        community == second_flop ? get_full_second_flop() : m_flop;
    table_options const* const options = poker_options(__LINE__, "create_combination");
    auto const* const type = options != nullptr ? options->get_game_type() : nullptr;
    if (type == nullptr) {
        trace_entry(__LINE__, board_source, "create_combination");
        return make_combination<combination>(false);
    }
    // A copy, and an empty one for an unknown seat, so a combination is still made.
    std::vector<card> const hand_cards = get_cards(seat_number);
    // This class gets the hand alone; community cards play no part in it.
    if (type->type() == badugi_game_type) {
        return make_combination<combination_badugi>(hand_cards);
    }
    return make_combination<combination>(community_cards, hand_cards, type->is_short_deck());
}

}  // namespace poker::holdem_ledger
