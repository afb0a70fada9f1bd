#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <database/finder.h>
#include <database/kinds.h>
#include <database/settings.h>
#include <protocol/collection_wrapper.h>
#include <protocol/property_method.h>
#include <protocol/serializer.h>

namespace vantorin::database {

// The fields of a table seat with their defaults, in the order of the seat's
// properties. They stand apart from the record so that a copy or an assignment
// takes every one of them, and none of the record's properties.
struct table_seat_values {
    vantorin::database::player const* player = nullptr;  // not owned
    bool is_ready = false;
    bool seat_to_be_in_match = false;
    std::uint32_t state = 0;
    std::int64_t sitout_time = 0;
    std::uint32_t number_of_matches = 0;
    double balance = 0.0;
    double bounty = 0.0;
    double rake_amount = 0.0;
    double rebuy_amount = 0.0;
    bool apply_penalty = false;
    std::uint32_t is_straddle = 0;  // a number, not a flag
    std::uint32_t deck_cut_position = 26;
    std::uint32_t transaction_id = 0;
    std::uint32_t entry_transaction_id = 0;
    std::uint32_t reserve_time = 0;
    std::int32_t is_det_applied = 0;
    double min_buy_in = 0.0;
    double win_percent = -1.0;
    bool is_card_dealt = false;  // a property through get_card_dealt and set_card_dealt
    std::vector<unsigned int> not_played_bets_transactions;
};

// One seat of a table as the server sends it: who sits there, the seat's state and
// money, and the transactions of its bets not yet played. A record: every seat, a
// copy included, registers its 21 properties over its own fields, in field order,
// on "seat.xml" in the template folder as it is at construction; an assignment
// copies the fields and keeps the properties the target has.
class table::seat : public protocol::serializer, public table_seat_values {
public:
    seat();
    seat(seat const& other);
    seat& operator=(seat const& other);
    ~seat() override = default;

    bool get_card_dealt() const { return is_card_dealt; }
    void set_card_dealt(bool is_dealt) { is_card_dealt = is_dealt; }
    // The seat's own list; never null.
    std::vector<unsigned int>* get_not_played_bets_transactions() {
        return &not_played_bets_transactions;
    }

    void register_properties();
};

inline table::seat::seat() : protocol::serializer(xml_path + "/seat.xml") {
    register_properties();
}

// The base is built anew, not copied: the copy's properties are its own.
inline table::seat::seat(seat const& other)
    : protocol::serializer(xml_path + "/seat.xml"), table_seat_values(other) {
    register_properties();
}

inline table::seat& table::seat::operator=(seat const& other) {
    protocol::serializer::operator=(other);
    table_seat_values::operator=(other);
    return *this;
}

inline void table::seat::register_properties() {
    using protocol::property;
    add_property("player", &player, false);
    add_property("is_ready", &is_ready);
    add_property("seat_to_be_in_match", &seat_to_be_in_match);
    add_property("state", &state);
    add_property("sitout_time", &sitout_time);
    add_property("number_of_matches", &number_of_matches);
    add_property("balance", &balance);
    add_property("bounty", &bounty);
    add_property("rake_amount", &rake_amount);
    add_property("rebuy_amount", &rebuy_amount);
    add_property("apply_penalty", &apply_penalty);
    add_property("is_straddle", &is_straddle);
    add_property("deck_cut_position", &deck_cut_position);
    add_property("transaction_id", &transaction_id);
    add_property("entry_transaction_id", &entry_transaction_id);
    add_property("reserve_time", &reserve_time);
    add_property("is_det_applied", &is_det_applied);
    add_property("min_buy_in", &min_buy_in);
    add_property("win_percent", &win_percent);
    create_property("is_card_dealt", new protocol::property_method<seat, bool>(
                                         property::boolean_type, "is_card_dealt", this,
                                         &seat::get_card_dealt, &seat::set_card_dealt, true));
    // add_collection would tag the list as records: the numbers carry their own tag.
    using list = std::vector<unsigned int>;
    create_property("not_played_bets_transactions",
                    protocol::make_collection(
                        property::uinteger_type, "not_played_bets_transactions", &list::begin,
                        &list::end, &seat::get_not_played_bets_transactions, this, true)
                        .release());
}

}  // namespace vantorin::database
