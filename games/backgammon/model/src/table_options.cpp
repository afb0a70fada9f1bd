/*
 * Holds the settings of one backgammon table, exposes them by name as properties and compares them
 * with another table's. Each constructor ends in register_properties, which ties every name to a
 * getter and setter of that very object, so access through a property takes the same path as a
 * direct call. Equality covers the base's settings and the fields copied here, and is_similar
 * applies it to a base pointer. A new setting has to be added to the copy constructor, the
 * assignment, the properties and the comparison alike.
 */
#include <tavla_ledger/table_options.h>

#include <database/settings.h>
#include <game_kit/trace.h>
#include <protocol/property_method.h>

namespace backgammon::tavla_ledger {

namespace {

// The game type of khachapuri, which plays for the maximum bet.
constexpr unsigned khachapuri_game_type = 9;

// The caller names T because no parameter mentions it; the getter and setter types are deduced.
// The owner is the object the two methods are called on, so a property serves one table_options
// only.
template <typename T, typename Getter, typename Setter>
protocol::property* method_property(table_options* owner, protocol::property::type tag,
                                    char const* name, Getter getter, Setter setter) {
    return new protocol::property_method<table_options, T>(tag, name, owner, getter, setter, true);
}

}  // namespace

table_options::table_options() {
    register_properties();
}

table_options::table_options(vantorin::database::object* owner, unsigned id)
    : vantorin::database::table_options(owner, id) {
    register_properties();
}

table_options::table_options(table_options const& other)
    : vantorin::database::table_options(other),
      m_is_money_game(other.m_is_money_game),
      m_with_double(other.m_with_double),
      m_with_pips(other.m_with_pips),
      m_mars_cocs_type(other.m_mars_cocs_type),
      m_match_to(other.m_match_to),
      m_with_jacoby(other.m_with_jacoby),
      m_with_beaver(other.m_with_beaver),
      m_bet(other.m_bet),
      m_max_bet(other.m_max_bet),
      m_max_cube(other.m_max_cube) {
    // The copy needs properties bound to its own address; with those of other, a write through the
    // copy's property would land in other.
    register_properties();
}

// Only values are assigned: this object's properties were bound at construction and still refer to
// it.
table_options& table_options::operator=(table_options const& other) {
    vantorin::database::table_options::operator=(other);
    m_is_money_game = other.m_is_money_game;
    m_with_double = other.m_with_double;
    m_with_pips = other.m_with_pips;
    m_mars_cocs_type = other.m_mars_cocs_type;
    m_match_to = other.m_match_to;
    m_with_jacoby = other.m_with_jacoby;
    m_with_beaver = other.m_with_beaver;
    m_bet = other.m_bet;
    m_max_bet = other.m_max_bet;
    m_max_cube = other.m_max_cube;
    return *this;
}

table_options::~table_options() = default;

void table_options::register_properties() {
    using protocol::property;
    set_template_file(vantorin::database::xml_path + "/" + "backgammon_table_options.xml");
    create_property(
        "is_money_game",
        method_property<bool>(this, property::boolean_type, "is_money_game",
                              &table_options::is_money_game, &table_options::set_money_game));
    create_property(
        "with_double",
        method_property<bool>(this, property::boolean_type, "with_double",
                              &table_options::is_with_double, &table_options::set_with_double));
    // The enumeration goes under the unsigned integer tag, while the getter and setter keep its
    // own type.
    create_property("mars_cocs_type",
                    method_property<mars_cocs_type>(this, property::uinteger_type, "mars_cocs_type",
                                                    &table_options::get_mars_cocs_type,
                                                    &table_options::set_mars_cocs_type));
    create_property("with_pips", method_property<bool>(this, property::boolean_type, "with_pips",
                                                       &table_options::is_with_pips,
                                                       &table_options::set_with_pips));
    create_property("match_to", method_property<unsigned>(this, property::uinteger_type, "match_to",
                                                          &table_options::get_match_to,
                                                          &table_options::set_match_to));
    create_property(
        "with_jacoby",
        method_property<bool>(this, property::boolean_type, "with_jacoby",
                              &table_options::is_with_jacoby, &table_options::set_with_jacoby));
    create_property(
        "with_beaver",
        method_property<bool>(this, property::boolean_type, "with_beaver",
                              &table_options::is_with_beaver, &table_options::set_with_beaver));
    create_property(
        "bet", method_property<double>(this, property::real_type, "bet", &table_options::get_bet,
                                       &table_options::set_bet));
    create_property("max_bet", method_property<double>(this, property::real_type, "max_bet",
                                                       &table_options::get_max_bet,
                                                       &table_options::set_max_bet));
    // Signed, unlike match_to, hence integer_type; table_category_options converts the value to
    // double for its range check.
    create_property("max_cube", method_property<int>(this, property::integer_type, "max_cube",
                                                     &table_options::get_max_cube,
                                                     &table_options::set_max_cube));
}

bool table_options::operator==(table_options const& other) const {
    // The bets are compared exactly, with no tolerance: 0.1 + 0.2 differs from 0.3, and a NaN bet
    // makes an object unequal even to itself.
    return vantorin::database::table_options::operator==(other) &&
           m_is_money_game == other.m_is_money_game && m_with_double == other.m_with_double &&
           m_with_pips == other.m_with_pips && m_mars_cocs_type == other.m_mars_cocs_type &&
           m_match_to == other.m_match_to && m_bet == other.m_bet && m_max_bet == other.m_max_bet &&
           m_max_cube == other.m_max_cube && m_with_beaver == other.m_with_beaver &&
           m_with_jacoby == other.m_with_jacoby;
}

bool table_options::is_similar(vantorin::database::table_options const* other) const {
    // A null pointer or the options of another game give null and count as not similar.
    auto const* const backgammon_options = dynamic_cast<table_options const*>(other);
    if (backgammon_options == nullptr) {
        games::kit::trace_entry(__LINE__, "table_options", "is_similar");
        return false;
    }
    // Similar means equal in every compared setting: a bet of 5 against one of 6 is enough for
    // false.
    return *this == *backgammon_options;
}

std::string table_options::get_type_name() {
    return "backgammon::tavla_ledger::backgammon_table_options";
}

// Picks the stake that counts. With a bet of 5 and a maximum of 20, a money game gives 20, game
// type 9 gives 20 as well, and anything else gives 5.
double table_options::get_actual_bet() const {
    if (m_is_money_game) {
        return m_max_bet;
    }
    vantorin::database::game_type const* const type = get_game_type();
    // A missing game type is no error here; the plain bet then applies.
    if (type != nullptr && type->get_id() == khachapuri_game_type) {
        return m_max_bet;
    }
    return m_bet;
}

}  // namespace backgammon::tavla_ledger
