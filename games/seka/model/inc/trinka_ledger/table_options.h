#pragma once

#include <cstdint>
#include <string>

#include <database/options.h>

namespace seka::trinka_ledger {

// The settings of a seka table: betting type, stakes, ante, buy-ins and sit-out time. The
// server fills them through the properties. Options owned by a tournament report the
// current tour's stakes instead of their stored ones, which still decide equality.
//
// Owned by the cash game's or tournament's options they were handed to. Never throws.
class table_options : public vantorin::database::table_options {
public:
    // Only stored, compared and range-checked: the values carry no names here.
    using betting_type = std::uint32_t;

    table_options(vantorin::database::object* owner, unsigned id);
    table_options(table_options const& other);
    ~table_options() override;

    betting_type get_betting_type() const { return m_betting_type; }
    void set_betting_type(betting_type type) { m_betting_type = type; }
    // The effective stakes: the current tour's under a tournament, else the stored ones.
    double get_min_stake() const;
    double get_max_stake() const;
    void set_min_stake(double stake) { m_min_stake = stake; }
    void set_max_stake(double stake) { m_max_stake = stake; }
    double get_ante() const { return m_ante; }
    void set_ante(double ante) { m_ante = ante; }
    double get_min_buy_in() const { return m_min_buy_in; }
    void set_min_buy_in(double buy_in) { m_min_buy_in = buy_in; }
    double get_max_buy_in() const { return m_max_buy_in; }
    void set_max_buy_in(double buy_in) { m_max_buy_in = buy_in; }
    std::uint32_t get_sit_out_time() const { return m_sit_out_time; }
    void set_sit_out_time(std::uint32_t time) { m_sit_out_time = time; }

    // The base's fields, then every stored field but the ante, doubles exactly (a NaN
    // is never equal).
    bool operator==(table_options const& other) const;
    // operator== on seka options; anything else, null included, is not similar after a
    // call-trace entry.
    bool is_similar(vantorin::database::table_options const* other) const override;

    void register_properties();
    static std::string get_type_name();

private:
    betting_type m_betting_type = 0;
    double m_min_stake = 0.0;
    double m_max_stake = 0.0;
    double m_ante = 0.0;
    double m_min_buy_in = 0.0;
    double m_max_buy_in = 0.0;
    std::uint32_t m_sit_out_time = 0;
};

}  // namespace seka::trinka_ledger
