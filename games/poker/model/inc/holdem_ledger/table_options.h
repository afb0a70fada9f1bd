#pragma once

#include <cstdint>
#include <string>

#include <database/options.h>

namespace poker::holdem_ledger {

// The game type (game_type::type()) of badugi: a seat's hand is ranked alone, and the
// seats' hands and the bita cards leave the deck.
constexpr unsigned int badugi_game_type = 5;

// The poker settings of a table on top of the common options: betting type, stakes,
// straddle, deck cut, ante, buy-in limits and sit-out time. The director builds them for
// a cash game, tournament or cyclone distributor, which owns them.
//
// Every option is a property over its getter and setter, so the options of a tournament
// serialize the current tour's stakes; writing a stake always sets the own field.
class table_options : public vantorin::database::table_options {
public:
    // Stored, compared and ranged as sent, never interpreted.
    enum betting_type : std::uint32_t {};

    table_options(vantorin::database::object* owner, unsigned int id);
    table_options(table_options const& other);
    ~table_options() override;

    static std::string get_type_name();
    void register_properties();

    betting_type get_betting_type() const { return m_betting_type; }
    void set_betting_type(betting_type value) { m_betting_type = value; }
    // A tournament owner's current tour stake; the own field for any other owner.
    double get_min_stake() const;
    void set_min_stake(double value) { m_min_stake = value; }
    double get_max_stake() const;
    void set_max_stake(double value) { m_max_stake = value; }
    bool is_straddle() const { return m_is_straddle; }
    void set_straddle(bool value) { m_is_straddle = value; }
    std::uint32_t is_cut() const { return m_cut; }
    void set_cut(std::uint32_t value) { m_cut = value; }
    double get_ante() const { return m_ante; }
    void set_ante(double value) { m_ante = value; }
    double get_min_buy_in() const { return m_min_buy_in; }
    void set_min_buy_in(double value) { m_min_buy_in = value; }
    double get_max_buy_in() const { return m_max_buy_in; }
    void set_max_buy_in(double value) { m_max_buy_in = value; }
    std::uint32_t get_sit_out_time() const { return m_sit_out_time; }
    void set_sit_out_time(std::uint32_t value) { m_sit_out_time = value; }

    // The common options and every poker option but straddle, cut and ante, the stakes as
    // stored, the doubles exactly. Null or non-poker options are similar to nothing.
    bool is_similar(vantorin::database::table_options const* other) const override;
    bool operator==(table_options const& other) const;

private:
    betting_type m_betting_type{};
    double m_min_stake = 0.0;
    double m_max_stake = 0.0;
    bool m_is_straddle = false;
    std::uint32_t m_cut = 0;
    double m_ante = 0.0;
    double m_min_buy_in = 0.0;
    double m_max_buy_in = 0.0;
    std::uint32_t m_sit_out_time = 0;
};

// A lobby category's filter of poker tables: one closed range per option (straddle, cut
// and ante have none), each end a property of its own.
class table_category_options : public vantorin::database::table_category_options {
public:
    table_category_options(vantorin::database::object* owner, unsigned int id);
    ~table_category_options() override;

    static std::string get_type_name();
    void register_properties();

    // The base test, then every poker option within its range, compared exactly. Null
    // or non-poker options are refused.
    bool is_valid_table_options(vantorin::database::table_options const* options) const override;

    std::uint32_t betting_type_from = 0;
    std::uint32_t betting_type_to = 0;
    double min_stake_from = 0.0;
    double min_stake_to = 0.0;
    double max_stake_from = 0.0;
    double max_stake_to = 0.0;
    double min_buy_in_from = 0.0;
    double min_buy_in_to = 0.0;
    double max_buy_in_from = 0.0;
    double max_buy_in_to = 0.0;
    std::uint32_t sit_out_time_from = 0;
    std::uint32_t sit_out_time_to = 0;
};

}  // namespace poker::holdem_ledger
