#include <trinka_ledger/board.h>

#include <algorithm>
#include <cmath>

#include <database/seat.h>
#include <game_kit/deck.h>
#include <game_kit/server_number.h>
#include <game_kit/step_money.h>
#include <globals/money.h>
#include <trinka_ledger/table_options.h>

#include "source_traces.h"

namespace seka::trinka_ledger {

namespace {

void check_type(trinka_ledger::step const& received, trinka_ledger::step::type expected,
                char const* function) {
    if (received.get_type() != expected) {
        board_trace.entry(__LINE__, function);
    }
}

// A seat or pot number of a triplet: a whole number within 32 bits, else 0, which
// names no seat or pot.
unsigned number_of(double value, char const* function) {
    return games::kit::checked_number(value, games::kit::unsigned_in_range, 0,
                                      board_trace.at(__LINE__, function));
}

// Money moves only in finite amounts.
bool is_finite_amount(double amount, char const* function) {
    if (!std::isfinite(amount)) {
        board_trace.entry(__LINE__, function);
        return false;
    }
    return true;
}

}  // namespace

board::money board::money_of(vantorin::database::table* table) {
    return money(
        m_seats, m_pots, [table](unsigned seat_number) { return table->get_balance(seat_number); },
        [table](unsigned seat_number, double balance) {
            table->set_balance(seat_number, balance);
        });
}

void board::step(trinka_ledger::step const& received) {
    unsigned const acting = received.get_current_player();
    if (acting != 0) {
        if (vantorin::database::table* const table = table_of_owner("step")) {
            table->set_reserve_time(acting, received.get_reserve_time(0));
        }
    }
    switch (received.get_type()) {
        case trinka_ledger::step::deal:
            deal_step(received);
            break;
        case trinka_ledger::step::fold:
            fold_step(received);
            break;
        case trinka_ledger::step::check:
            check_step(received);
            break;
        case trinka_ledger::step::wager:
            wager_step(received);
            break;
        case trinka_ledger::step::collect_pot:
            collect_pot_step(received);
            break;
        case trinka_ledger::step::show_cards:
        case trinka_ledger::step::show_raised_cards:
            show_cards_step(received);
            break;
        case trinka_ledger::step::player_show_card:
            player_show_cards(received);
            break;
        case trinka_ledger::step::win:
            win_step(received);
            break;
        default:
            break;
    }
}

void board::individual_step(vantorin::database::player const*,
                            trinka_ledger::step const& received) {
    step(received);
}

void board::deal_step(trinka_ledger::step const& received) {
    check_type(received, trinka_ledger::step::deal, "deal_step");
    m_dealer = received.get_dealer();
    unsigned const recipients = received.get_number_of_cards_recipients();
    for (unsigned i = 0; i < recipients; ++i) {
        auto const [seat_number, count] = received.get_cards_recipient(i);
        deal(seat_number, count);
    }
}

void board::fold_step(trinka_ledger::step const& received) {
    check_type(received, trinka_ledger::step::fold, "fold_step");
}

void board::check_step(trinka_ledger::step const& received) {
    check_type(received, trinka_ledger::step::check, "check_step");
}

void board::wager_step(trinka_ledger::step const& received) {
    check_type(received, trinka_ledger::step::wager, "wager_step");
    vantorin::database::table* const table = table_of_owner("wager_step");
    unsigned const acting = received.get_current_player();
    seat* const wagering = seat_at(acting, "wager_step");
    double const wager = received.get_wager();
    // Without the seat, the table or a finite amount no money moves.
    if (!is_finite_amount(wager, "wager_step") || wagering == nullptr || table == nullptr) {
        return;
    }
    if (wagering->is_free) {
        board_trace.entry(__LINE__, "wager_step");
    }
    double const balance = table->get_balance(acting);
    money moved = money_of(table);
    // Short money is the server's to decide: the balance may go below zero.
    if (received.get_bet_type() == trinka_ledger::step::new_total_bet) {
        double const added = wager - wagering->bet;
        if (added < 0.0) {
            board_trace.entry(__LINE__, "wager_step");
        }
        if (!globals::is_less_equal(added, balance)) {
            board_trace.entry(__LINE__, "wager_step");
        }
        moved.add_to_balance(acting, -added);
        moved.set_bet(acting, wager);
    } else {
        moved.add_to_bet(acting, wager);
        if (!globals::is_less_equal(wager, balance)) {
            board_trace.entry(__LINE__, "wager_step");
        }
        moved.add_to_balance(acting, -wager);
    }
    moved.apply(board_trace.at(__LINE__, "wager_step"));
}

void board::collect_pot_step(trinka_ledger::step const& received) {
    check_type(received, trinka_ledger::step::collect_pot, "collect_pot_step");
    money moved = money_of(dynamic_cast<vantorin::database::table*>(get_owner()));
    unsigned const collections = received.get_number_of_pots();
    for (unsigned i = 1; i <= collections; ++i) {
        trinka_ledger::step::triplet const collected = received.get_pot(i);
        unsigned const seat_number = number_of(collected.first, "collect_pot_step");
        double const amount = collected.second;
        unsigned const pot_number = number_of(collected.third, "collect_pot_step");
        if (!is_finite_amount(amount, "collect_pot_step")) {
            continue;
        }
        // Pot number 0 gives the amount back to the seat's balance.
        pot* const into = pot_number == 0 ? nullptr : pot_at(pot_number, "collect_pot_step");
        vantorin::database::table* const table =
            pot_number == 0 ? table_of_owner("collect_pot_step") : nullptr;
        seat* const from = seat_at(seat_number, "collect_pot_step");
        if (from == nullptr || (pot_number != 0 && into == nullptr) ||
            (pot_number == 0 && table == nullptr)) {
            continue;
        }
        if (!globals::is_less_equal(amount, moved.bet_of(seat_number))) {
            board_trace.entry(__LINE__, "collect_pot_step");
        }
        moved.add_to_bet(seat_number, -amount);
        if (pot_number == 0) {
            moved.add_to_balance(seat_number, amount);
        } else {
            moved.add_to_pot(pot_number, seat_number, amount);
        }
    }
    moved.apply(board_trace.at(__LINE__, "collect_pot_step"));
}

void board::show_cards_step(trinka_ledger::step const& received) {
    if (received.get_type() != trinka_ledger::step::show_cards &&
        received.get_type() != trinka_ledger::step::show_raised_cards) {
        board_trace.entry(__LINE__, "show_cards_step");
    }
    // The options' seats, within the board's own; without options the board's.
    vantorin::database::table const* const table = table_of_owner("show_cards_step");
    auto seats = static_cast<unsigned>(m_seats.size());
    if (table != nullptr) {
        unsigned const table_seats = number_of_table_seats(table, "show_cards_step");
        if (table->get_table_options(0) != nullptr) {
            if (table_seats > seats) {
                board_trace.entry(__LINE__, "show_cards_step");
            }
            seats = std::min(seats, table_seats);
        }
    }
    for (unsigned n = 1; n <= seats; ++n) {
        std::vector<card> shown = received.get_showing_cards(n);
        if (shown.empty()) {
            continue;
        }
        if (shown.size() > max_cards_per_seat) {
            board_trace.entry(__LINE__, "show_cards_step");
            shown.resize(max_cards_per_seat);
        }
        games::kit::show_cards(m_seats[n - 1].cards, shown, m_outside_of_deck);
    }
}

void board::player_show_cards(trinka_ledger::step const& received) {
    vantorin::database::table const* const table = table_of_owner("player_show_cards");
    vantorin::database::game_type const* type = nullptr;
    if (table != nullptr) {
        auto const* const options = dynamic_cast<table_options const*>(table->get_table_options(0));
        type = options == nullptr ? nullptr : options->get_game_type();
        if (type == nullptr) {
            board_trace.entry(__LINE__, "player_show_cards");
        }
    }
    unsigned const acting = received.get_current_player();
    unsigned const index = received.get_player_shown_card_index();
    if (table != nullptr && table->get_player(acting) == nullptr) {
        board_trace.entry(__LINE__, "player_show_cards");
    }
    if ((type != nullptr && index >= type->play_item_count()) || acting == 0) {
        board_trace.entry(__LINE__, "player_show_cards");
    }
    calculate_card_state(acting, index, received.is_player_card_shown());
}

void board::win_step(trinka_ledger::step const& received) {
    check_type(received, trinka_ledger::step::win, "win_step");
    vantorin::database::table* const table = table_of_owner("win_step");
    money moved = money_of(table);
    unsigned const wins = received.get_number_of_wins();
    for (unsigned i = 1; i <= wins; ++i) {
        trinka_ledger::step::triplet const won = received.get_win(i);
        unsigned const pot_number = number_of(won.first, "win_step");
        double const amount = won.second;
        unsigned const seat_number = number_of(won.third, "win_step");
        seat const* const winner = seat_at(seat_number, "win_step");
        pot* const from = pot_at(pot_number, "win_step");
        // Money is never credited from a pot that does not exist.
        if (!is_finite_amount(amount, "win_step") || winner == nullptr || from == nullptr ||
            table == nullptr) {
            continue;
        }
        moved.add_to_balance(seat_number, amount);
        if (!globals::is_less_equal(amount, moved.value_of(pot_number))) {
            board_trace.entry(__LINE__, "win_step");
        }
        moved.take_from_pot(pot_number, amount);
    }
    moved.apply(board_trace.at(__LINE__, "win_step"));
}

}  // namespace seka::trinka_ledger
