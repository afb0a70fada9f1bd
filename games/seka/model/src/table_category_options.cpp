/*
 * Checks whether the options of a Seka table fall within the limits of a table category. The
 * constructor passes six pairs of limits, a from and a to for each compared value, to the base
 * class by address and under a name. is_valid_table_options asks the base class first and then
 * compares the Seka values with those pairs, so one value out of range refuses the table.
 */
#include <trinka_ledger/table_category_options.h>

#include <database/settings.h>
#include <globals/stack_tracer.h>
#include <protocol/serializer.h>
#include <trinka_ledger/table_options.h>

namespace seka::trinka_ledger {

namespace {

// Plain comparisons, both ends included: a NaN passes, as every comparison with it fails.
template <typename T>
bool is_outside(T value, T from, T to) {
    return value < from || value > to;
}

}  // namespace

table_category_options::table_category_options(vantorin::database::object* owner, unsigned id)
    : vantorin::database::table_category_options(owner, id) {
    // Called while the object is under construction, so this class's version runs even if a
    // derived class has its own.
    register_properties();
}

table_category_options::~table_category_options() = default;

void table_category_options::register_properties() {
    set_template_file(vantorin::database::xml_path + "/" + "seka_table_category_options.xml");
    add_property("betting_type_from", &m_betting_type_from);
    add_property("betting_type_to", &m_betting_type_to);
    add_property("min_stake_from", &m_min_stake_from);
    add_property("min_stake_to", &m_min_stake_to);
    add_property("max_stake_from", &m_max_stake_from);
    add_property("max_stake_to", &m_max_stake_to);
    add_property("min_buy_in_from", &m_min_buy_in_from);
    add_property("min_buy_in_to", &m_min_buy_in_to);
    add_property("max_buy_in_from", &m_max_buy_in_from);
    add_property("max_buy_in_to", &m_max_buy_in_to);
    add_property("sit_out_time_from", &m_sit_out_time_from);
    add_property("sit_out_time_to", &m_sit_out_time_to);
}

std::string table_category_options::get_type_name() {
    return "seka::trinka_ledger::table_category_options";
}

// Options of another type than Seka's are logged and refused rather than compared.
bool table_category_options::is_valid_table_options(
    vantorin::database::table_options const* options) const {
    if (!vantorin::database::table_category_options::is_valid_table_options(options)) {
        return false;
    }
    auto const* const seka_options = dynamic_cast<table_options const*>(options);
    if (seka_options == nullptr) {
        stack_tracer_utility::record_entry(__LINE__, "table_category_options",
                                           "is_valid_table_options");
        return false;
    }
    // Limits of 1 and 5 accept 1 and 5 but refuse 6; a from above its to refuses every ordinary
    // number. A getter and its two limits must share one type, as is_outside deduces a single T
    // from all three.
    return !is_outside(seka_options->get_betting_type(), m_betting_type_from, m_betting_type_to) &&
           !is_outside(seka_options->get_min_stake(), m_min_stake_from, m_min_stake_to) &&
           !is_outside(seka_options->get_max_stake(), m_max_stake_from, m_max_stake_to) &&
           !is_outside(seka_options->get_min_buy_in(), m_min_buy_in_from, m_min_buy_in_to) &&
           !is_outside(seka_options->get_max_buy_in(), m_max_buy_in_from, m_max_buy_in_to) &&
           !is_outside(seka_options->get_sit_out_time(), m_sit_out_time_from, m_sit_out_time_to);
}

}  // namespace seka::trinka_ledger
