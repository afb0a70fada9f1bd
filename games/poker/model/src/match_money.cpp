/*
 * Answers money questions about a match from the win, rake and cash-out values in its seats, plus
 * the table's options and board. The methods are const; the cash-out figures leave through
 * reference arguments. That calculation takes the rake summed over the occupied seats and charges
 * the seat's part of the pot with its portion of it.
 */
#include <holdem_ledger/match.h>

#include <game_kit/trace.h>
#include <globals/money.h>
#include <holdem_ledger/board.h>
#include <holdem_ledger/table_options.h>

#include "source_traces.h"

// The match's money rules: winners, the badugi_game_type discard round, rake and cash-outs.
namespace poker::holdem_ledger {

namespace {

namespace db = vantorin::database;
using games::kit::trace_entry;
using games::kit::trace_scope;

}  // namespace

// A win equal to the cash-out amount is passed over: win 40 with cash-out 40 does not count, win
// 40 with cash-out 0 does.
bool match::are_there_winners() const {
    auto scope = trace_scope(__LINE__, match_source, "are_there_winners");
    for (seat const& held : m_seats) {
        if (globals::is_less(0.0, held.win) && !globals::is_equal(held.win, held.cash_out_amount)) {
            return true;
        }
    }
    return false;
}

bool match::is_badugi_discard_cards_round() const {
    auto scope = trace_scope(__LINE__, match_source, "is_badugi_discard_cards_round");
    db::table const* const table = owning_table(__LINE__, "is_badugi_discard_cards_round");
    if (table == nullptr) {
        return false;
    }
    auto const* const options = dynamic_cast<table_options const*>(table->get_table_options(0));
    if (options == nullptr) {
        trace_entry(__LINE__, match_source, "is_badugi_discard_cards_round");
        return false;
    }
    db::game_type const* const type = options->get_game_type();
    // Even counts qualify, 0 included: count 2 gives true for this game type, count 3 gives false.
    return type != nullptr && type->type() == badugi_game_type && m_raund_count % 2 == 0;
}

double match::get_total_rake_amount() const {
    auto scope = trace_scope(__LINE__, match_source, "get_total_rake_amount");
    double total = 0.0;
    for (seat const& held : m_seats) {
        if (held.player != nullptr) {
            total += held.rake_amount;
        }
    }
    return total;
}

// Every early return leaves rake and amount as they were, so the caller must set them beforehand.
void match::calculate_cash_out_rake_and_amount(unsigned seat_index, double& rake, double& amount,
                                               double rake_percentage) const {
    auto scope = trace_scope(__LINE__, match_source, "calculate_cash_out_rake_and_amount");
    double const fee = rake_percentage / 100.0;
    db::table const* const table = owning_table(__LINE__, "calculate_cash_out_rake_and_amount");
    if (!(fee > 0.0)) {
        trace_entry(__LINE__, match_source, "calculate_cash_out_rake_and_amount");
    }
    if (seat_index >= m_seats.size()) {
        trace_entry(__LINE__, match_source, "calculate_cash_out_rake_and_amount");
        return;
    }
    double const share = m_seats[seat_index].win_percent / 100.0;
    // A share below the fee would make the amount negative: 1 percent against a fee of 2 percent
    // gives -0.01 times net.
    if (globals::is_less(share, fee) || table == nullptr) {
        return;
    }
    auto const* const shown_board = dynamic_cast<board const*>(table->get_board(0));
    if (shown_board == nullptr) {
        trace_entry(__LINE__, match_source, "calculate_cash_out_rake_and_amount");
        return;
    }
    double const total_pot = shown_board->get_total_pot();
    // The board counts seats from 1, while seat_index counts from 0.
    double const contested =
        shown_board->get_total_pot_where_player_has_contribution(seat_index + 1);
    double const total_rake = get_total_rake_amount();
    // Without a pot the seat's share of the rake is undefined: nothing is written.
    if (total_pot == 0.0) {
        trace_entry(__LINE__, match_source, "calculate_cash_out_rake_and_amount");
        return;
    }
    // With a pot of 200, 100 contested and a total rake of 10, net is 100 - 5 = 95. A share of 0.6
    // and a fee of 0.01 then give rake 0.95 and amount 0.59 * 95 = 56.05.
    double const net = contested - (total_rake * contested) / total_pot;
    rake = globals::round(net * fee, 2);
    amount = globals::round((share - fee) * net, 2);
}

}  // namespace poker::holdem_ledger
