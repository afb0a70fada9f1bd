/*
 * Describes the options of one table and the ranges that a table category accepts. Both classes
 * register their properties by name from their constructors, along with an XML template file. A
 * category then judges a table's options: the base class check comes first, then the concrete
 * type, then each value against its range.
 */
#include <pineapple_ledger/table_options.h>

#include <database/settings.h>
#include <globals/stack_tracer.h>
#include <protocol/property_method.h>
#include <protocol/serializer.h>

namespace ofc_poker::pineapple_ledger {

table_options::table_options(vantorin::database::object* owner, unsigned id)
    : vantorin::database::table_options(owner, id) {
    // A call made in a constructor runs this class's own version, even if a further derived class
    // defines another.
    register_properties();
}

table_options::~table_options() = default;

void table_options::register_properties() {
    set_template_file(vantorin::database::xml_path + "/" + "ofc_poker_table_options.xml");
    // The property type and the template's value type go in pairs, here uinteger_type with
    // unsigned, so change both together. Reads and writes go through the getter and setter.
    create_property("number_of_games", new protocol::property_method<table_options, unsigned>(
                                           protocol::property::uinteger_type, "number_of_games",
                                           this, &table_options::get_number_of_games,
                                           &table_options::set_number_of_games, true));
    create_property("stake", new protocol::property_method<table_options, double>(
                                 protocol::property::real_type, "stake", this,
                                 &table_options::get_stake, &table_options::set_stake, true));
    create_property("shallow_stack", new protocol::property_method<table_options, int>(
                                         protocol::property::integer_type, "shallow_stack", this,
                                         &table_options::get_shallow_stack,
                                         &table_options::set_shallow_stack, true));
}

table_category_options::table_category_options(vantorin::database::object* owner, unsigned id)
    : vantorin::database::table_category_options(owner, id) {
    register_properties();
}

table_category_options::~table_category_options() = default;

std::string table_category_options::get_type_name() {
    // The name is a literal, so renaming the class or namespace does not change it.
    return "ofc_poker::pineapple_ledger::table_category_options";
}

void table_category_options::register_properties() {
    set_template_file(vantorin::database::xml_path + "/" + "ofc_poker_table_category_options.xml");
    // These properties are bound to the addresses of this object's fields, not to getters and
    // setters.
    add_property("number_of_games_from", &m_number_of_games_from);
    add_property("number_of_games_to", &m_number_of_games_to);
    add_property("stake_from", &m_stake_from);
    add_property("stake_to", &m_stake_to);
    add_property("shallow_stack_from", &m_shallow_stack_from);
    add_property("shallow_stack_to", &m_shallow_stack_to);
}

bool table_category_options::is_valid_table_options(
    vantorin::database::table_options const* options) const {
    if (!vantorin::database::table_category_options::is_valid_table_options(options)) {
        return false;
    }
    // Options of another type, or null, give a null pointer here and are refused with an entry,
    // before any value is read.
    auto const* const own = dynamic_cast<table_options const*>(options);
    if (own == nullptr) {
        stack_tracer_utility::record_entry(__LINE__, "table_category_options",
                                           "is_valid_table_options");
        return false;
    }
    // Both ends belong to the range: with 1 to 5, stakes of 1 and 5 pass and 5.5 does not. A range
    // whose start exceeds its end accepts nothing.
    if (own->get_stake() < m_stake_from || own->get_stake() > m_stake_to) {
        return false;
    }
    double const shallow_stack = own->get_shallow_stack();
    if (shallow_stack < m_shallow_stack_from || shallow_stack > m_shallow_stack_to) {
        return false;
    }
    return own->get_number_of_games() >= m_number_of_games_from &&
           own->get_number_of_games() <= m_number_of_games_to;
}

}  // namespace ofc_poker::pineapple_ledger
