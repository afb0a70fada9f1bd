/*
 * Checks whether a table's options lie inside the ranges a category allows, one closed range per
 * option. Construction binds each bound, by the address of its field, to a named property;
 * is_valid_table_options later compares a candidate's getters with those same fields. The check is
 * const and stops at the first mismatch, so the order of the comparisons affects only how early it
 * ends.
 */
#include <tavla_ledger/table_category_options.h>

#include <database/settings.h>
#include <game_kit/trace.h>
#include <protocol/serializer.h>
#include <tavla_ledger/table_options.h>

namespace backgammon::tavla_ledger {

namespace {

// Closed ranges; a comparison with NaN is false, so a NaN bound rejects nothing.
template <typename T>
bool is_within(T value, T from, T to) {
    // Both ends are included, and reversed bounds accept no ordered value: with 5 to 3, a value of
    // 4 is below from and above to.
    return !(value < from) && !(value > to);
}

// Flags are checked as ranges over 0 and 1: bounds 0 to 1 accept either setting, 1 to 1 demand the
// flag and 0 to 0 forbid it.
unsigned as_number(bool flag) {
    return flag ? 1 : 0;
}

}  // namespace

table_category_options::table_category_options(vantorin::database::object* owner, unsigned id)
    : vantorin::database::table_category_options(owner, id) {
    register_properties();
}

table_category_options::~table_category_options() = default;

std::string table_category_options::get_type_name() {
    return "backgammon::tavla_ledger::table_category_options";
}

// The order the server's template lists them in, not the fields'.
void table_category_options::register_properties() {
    set_template_file(vantorin::database::xml_path + "/" + "backgammon_table_category_options.xml");
    // Name and field are paired by hand: swapping a from with its to would still compile and would
    // turn the range round.
    add_property("is_money_game_from", &is_money_game_from);
    add_property("is_money_game_to", &is_money_game_to);
    add_property("with_double_from", &with_double_from);
    add_property("with_double_to", &with_double_to);
    add_property("with_pips_to", &with_pips_to);
    add_property("with_pips_from", &with_pips_from);
    add_property("mars_cocs_type_to", &mars_cocs_type_to);
    add_property("mars_cocs_type_from", &mars_cocs_type_from);
    add_property("match_to_to", &match_to_to);
    add_property("match_to_from", &match_to_from);
    add_property("bet_to", &bet_to);
    add_property("bet_from", &bet_from);
    add_property("max_bet_to", &max_bet_to);
    add_property("max_bet_from", &max_bet_from);
    add_property("with_beaver_from", &with_beaver_from);
    add_property("with_beaver_to", &with_beaver_to);
    add_property("with_jacoby_from", &with_jacoby_from);
    add_property("with_jacoby_to", &with_jacoby_to);
    add_property("max_cube_from", &max_cube_from);
    add_property("max_cube_to", &max_cube_to);
}

bool table_category_options::is_valid_table_options(
    vantorin::database::table_options const* options) const {
    if (!vantorin::database::table_category_options::is_valid_table_options(options)) {
        return false;
    }
    // A null pointer or the options of another game give null here and are refused.
    auto const* const backgammon_options = dynamic_cast<table_options const*>(options);
    if (backgammon_options == nullptr) {
        games::kit::trace_entry(__LINE__, "table_category_options", "is_valid_table_options");
        return false;
    }
    table_options const& candidate = *backgammon_options;
    // The arguments of is_within share one deduced type, hence the casts: flags and the
    // enumeration become unsigned, and the int cube becomes double like its bounds.
    return is_within(as_number(candidate.is_money_game()), is_money_game_from, is_money_game_to) &&
           is_within(as_number(candidate.is_with_double()), with_double_from, with_double_to) &&
           is_within(as_number(candidate.is_with_pips()), with_pips_from, with_pips_to) &&
           is_within(static_cast<unsigned>(candidate.get_mars_cocs_type()), mars_cocs_type_from,
                     mars_cocs_type_to) &&
           is_within(candidate.get_match_to(), match_to_from, match_to_to) &&
           is_within(candidate.get_bet(), bet_from, bet_to) &&
           is_within(candidate.get_max_bet(), max_bet_from, max_bet_to) &&
           is_within(as_number(candidate.is_with_beaver()), with_beaver_from, with_beaver_to) &&
           is_within(as_number(candidate.is_with_jacoby()), with_jacoby_from, with_jacoby_to) &&
           is_within(static_cast<double>(candidate.get_max_cube()), max_cube_from, max_cube_to);
}

}  // namespace backgammon::tavla_ledger
