/*
 * Gives a table its stakes, ante, buy-ins, betting type and sit-out time as named properties, and
 * compares two sets of such options. Both constructors end in register_properties, which ties the
 * property names to getters and setters of the object being built. The two stake getters ask the
 * owner first: a tournament supplies the stakes of its current tour, and otherwise the stored
 * members are returned. Comparison reads the stored stakes directly, so it doesn't see a tour's
 * stakes.
 */
#include <trinka_ledger/table_options.h>

#include <database/kinds.h>
#include <database/settings.h>
#include <globals/stack_tracer.h>
#include <protocol/property_method.h>

namespace seka::trinka_ledger {

namespace {

// T is deduced from the getter and the setter together, so both must use exactly the same type: a
// getter returning unsigned beside a setter taking double doesn't compile.
template <typename T>
protocol::property* method_property(protocol::property::type tag, char const* name,
                                    table_options* owner, T (table_options::*getter)() const,
                                    void (table_options::*setter)(T)) {
    return new protocol::property_method<table_options, T>(tag, name, owner, getter, setter, true);
}

// The current tour's stakes of a tournament owner; null for any other owner.
vantorin::database::tournament* owning_tournament(vantorin::database::object* owner) {
    // dynamic_cast also yields null for a null owner, so options without an owner fall back to
    // their stored stakes.
    return dynamic_cast<vantorin::database::tournament*>(owner);
}

}  // namespace

table_options::table_options(vantorin::database::object* owner, unsigned id)
    : vantorin::database::table_options(owner, id) {
    register_properties();
}

table_options::table_options(table_options const& other)
    : vantorin::database::table_options(other),
      m_betting_type(other.m_betting_type),
      m_min_stake(other.m_min_stake),
      m_max_stake(other.m_max_stake),
      m_ante(other.m_ante),
      m_min_buy_in(other.m_min_buy_in),
      m_max_buy_in(other.m_max_buy_in),
      m_sit_out_time(other.m_sit_out_time) {
    // Properties are created with the address of one object. The copy therefore makes its own set,
    // as properties made for other would work on other's members.
    register_properties();
}

table_options::~table_options() = default;

void table_options::register_properties() {
    using protocol::property;
    set_template_file(vantorin::database::xml_path + "/" + "seka_table_options.xml");
    create_property("betting_type", method_property(property::uinteger_type, "betting_type", this,
                                                    &table_options::get_betting_type,
                                                    &table_options::set_betting_type));
    create_property("min_stake",
                    method_property(property::real_type, "min_stake", this,
                                    &table_options::get_min_stake, &table_options::set_min_stake));
    create_property("max_stake",
                    method_property(property::real_type, "max_stake", this,
                                    &table_options::get_max_stake, &table_options::set_max_stake));
    create_property("ante", method_property(property::real_type, "ante", this,
                                            &table_options::get_ante, &table_options::set_ante));
    create_property("min_buy_in", method_property(property::real_type, "min_buy_in", this,
                                                  &table_options::get_min_buy_in,
                                                  &table_options::set_min_buy_in));
    create_property("max_buy_in", method_property(property::real_type, "max_buy_in", this,
                                                  &table_options::get_max_buy_in,
                                                  &table_options::set_max_buy_in));
    create_property("sit_out_time", method_property(property::uinteger_type, "sit_out_time", this,
                                                    &table_options::get_sit_out_time,
                                                    &table_options::set_sit_out_time));
}

// The last part is seka_table_options and not the class name table_options, so a comparison by
// type name has to use this exact string.
std::string table_options::get_type_name() {
    return "seka::trinka_ledger::seka_table_options";
}

double table_options::get_min_stake() const {
    // The tour's stake is fetched at each call and never written to m_min_stake. With 5 stored and
    // a tour stake of 20, the result is 20.
    if (vantorin::database::tournament* const tournament = owning_tournament(get_owner())) {
        // Unsigned conversion: stakes of 2^63 and above stay positive.
        return static_cast<double>(tournament->get_current_tour_options()->get_min_stake());
    }
    return m_min_stake;
}

double table_options::get_max_stake() const {
    if (vantorin::database::tournament* const tournament = owning_tournament(get_owner())) {
        return static_cast<double>(tournament->get_current_tour_options()->get_max_stake());
    }
    return m_max_stake;
}

bool table_options::operator==(table_options const& other) const {
    return vantorin::database::table_options::operator==(other) &&
           m_betting_type == other.m_betting_type && m_min_stake == other.m_min_stake &&
           m_max_stake == other.m_max_stake && m_min_buy_in == other.m_min_buy_in &&
           m_max_buy_in == other.m_max_buy_in && m_sit_out_time == other.m_sit_out_time;
}

bool table_options::is_similar(vantorin::database::table_options const* other) const {
    // A null other and options of another class both come out as null here, so both are recorded
    // and answered with false before the pointer is dereferenced.
    auto const* const seka_options = dynamic_cast<table_options const*>(other);
    if (seka_options == nullptr) {
        stack_tracer_utility::record_entry(__LINE__, "table_options", "is_similar");
        return false;
    }
    return *this == *seka_options;
}

}  // namespace seka::trinka_ledger
