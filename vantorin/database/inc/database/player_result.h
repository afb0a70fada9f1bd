#pragma once

#include <cstdint>
#include <string>

#include <database/finder.h>
#include <database/kinds.h>
#include <database/settings.h>
#include <globals/date_time.h>
#include <protocol/serializer.h>

// The result rows of a tournament, as the server sends them. Both are records: every
// row, a copy included, registers its properties over its own fields, in field
// order, on its template in the template folder as it is at construction; an
// assignment copies the fields and keeps the properties the target has.
namespace vantorin::database::tournament_structures {

// What a player paid to enter a tournament and the stack it gave.
class entrance_values : public protocol::serializer {
public:
    entrance_values() : protocol::serializer(template_path()) { register_properties(); }
    entrance_values(entrance_values const& other)
        : protocol::serializer(template_path()),
          prize(other.prize),
          fee(other.fee),
          knockout_fee(other.knockout_fee),
          stack(other.stack) {
        register_properties();
    }
    entrance_values& operator=(entrance_values const& other) {
        protocol::serializer::operator=(other);
        prize = other.prize;
        fee = other.fee;
        knockout_fee = other.knockout_fee;
        stack = other.stack;
        return *this;
    }
    ~entrance_values() override = default;

    double prize = 0.0;
    double fee = 0.0;
    double knockout_fee = 0.0;
    std::uint32_t stack = 0;

private:
    static std::string template_path() { return xml_path + "/tournament_entrance_values.xml"; }

    void register_properties() {
        add_property("prize", &prize);
        add_property("fee", &fee);
        add_property("knockout_fee", &knockout_fee);
        add_property("stack", &stack);
    }
};

// The fields of a player result with their defaults, in the order of its properties.
// The competitor and the fee copy as records do, so a copy of these fields brings
// properties of their own along.
struct player_result_values {
    player::finder competitor;  // the player's identity
    std::uint32_t place = 0;
    std::uint32_t last_tour = 0;
    std::uint32_t wins = 0;
    std::uint32_t played = 0;
    std::uint32_t win_score = 0;
    std::uint32_t loss_score = 0;
    std::uint64_t points = 0;
    std::uint32_t byes = 0;
    double prize = 0.0;
    entrance_values fee;
    bool is_finished = false;
    std::uint32_t number_of_rebuys = 0;
    std::uint32_t number_of_reentries = 0;
    std::uint32_t addon_state = 0;
    globals::date_time knockout_time;
    std::uint32_t reserve_time = 0;
    bool is_det_applied = false;
    double reward = 0.0;
    double bounty = 0.0;
    std::uint32_t rollbackable_transaction_id = 0;
    std::uint32_t rollbackable_transaction_bonus_money_mode = 0;
    std::uint32_t table_index = 0;
    std::uint32_t seat_index = 0;
    bool grant_ticket = false;
    bool registered_by_system = false;
    bool is_blocked = false;
};

// One player's row in a tournament's results: 27 properties.
class player_result : public protocol::serializer, public player_result_values {
public:
    player_result() : protocol::serializer(template_path()) { register_properties(); }
    // The base is built anew, not copied: the copy's properties are its own.
    player_result(player_result const& other)
        : protocol::serializer(template_path()), player_result_values(other) {
        register_properties();
    }
    player_result& operator=(player_result const& other) {
        protocol::serializer::operator=(other);
        player_result_values::operator=(other);
        return *this;
    }
    ~player_result() override = default;

    void register_properties() {
        add_property("competitor", &competitor);
        add_property("place", &place);
        add_property("last_tour", &last_tour);
        add_property("wins", &wins);
        add_property("played", &played);
        add_property("win_score", &win_score);
        add_property("loss_score", &loss_score);
        add_property("points", &points);
        add_property("byes", &byes);
        add_property("prize", &prize);
        add_property("fee", &fee);
        add_property("is_finished", &is_finished);
        add_property("number_of_rebuys", &number_of_rebuys);
        add_property("number_of_reentries", &number_of_reentries);
        add_property("addon_state", &addon_state);
        add_property("knockout_time", &knockout_time);
        add_property("reserve_time", &reserve_time);
        add_property("is_det_applied", &is_det_applied);
        add_property("reward", &reward);
        add_property("bounty", &bounty);
        add_property("rollbackable_transaction_id", &rollbackable_transaction_id);
        add_property("rollbackable_transaction_bonus_money_mode",
                     &rollbackable_transaction_bonus_money_mode);
        add_property("table_index", &table_index);
        add_property("seat_index", &seat_index);
        add_property("grant_ticket", &grant_ticket);
        add_property("registered_by_system", &registered_by_system);
        add_property("is_blocked", &is_blocked);
    }

private:
    static std::string template_path() { return xml_path + "/tournament_player_result.xml"; }
};

}  // namespace vantorin::database::tournament_structures
