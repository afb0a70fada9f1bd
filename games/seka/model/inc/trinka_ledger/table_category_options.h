#pragma once

#include <cstdint>
#include <string>

#include <database/options.h>

namespace seka::trinka_ledger {

// A lobby category's filter: an inclusive range per option but the ante, reached only
// through the properties "<option>_from" and "<option>_to".
class table_category_options : public vantorin::database::table_category_options {
public:
    table_category_options(vantorin::database::object* owner, unsigned id);
    ~table_category_options() override;

    // The base's check, then every range in turn with plain comparisons, both ends
    // included. Options that are not seka options are refused after a call-trace entry.
    bool is_valid_table_options(vantorin::database::table_options const* options) const override;

    void register_properties();
    static std::string get_type_name();

private:
    std::uint32_t m_betting_type_from = 0;
    std::uint32_t m_betting_type_to = 0;
    double m_min_stake_from = 0.0;
    double m_min_stake_to = 0.0;
    double m_max_stake_from = 0.0;
    double m_max_stake_to = 0.0;
    double m_min_buy_in_from = 0.0;
    double m_min_buy_in_to = 0.0;
    double m_max_buy_in_from = 0.0;
    double m_max_buy_in_to = 0.0;
    std::uint32_t m_sit_out_time_from = 0;
    std::uint32_t m_sit_out_time_to = 0;
};

}  // namespace seka::trinka_ledger
