#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include <game_kit/pot.h>
#include <game_kit/seats.h>
#include <game_kit/trace.h>

// The money one step of the card games moves, worked out whole before any of it moves:
// a step whose sums would leave a balance, a bet or a pot that is no finite number (past
// the largest double, or NaN) moves none at all, where moving it one move after another
// would leave infinities that no reader of the table takes back.
namespace games::kit {

// A place where a card game's money lies: a seat's balance or bet, a pot's value, or a
// seat's share of a pot.
struct money_place {
    enum class kind : std::uint8_t { balance, bet, pot, share };

    kind of = kind::balance;
    std::uint32_t number = 0;  // the seat; the pot of a pot or a share
    std::uint32_t seat = 0;    // a share's seat

    bool operator<(money_place const& other) const;
};

// What a step's moves would leave in each place they reach. Each place starts from what
// it held and takes the moves in the step's order, so the amounts are exactly those the
// moves made one by one would leave.
class money_draft {
public:
    // What the step leaves the place so far; null while no move has reached it.
    double* find(money_place const& place);
    double const* find(money_place const& place) const;
    // The place is to hold `amount`.
    void set(money_place const& place, double amount);
    bool is_finite() const;
    // Each place reached, in the order of the first move to reach it.
    std::vector<std::pair<money_place, double>> const& amounts() const { return m_amounts; }

private:
    std::vector<std::pair<money_place, double>> m_amounts;
    std::map<money_place, std::size_t> m_index;  // a step may reach thousands of places
};

// One step's money on a board of seats with a `bet` and pots of pot_fields; the balances
// are the game's (its match's or its table's), read and written through its functions.
// A move naming a seat or pot the board lacks is left out: the steps check the server's
// numbers, with their entries, before they move anything.
template <typename Seat, typename Pot>
class step_money {
public:
    using read_balance = std::function<double(std::uint32_t seat)>;
    using write_balance = std::function<void(std::uint32_t seat, double balance)>;

    step_money(std::vector<Seat>& seats, std::vector<Pot>& pots, read_balance read,
               write_balance write)
        : m_seats(seats), m_pots(pots), m_read(std::move(read)), m_write(std::move(write)) {}

    void add_to_balance(std::uint32_t seat, double amount) {
        move({money_place::kind::balance, seat}, amount);
    }
    void add_to_bet(std::uint32_t seat, double amount) {
        if (numbered_quietly(m_seats, seat) != nullptr) {
            move({money_place::kind::bet, seat}, amount);
        }
    }
    void set_bet(std::uint32_t seat, double amount) {
        if (numbered_quietly(m_seats, seat) != nullptr) {
            m_draft.set({money_place::kind::bet, seat}, amount);
        }
    }
    // Into the pot's value and the seat's share of it; a seat the pot does not list yet
    // is listed with the amount, a listed seat without a share gets none.
    void add_to_pot(std::uint32_t pot_number, std::uint32_t seat, double amount) {
        Pot const* const pot = numbered_quietly(m_pots, pot_number);
        if (pot == nullptr) {
            return;
        }
        move({money_place::kind::pot, pot_number}, amount);
        if (!pot->lists(seat) || pot->share_of(seat) != nullptr) {
            move({money_place::kind::share, pot_number, seat}, amount);
        }
    }
    void take_from_pot(std::uint32_t pot_number, double amount) {
        if (numbered_quietly(m_pots, pot_number) != nullptr) {
            move({money_place::kind::pot, pot_number}, -amount);
        }
    }

    // What the seat's bet and the pot's value hold after the moves so far: a step's
    // checks of short money see the moves before theirs. 0 for a seat or pot the board
    // lacks.
    double bet_of(std::uint32_t seat) const {
        return numbered_quietly(m_seats, seat) != nullptr ? held({money_place::kind::bet, seat})
                                                          : 0.0;
    }
    double value_of(std::uint32_t pot_number) const {
        return numbered_quietly(m_pots, pot_number) != nullptr
                   ? held({money_place::kind::pot, pot_number})
                   : 0.0;
    }

    // Moves the step's money when every amount it leaves is finite and gives true;
    // otherwise moves none and records an entry at `refused`.
    bool apply(trace_point const& refused) {
        if (!m_draft.is_finite()) {
            trace_entry(refused);
            return false;
        }
        for (auto const& [place, amount] : m_draft.amounts()) {
            write(place, amount);
        }
        return true;
    }

private:
    void move(money_place const& place, double amount) {
        if (double* const held = m_draft.find(place)) {
            *held += amount;
        } else {
            m_draft.set(place, held_now(place) + amount);
        }
    }

    double held(money_place const& place) const {
        double const* const drafted = m_draft.find(place);
        return drafted != nullptr ? *drafted : held_now(place);
    }

    // What the place holds before the step; a share the pot does not hold yet is 0.
    double held_now(money_place const& place) const {
        switch (place.of) {
            case money_place::kind::balance:
                return m_read(place.number);
            case money_place::kind::bet:
                return m_seats[place.number - 1].bet;
            case money_place::kind::pot:
                return m_pots[place.number - 1].value;
            case money_place::kind::share:
            default: {
                double const* const share = m_pots[place.number - 1].share_of(place.seat);
                return share != nullptr ? *share : 0.0;
            }
        }
    }

    void write(money_place const& place, double amount) {
        switch (place.of) {
            case money_place::kind::balance:
                m_write(place.number, amount);
                break;
            case money_place::kind::bet:
                m_seats[place.number - 1].bet = amount;
                break;
            case money_place::kind::pot:
                m_pots[place.number - 1].value = amount;
                break;
            case money_place::kind::share:
                m_pots[place.number - 1].set_share(place.seat, amount);
                break;
        }
    }

    std::vector<Seat>& m_seats;
    std::vector<Pot>& m_pots;
    read_balance m_read;
    write_balance m_write;
    money_draft m_draft;
};

}  // namespace games::kit
