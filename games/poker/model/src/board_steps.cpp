/*
 * Applies the steps of a poker hand to the board: cards are dealt, opened, shown or exchanged, and
 * chips go between balances, bets and pots. A money handler collects its moves in a local `money`
 * object from money_of and hands them over with one apply after the last of them, so they are
 * accepted or refused together. Checks along the way mostly write a trace entry and let the step
 * go on. The early returns and `continue` lines mark what a handler cannot do without, such as a
 * seat, a pot or the table.
 */
#include <holdem_ledger/board.h>

#include <algorithm>

#include <database/seat.h>
#include <game_kit/deck.h>
#include <game_kit/seats.h>
#include <game_kit/step_money.h>
#include <game_kit/trace.h>
#include <globals/money.h>
#include <holdem_ledger/match.h>
#include <holdem_ledger/table_options.h>

#include "source_traces.h"

// The handlers that apply one server step to the board's seats, cards and pots and to
// the players' balances (the table's poker match's, else the table's). The server
// decides everything: a handler records what is inconsistent and applies the step all
// the same, except that it never reaches a seat or pot that does not exist: a money
// move naming one, or without a table for the balance, is skipped whole. A step whose
// money would leave a balance, a bet or a pot that is no finite number moves none.
namespace poker::holdem_ledger {

namespace {

namespace db = vantorin::database;
using games::kit::trace_entry;
using games::kit::trace_scope;

}  // namespace

// Only records a mismatch and returns nothing, so the caller goes on with the step. The traced
// line is the one in here, which leaves `function` to tell the callers apart.
void board::check_type(holdem_ledger::step const& applied, holdem_ledger::step::type expected,
                       char const* function) const {
    if (applied.get_type() != expected) {
        trace_entry(__LINE__, board_source, function);
    }
}

// The table must not be null when poker_match finds no match, as the last line then dereferences
// it.
double board::balance_of(db::table const* table, std::uint32_t seat_number) const {
    if (match const* const played = poker_match(table)) {
        return played->get_balance(seat_number);
    }
    return table->get_balance(seat_number);
}

// Has to pick the same holder as balance_of, or a balance read from the match would be written
// back to the table.
void board::set_balance_of(db::table* table, std::uint32_t seat_number, double balance) {
    if (match* const played = poker_match(table)) {
        played->set_balance(seat_number, balance);
    } else {
        table->set_balance(seat_number, balance);
    }
}

// The callbacks hold `this` and the table pointer, so the result must not outlive either; the
// handlers keep it as a local. The table may be null here: the handlers enter a balance move only
// once they know that it is not.
board::money board::money_of(db::table* table) {
    return money(
        m_seats, m_pots,
        [this, table](std::uint32_t seat_number) { return balance_of(table, seat_number); },
        [this, table](std::uint32_t seat_number, double balance) {
            set_balance_of(table, seat_number, balance);
        });
}

void board::deal_step(holdem_ledger::step const& applied) {
    auto scope = trace_scope(__LINE__, board_source, "deal_step");
    check_type(applied, holdem_ledger::step::deal, "deal_step");
    set_dealer(applied.get_dealer());
    // Only the pairs the values hold, whatever count the step claims.
    std::uint64_t const held =
        applied.get_values().size() < 2 ? 0 : (applied.get_values().size() - 2) / 2;
    // With 8 values `held` is (8 - 2) / 2 = 3, so a step claiming 5 recipients deals to 3 and one
    // claiming 2 deals to 2. Below two values the unsigned subtraction would wrap around, hence
    // the separate 0.
    std::uint64_t const recipients =
        std::min<std::uint64_t>(applied.get_number_of_cards_recipients(), held);
    // Recipients are asked for from 0, whereas the pots, wins and cash-outs of a step are asked
    // for from 1.
    for (std::uint32_t i = 0; i < recipients; ++i) {
        holdem_ledger::step::recipient const dealt = applied.get_cards_recipient(i);
        deal(dealt.first, dealt.second);
    }
}

// Changes neither seats nor money; the fold is traced and its type checked.
void board::fold_step(holdem_ledger::step const& applied) {
    auto scope = trace_scope(__LINE__, board_source, "fold_step");
    check_type(applied, holdem_ledger::step::fold, "fold_step");
}

void board::check_step(holdem_ledger::step const& applied) {
    auto scope = trace_scope(__LINE__, board_source, "check_step");
    check_type(applied, holdem_ledger::step::check, "check_step");
}

// The wager is either the total a bet is raised to or an amount put on top of it. For a bet of 20
// and a wager of 50, raise_to takes 30 from the balance and sets the bet to 50; any other bet type
// takes 50 and brings the bet to 70.
void board::wager_step(holdem_ledger::step const& applied) {
    auto scope = trace_scope(__LINE__, board_source, "wager_step");
    check_type(applied, holdem_ledger::step::wager, "wager_step");
    db::table* const table = owning_table(__LINE__, "wager_step");
    std::uint32_t const seat_number = applied.get_current_player();
    if (seat_number == 0) {
        trace_entry(__LINE__, board_source, "wager_step");
    }
    seat* const betting = games::kit::numbered_quietly(m_seats, seat_number);
    if (betting == nullptr) {
        trace_entry(__LINE__, board_source, "wager_step");
    } else if (betting->is_free) {
        trace_entry(__LINE__, board_source, "wager_step");
    }
    // Only a missing table or seat ends the step here. A bet for a seat marked free has been
    // recorded and is still applied.
    if (table == nullptr || betting == nullptr) {
        return;
    }
    // Read before a move is entered, so the checks below compare with the balance as it was before
    // the step.
    double const balance = balance_of(table, seat_number);
    double const wager = applied.get_wager();
    money moved = money_of(table);
    if (applied.get_bet_type() == holdem_ledger::step::raise_to) {
        double const difference = wager - betting->bet;
        // Written as a negation so that a NaN difference is recorded too; `difference < 0.0` would
        // let it pass in silence.
        if (!(difference >= 0.0)) {
            trace_entry(__LINE__, board_source, "wager_step");
        }
        if (!globals::is_less_equal(difference, balance)) {
            trace_entry(__LINE__, board_source, "wager_step");
        }
        // The balance gives up exactly what the bet grows by, so the sum of the two stays the
        // same.
        moved.add_to_balance(seat_number, -difference);
        moved.set_bet(seat_number, wager);
        moved.apply({__LINE__, board_source, "wager_step"});
        return;
    }
    moved.add_to_bet(seat_number, wager);
    if (!globals::is_less_equal(wager, balance)) {
        trace_entry(__LINE__, board_source, "wager_step");
    }
    moved.add_to_balance(seat_number, -wager);
    // The straddle mark below may change only if the money did, so a refused apply ends the step
    // first.
    if (!moved.apply({__LINE__, board_source, "wager_step"})) {
        return;
    }
    // A paid straddle takes the seat's mark from 1 to 0; a mark with another value stays as it is.
    if (applied.get_bet_type() == holdem_ledger::step::straddle &&
        table->get_straddle(seat_number) == 1) {
        table->set_straddle(seat_number, 0);
    }
}

// Appends to `opened` instead of replacing it, so cards from earlier steps stay on the board in
// the order they came.
void board::open_cards(holdem_ledger::step const& applied, std::vector<card> const& cards,
                       std::vector<card>& opened) {
    set_second_flop_size(applied.get_second_flop_size());
    for (card const& each : cards) {
        opened.push_back(each);
        // A null card keeps its place among the opened cards but is not counted as taken from the
        // deck.
        if (!each.is_null()) {
            m_outside_of_deck.push_back(each);
        }
    }
}

// The handler called decides which flop grows, not the step's type, since a mismatch is only
// recorded.
void board::open_flop_step(holdem_ledger::step const& applied) {
    auto scope = trace_scope(__LINE__, board_source, "open_flop_step");
    check_type(applied, holdem_ledger::step::open_flop, "open_flop_step");
    open_cards(applied, applied.get_flop(), m_flop);
}

void board::open_second_flop_step(holdem_ledger::step const& applied) {
    auto scope = trace_scope(__LINE__, board_source, "open_second_flop_step");
    check_type(applied, holdem_ledger::step::open_second_flop, "open_second_flop_step");
    open_cards(applied, applied.get_second_flop(), m_second_flop);
}

// Each triplet is a seat, an amount and a pot number, with pot number 0 meaning the seat's own
// balance. So (3, 40, 1) moves 40 from the bet of seat 3 into pot 1, and (3, 40, 0) gives the 40
// back to that player.
void board::collect_pot_step(holdem_ledger::step const& applied) {
    auto scope = trace_scope(__LINE__, board_source, "collect_pot_step");
    check_type(applied, holdem_ledger::step::collect_pot, "collect_pot_step");
    // owning_table is left for the triplets with pot number 0, because a step that only fills pots
    // needs no table.
    money moved = money_of(dynamic_cast<db::table*>(get_owner()));
    std::uint32_t const triplets = applied.get_number_of_pots();
    for (std::uint32_t i = 1; i <= triplets; ++i) {
        holdem_ledger::step::triplet const collected = applied.get_pot(i);
        std::uint32_t const seat_number = to_server_unsigned(collected.first);
        double const amount = collected.second;
        std::uint32_t const pot_number = to_server_unsigned(collected.third);
        // At most one of these two gets set, and which one it is tells below where the amount
        // goes.
        pot* target = nullptr;
        db::table* table = nullptr;
        if (pot_number != 0) {
            target = games::kit::numbered_quietly(m_pots, pot_number);
            if (target == nullptr) {
                trace_entry(__LINE__, board_source, "collect_pot_step");
            }
        } else {
            table = owning_table(__LINE__, "collect_pot_step");
            if (seat_number == 0) {
                trace_entry(__LINE__, board_source, "collect_pot_step");
            }
        }
        if (seat_number == 0) {
            trace_entry(__LINE__, board_source, "collect_pot_step");
        }
        seat* const paying = games::kit::numbered_quietly(m_seats, seat_number);
        if (seat_number != 0 && paying == nullptr) {
            trace_entry(__LINE__, board_source, "collect_pot_step");
        }
        // The bet is asked of `moved` and not of the seat, as earlier triplets of this step have
        // been entered there.
        if (paying != nullptr && !globals::is_less_equal(amount, moved.bet_of(seat_number))) {
            trace_entry(__LINE__, board_source, "collect_pot_step");
        }
        // Without a seat to take from or a place to put the amount, only this triplet is dropped
        // and the rest go on.
        if (paying == nullptr || (target == nullptr && table == nullptr)) {
            continue;
        }
        if (target != nullptr) {
            moved.add_to_pot(pot_number, seat_number, amount);
        } else {
            moved.add_to_balance(seat_number, amount);
        }
        // Entered for both destinations, so that no amount arrives without leaving the bet.
        moved.add_to_bet(seat_number, -amount);
    }
    moved.apply({__LINE__, board_source, "collect_pot_step"});
}

void board::show_cards_step(holdem_ledger::step const& applied) {
    auto scope = trace_scope(__LINE__, board_source, "show_cards_step");
    if (applied.get_type() != holdem_ledger::step::show_cards &&
        applied.get_type() != holdem_ledger::step::show_raised_cards) {
        trace_entry(__LINE__, board_source, "show_cards_step");
    }
    db::table* const table = owning_table(__LINE__, "show_cards_step");
    db::table_options const* const options =
        table != nullptr ? table->get_table_options(0) : nullptr;
    if (table != nullptr && options == nullptr) {
        trace_entry(__LINE__, board_source, "show_cards_step");
    }
    // The number of seats to go through comes from the options, so without them nothing can be
    // shown.
    if (options == nullptr) {
        return;
    }
    // Option seats beyond the board's seats or the step's counts show nothing.
    std::uint64_t const shown_seats = std::min<std::uint64_t>(
        {options->get_number_of_seats(), m_seats.size(), applied.get_values().size()});
    // With 9 seats in the options, 6 on the board and 20 values, this runs over seats 1 to 6, and
    // seat 6 is m_seats[5]. The limit by m_seats.size() keeps that index in range.
    for (std::uint32_t number = 1; number <= shown_seats; ++number) {
        std::vector<card> const shown = applied.get_showing_cards(number);
        if (shown.empty()) {
            continue;
        }
        // An oversized hand is left out whole, and the seats after it are still shown.
        if (shown.size() > max_hand_size) {
            trace_entry(__LINE__, board_source, "show_cards_step");
            continue;
        }
        games::kit::show_cards(current_hand(m_seats[number - 1]), shown, m_outside_of_deck);
    }
}

// Passes one card of the current player to calculate_card_state together with its shown flag. None
// of the checks returns early, so the seat and the index go on just as the step gives them.
void board::player_show_cards(holdem_ledger::step const& applied) {
    auto scope = trace_scope(__LINE__, board_source, "player_show_cards");
    db::table* const table = owning_table(__LINE__, "player_show_cards");
    auto const* const options =
        table != nullptr ? dynamic_cast<table_options const*>(table->get_table_options(0))
                         : nullptr;
    auto const* const type = options != nullptr ? options->get_game_type() : nullptr;
    // This one entry stands for missing options, options of another class and a missing game type,
    // since each leaves `type` null.
    if (table != nullptr && type == nullptr) {
        trace_entry(__LINE__, board_source, "player_show_cards");
    }
    std::uint32_t const seat_number = applied.get_current_player();
    std::uint32_t const index = applied.get_player_shown_card_index();
    if (table != nullptr && table->get_player(seat_number) == nullptr) {
        trace_entry(__LINE__, board_source, "player_show_cards");
    }
    // The highest valid index is the count less one: with 2 cards, 0 and 1 pass and 2 is recorded.
    if ((type != nullptr && type->play_item_count() - 1u < index) || seat_number == 0) {
        trace_entry(__LINE__, board_source, "player_show_cards");
    }
    calculate_card_state(seat_number, index, applied.is_player_card_shown());
}

// The triplets run the other way round from collect_pot_step: pot, amount, seat. So (1, 75, 4)
// pays 75 out of pot 1 into the balance of seat 4. Bets are not touched.
void board::win_step(holdem_ledger::step const& applied) {
    auto scope = trace_scope(__LINE__, board_source, "win_step");
    if (applied.get_type() != holdem_ledger::step::win &&
        applied.get_type() != holdem_ledger::step::win_second_flop) {
        trace_entry(__LINE__, board_source, "win_step");
    }
    db::table* const table = owning_table(__LINE__, "win_step");
    money moved = money_of(table);
    std::uint32_t const triplets = applied.get_number_of_wins();
    for (std::uint32_t i = 1; i <= triplets; ++i) {
        holdem_ledger::step::triplet const won = applied.get_win(i);
        std::uint32_t const pot_number = to_server_unsigned(won.first);
        double const amount = won.second;
        std::uint32_t const seat_number = to_server_unsigned(won.third);
        if (seat_number == 0) {
            trace_entry(__LINE__, board_source, "win_step");
        }
        bool const has_seat = seat_number != 0 && seat_number <= m_seats.size();
        if (seat_number != 0 && !has_seat) {
            trace_entry(__LINE__, board_source, "win_step");
        }
        if (pot_number == 0) {
            trace_entry(__LINE__, board_source, "win_step");
        }
        pot* const paying = games::kit::numbered_quietly(m_pots, pot_number);
        if (pot_number != 0 && paying == nullptr) {
            trace_entry(__LINE__, board_source, "win_step");
        }
        // Compared with the value `moved` gives, where earlier wins from the same pot have been
        // entered.
        if (paying != nullptr && !globals::is_less_equal(amount, moved.value_of(pot_number))) {
            trace_entry(__LINE__, board_source, "win_step");
        }
        // The balance and the pot are changed together or not at all, so one missing side drops
        // the whole win.
        if (table == nullptr || !has_seat || paying == nullptr) {
            continue;
        }
        moved.add_to_balance(seat_number, amount);
        moved.take_from_pot(pot_number, amount);
    }
    moved.apply({__LINE__, board_source, "win_step"});
}

// The cards come as pairs of an old card and its replacement. The changed hand is appended to the
// seat's list as a further hand and does not overwrite an entry there.
void board::discard_cards_step(holdem_ledger::step const& applied) {
    auto scope = trace_scope(__LINE__, board_source, "discard_cards_step");
    check_type(applied, holdem_ledger::step::discard_cards, "discard_cards_step");
    std::vector<card> const& pairs = applied.get_cards();
    if (pairs.size() % 2 != 0) {
        trace_entry(__LINE__, board_source, "discard_cards_step");
    }
    std::uint32_t const seat_number = applied.get_current_player();
    seat* const discarding = seat_at(seat_number, __LINE__, "discard_cards_step");
    if (discarding == nullptr) {
        return;
    }
    hand exchanged = current_hand(*discarding);
    // An unpaired last card has no replacement and is left out.
    for (std::size_t first = 0; first + 1 < pairs.size(); first += 2) {
        // A replacement takes the position of the card it replaces: 5, 9, king with the pairs (5,
        // 2) and (king, 7) becomes 2, 9, 7. A pair whose old card is not held changes nothing.
        for (card& held : exchanged) {
            if (held == pairs[first]) {
                held = pairs[first + 1];
            }
        }
    }
    discarding->cards.get_list().push_back(exchanged);
    // calculate_card_state gets only a seat and an index, not the hand, which is why the new hand
    // is put in the list first.
    for (std::uint32_t index = 0; index < exchanged.size(); ++index) {
        calculate_card_state(seat_number, index, false);
    }
}

// Adds the third field of each triplet to the balance of the seat in the first; the second field
// is not read. No bet or pot is reduced in return.
void board::cash_out_players_step(holdem_ledger::step const& applied) {
    auto scope = trace_scope(__LINE__, board_source, "cash_out_players_step");
    check_type(applied, holdem_ledger::step::cash_out_players, "cash_out_players_step");
    db::table* const table = owning_table(__LINE__, "cash_out_players_step");
    money moved = money_of(table);
    std::uint32_t const triplets = applied.get_number_of_cash_outs();
    for (std::uint32_t i = 1; i <= triplets; ++i) {
        holdem_ledger::step::triplet const cashed = applied.get_cash_out_amount(i);
        std::uint32_t const seat_number = to_server_unsigned(cashed.first);
        if (seat_number == 0) {
            trace_entry(__LINE__, board_source, "cash_out_players_step");
        }
        bool const has_seat = seat_number != 0 && seat_number <= m_seats.size();
        if (seat_number != 0 && !has_seat) {
            trace_entry(__LINE__, board_source, "cash_out_players_step");
        }
        if (table != nullptr && has_seat) {
            moved.add_to_balance(seat_number, cashed.third);
        }
    }
    moved.apply({__LINE__, board_source, "cash_out_players_step"});
}

}  // namespace poker::holdem_ledger
