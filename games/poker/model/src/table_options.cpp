/*
 * Holds the options of a poker table and the ranges that a table category accepts for them. Both
 * classes register their values as named properties when constructed: the table options through
 * getters and setters, the category by the address of its fields. The category checks a table by
 * reading its getters, so for a table owned by a tournament the stakes of the current tour are
 * what count.
 */
#include <holdem_ledger/table_options.h>

#include <database/kinds.h>
#include <database/settings.h>
#include <globals/stack_tracer.h>
#include <protocol/property_method.h>
#include <protocol/serializer.h>

namespace poker::holdem_ledger {

namespace {

namespace db = vantorin::database;

// An option as a property over the options' getter and setter.
template <typename T, typename Getter, typename Setter>
void add_option(table_options* owner, char const* name, Getter getter, Setter setter) {
    // The property reaches the value through the owner's methods, so reading min_stake or
    // max_stake by name gives the same tournament stakes as calling the getter.
    owner->create_property(
        name, new protocol::property_method<table_options, T>(protocol::detail::tag_of<T>(), name,
                                                              owner, getter, setter, true));
}

// The lowest end, the value and the highest end in this order: the value lies within.
template <typename T>
bool is_within(T from, T value, T to) {
    // Both ends belong to the range: from 2 to 10 accepts 2 and 10 but not 11. Equal ends accept
    // that one value.
    return !(from > value) && !(value > to);
}

}  // namespace

table_options::table_options(db::object* owner, unsigned int id) : db::table_options(owner, id) {
    register_properties();
}

// A new option has to be added to this list as well, or a copy would start with its default value.
table_options::table_options(table_options const& other)
    : db::table_options(other),
      m_betting_type(other.m_betting_type),
      m_min_stake(other.m_min_stake),
      m_max_stake(other.m_max_stake),
      m_is_straddle(other.m_is_straddle),
      m_cut(other.m_cut),
      m_ante(other.m_ante),
      m_min_buy_in(other.m_min_buy_in),
      m_max_buy_in(other.m_max_buy_in),
      m_sit_out_time(other.m_sit_out_time) {
    // A property is bound to the object passed as its owner, so the copy has to register its own
    // to keep them from acting on the source object.
    register_properties();
}

table_options::~table_options() = default;

std::string table_options::get_type_name() {
    return "poker::holdem_ledger::poker_table_options";
}

void table_options::register_properties() {
    set_template_file(db::xml_path + "/" + "poker_table_options.xml");
    add_option<betting_type>(this, "betting_type", &table_options::get_betting_type,
                             &table_options::set_betting_type);
    add_option<double>(this, "min_stake", &table_options::get_min_stake,
                       &table_options::set_min_stake);
    add_option<double>(this, "max_stake", &table_options::get_max_stake,
                       &table_options::set_max_stake);
    add_option<bool>(this, "is_straddle", &table_options::is_straddle,
                     &table_options::set_straddle);
    // Despite its name this option is an unsigned number, not a bool, in the property as in the
    // getter and setter.
    add_option<std::uint32_t>(this, "is_cut", &table_options::is_cut, &table_options::set_cut);
    add_option<double>(this, "ante", &table_options::get_ante, &table_options::set_ante);
    add_option<double>(this, "min_buy_in", &table_options::get_min_buy_in,
                       &table_options::set_min_buy_in);
    add_option<double>(this, "max_buy_in", &table_options::get_max_buy_in,
                       &table_options::set_max_buy_in);
    add_option<std::uint32_t>(this, "sit_out_time", &table_options::get_sit_out_time,
                              &table_options::set_sit_out_time);
}

double table_options::get_min_stake() const {
    // For a table owned by a tournament the stake comes from the current tour options and so
    // changes with them; m_min_stake is used only for other owners.
    if (auto* const tournament = dynamic_cast<db::tournament*>(get_owner())) {
        return static_cast<double>(tournament->get_current_tour_options()->get_min_stake());
    }
    return m_min_stake;
}

double table_options::get_max_stake() const {
    // The same choice as for the minimum, so that both stakes come from one source.
    if (auto* const tournament = dynamic_cast<db::tournament*>(get_owner())) {
        return static_cast<double>(tournament->get_current_tour_options()->get_max_stake());
    }
    return m_max_stake;
}

bool table_options::is_similar(db::table_options const* other) const {
    // The cast also gives null for a null pointer, so null and options of another kind are both
    // recorded and count as not similar.
    auto const* const poker = dynamic_cast<table_options const*>(other);
    if (poker == nullptr) {
        stack_tracer_utility::record_entry(__LINE__, "table_options", "is_similar");
        return false;
    }
    return *this == *poker;
}

// Compares the stored stakes, not those a tournament supplies through the getters. The doubles
// must match exactly, with no tolerance.
bool table_options::operator==(table_options const& other) const {
    return db::table_options::operator==(other) && m_betting_type == other.m_betting_type &&
           m_min_stake == other.m_min_stake && m_max_stake == other.m_max_stake &&
           m_min_buy_in == other.m_min_buy_in && m_max_buy_in == other.m_max_buy_in &&
           m_sit_out_time == other.m_sit_out_time;
}

table_category_options::table_category_options(db::object* owner, unsigned int id)
    : db::table_category_options(owner, id) {
    register_properties();
}

table_category_options::~table_category_options() = default;

std::string table_category_options::get_type_name() {
    return "poker::holdem_ledger::table_category_options";
}

// The fields are registered directly, with no method in between. Each limit is a pair of ends; a
// new one needs both properties here and its own test in is_valid_table_options.
void table_category_options::register_properties() {
    set_template_file(db::xml_path + "/" + "poker_table_category_options.xml");
    add_property("betting_type_from", &betting_type_from);
    add_property("betting_type_to", &betting_type_to);
    add_property("min_stake_from", &min_stake_from);
    add_property("min_stake_to", &min_stake_to);
    add_property("max_stake_from", &max_stake_from);
    add_property("max_stake_to", &max_stake_to);
    add_property("min_buy_in_from", &min_buy_in_from);
    add_property("min_buy_in_to", &min_buy_in_to);
    add_property("max_buy_in_from", &max_buy_in_from);
    add_property("max_buy_in_to", &max_buy_in_to);
    add_property("sit_out_time_from", &sit_out_time_from);
    add_property("sit_out_time_to", &sit_out_time_to);
}

bool table_category_options::is_valid_table_options(db::table_options const* options) const {
    // The base class's limits come first, and a table that fails them is refused without a trace
    // entry.
    if (!db::table_category_options::is_valid_table_options(options)) {
        return false;
    }
    auto const* const poker = dynamic_cast<table_options const*>(options);
    if (poker == nullptr) {
        stack_tracer_utility::record_entry(__LINE__, "table_category_options",
                                           "is_valid_table_options");
        return false;
    }
    // is_within deduces one type from its three arguments, so the betting type is cast to match
    // its numeric ends. A single value out of range refuses the table.
    return is_within(betting_type_from, static_cast<std::uint32_t>(poker->get_betting_type()),
                     betting_type_to) &&
           is_within(min_stake_from, poker->get_min_stake(), min_stake_to) &&
           is_within(max_stake_from, poker->get_max_stake(), max_stake_to) &&
           is_within(min_buy_in_from, poker->get_min_buy_in(), min_buy_in_to) &&
           is_within(max_buy_in_from, poker->get_max_buy_in(), max_buy_in_to) &&
           is_within(sit_out_time_from, poker->get_sit_out_time(), sit_out_time_to);
}

}  // namespace poker::holdem_ledger
