/*
 * Applies received steps to the board's seats. Both event handlers feed dispatch, which chooses by
 * the step's type: a deal appends cards to the acting seat's dealt row, a move carries cards
 * between that seat's rows. can_move first plays a move through on a copy of the rows' occupancy,
 * and the real places change only when each movement fits. A refused move or deal thus leaves the
 * seats and the dealer as they were.
 */
#include <pineapple_ledger/board.h>

#include <vector>

#include "source_traces.h"

namespace ofc_poker::pineapple_ledger {

namespace {

// Which places of a seat's rows hold a card, by row number and index.
using occupancy = std::vector<std::vector<bool>>;

// Notes only whether a place is taken, in the order of the row table, so held[2][4] stands for the
// fifth middle place.
occupancy occupancy_of(board::row_table const& rows) {
    occupancy held;
    for (board::row const* places : rows) {
        std::vector<bool>& row_held = held.emplace_back();
        for (board::card_place const& place : *places) {
            row_held.push_back(place.has_card());
        }
    }
    return held;
}

// With four rows, 0 to 3 pass. The sign is tested before the cast, which would turn -1 into a huge
// number.
bool is_row(occupancy const& held, int row_number) {
    return row_number >= 0 && static_cast<std::size_t>(row_number) < held.size();
}

bool is_place(std::vector<bool> const& row_held, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < row_held.size();
}

}  // namespace

void board::step(pineapple_ledger::step const& received) {
    dispatch(received);
}

// The player is not read: the seat comes from the step itself.
void board::individual_step(vantorin::database::player const*,
                            pineapple_ledger::step const& received) {
    dispatch(received);
}

void board::dispatch(pineapple_ledger::step const& received) {
    switch (received.get_type()) {
        case pineapple_ledger::step::deal:
            deal_step(received);
            break;
        case pineapple_ledger::step::move:
            move_step(received);
            break;
        case pineapple_ledger::step::same_rank_order:
            same_rank_order_step(received);
            break;
        case pineapple_ledger::step::same_suit_order:
            same_suit_order_step(received);
            break;
        case pineapple_ledger::step::sequential_rank_order:
            sequential_rank_order_step(received);
            break;
        // Type none and numbers without a meaning are dropped without a trace entry.
        default:
            break;
    }
}

void board::deal_step(pineapple_ledger::step const& received) {
    // A wrong type is only reported; the step is still handled as a deal.
    if (received.get_type() != pineapple_ledger::step::deal) {
        board_trace.entry(__LINE__, "deal_step");
    }
    // A seat number, 0 for none; a negative one would turn into a seat past any table.
    int const dealer = received.get_dealer();
    bool const is_dealer = dealer >= 0;
    if (!is_dealer) {
        board_trace.entry(__LINE__, "deal_step");
    }
    unsigned const seat_number = received.get_current_player();
    if (seat_number == 0) {
        board_trace.entry(__LINE__, "deal_step");
    }
    std::vector<card> const* const cards = received.get_dealt_cards();
    if (cards == nullptr) {
        board_trace.entry(__LINE__, "deal_step");
        return;
    }
    // A deal to no seat of the board, or with a dealer that is no number of a seat, is
    // refused whole: neither dealer nor cards.
    seat* const dealt_to = seat_at(seat_number, "deal_step");
    if (dealt_to == nullptr || !is_dealer) {
        return;
    }
    // Set even when the step carries no cards.
    m_dealer = static_cast<unsigned>(dealer);
    for (card const& dealt : *cards) {
        // Each card gets a new place at the end of the dealt row. Moves empty places but do not
        // erase them, so indexes stay put: after five cards and a move from index 1, the third
        // card is still at index 2 and the next deal starts at 5.
        card_place place;
        place.set_card(dealt);
        dealt_to->get_dealt_cards()->push_back(place);
    }
}

void board::move_step(pineapple_ledger::step const& received) {
    if (received.get_type() != pineapple_ledger::step::move) {
        board_trace.entry(__LINE__, "move_step");
    }
    row_table* const rows = get_player_cards(received.get_current_player());
    if (rows == nullptr) {
        board_trace.entry(__LINE__, "move_step");
        return;
    }
    // Has to come before the loop, which uses the row numbers and indexes without checking them
    // again.
    if (!can_move(*rows, received)) {
        return;
    }
    unsigned const number_of_movements = received.get_number_of_movements();
    for (unsigned index = 0; index < number_of_movements; ++index) {
        pineapple_ledger::step::movement const moved = received.get_movement(index);
        card_place& source = (*(*rows)[moved.from_row])[moved.from_index];
        card_place& target = (*(*rows)[moved.to_row])[moved.to_index];
        // The card is put down before its source is cleared, since remove_card replaces it with
        // the default card.
        target.set_card(source.card());
        source.remove_card();
    }
}

// The checks of each movement follow one another as far as they can: a row outside
// the table leaves nothing to check its index against.
bool board::can_move(row_table const& rows, pineapple_ledger::step const& received) const {
    // Each movement is tried on the result of those before it. Row 0 index 0 to row 1 index 2,
    // then row 1 index 2 to row 3 index 0, passes if both targets are free, although the second
    // source was empty at the start.
    occupancy held = occupancy_of(rows);
    unsigned const number_of_movements = received.get_number_of_movements();
    for (unsigned index = 0; index < number_of_movements; ++index) {
        pineapple_ledger::step::movement const moved = received.get_movement(index);
        if (!is_row(held, moved.from_row)) {
            board_trace.entry(__LINE__, "move_step");
            return false;
        }
        bool const is_source = is_place(held[moved.from_row], moved.from_index);
        // Reported without returning yet, so a bad target of the same movement gets its entry too.
        if (!is_source) {
            board_trace.entry(__LINE__, "move_step");
        }
        if (!is_row(held, moved.to_row)) {
            board_trace.entry(__LINE__, "move_step");
            return false;
        }
        bool const is_target = is_place(held[moved.to_row], moved.to_index);
        if (!is_target) {
            board_trace.entry(__LINE__, "move_step");
        }
        if (!is_source || !is_target) {
            return false;
        }
        std::vector<bool>::reference source = held[moved.from_row][moved.from_index];
        std::vector<bool>::reference target = held[moved.to_row][moved.to_index];
        // source and target refer to bits of the copy, so both are read before either is written.
        // A movement from a place to itself finds its target taken and is refused.
        bool const has_card = source;
        bool const is_taken = target;
        if (!has_card) {
            board_trace.entry(__LINE__, "move_step");
        }
        if (is_taken) {
            board_trace.entry(__LINE__, "move_step");
        }
        if (!has_card || is_taken) {
            return false;
        }
        source = false;
        target = true;
    }
    // Also reached when the step has no complete movement; move_step then changes nothing.
    return true;
}

void board::same_rank_order_step(pineapple_ledger::step const&) {
    board_trace.entry(__LINE__, "same_rank_order_step");
}

void board::same_suit_order_step(pineapple_ledger::step const&) {
    board_trace.entry(__LINE__, "same_suit_order_step");
}

void board::sequential_rank_order_step(pineapple_ledger::step const&) {
    board_trace.entry(__LINE__, "sequential_rank_order_step");
}

}  // namespace ofc_poker::pineapple_ledger
