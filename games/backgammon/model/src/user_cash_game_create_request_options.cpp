/*
 * Carries a request's cash game options and backgammon table options as two named serializer
 * properties; each constructor starts from the template file and then binds the new object's own
 * fields.
 */
#include <tavla_ledger/user_cash_game_create_request_options.h>

#include <database/settings.h>

namespace backgammon::tavla_ledger {

namespace {

// Built at each call, so it follows the value xml_path has when an object is constructed.
std::string template_file() {
    return vantorin::database::xml_path + "/user_cash_game_create_request_options.xml";
}

}  // namespace

user_cash_game_create_request_options::user_cash_game_create_request_options()
    : protocol::serializer(template_file()) {
    register_properties();
}

// The serializer base starts afresh from the template instead of being copied, and registration
// binds the copy's fields, not those of other.
user_cash_game_create_request_options::user_cash_game_create_request_options(
    user_cash_game_create_request_options const& other)
    : protocol::serializer(template_file()),
      cash_game_options(other.cash_game_options),
      backgammon_table_options(other.backgammon_table_options) {
    register_properties();
}

user_cash_game_create_request_options& user_cash_game_create_request_options::operator=(
    user_cash_game_create_request_options const& other) {
    protocol::serializer::operator=(other);
    cash_game_options = other.cash_game_options;
    backgammon_table_options = other.backgammon_table_options;
    return *this;
}

user_cash_game_create_request_options::~user_cash_game_create_request_options() = default;

bool user_cash_game_create_request_options::operator<(
    user_cash_game_create_request_options const&) const {
    // No request sorts before another, so all count as equivalent: a std::set ordered by this
    // would keep just the first.
    return false;
}

void user_cash_game_create_request_options::register_properties() {
    add_property("cash_game_options", &cash_game_options);
    add_property("backgammon_table_options", &backgammon_table_options);
}

}  // namespace backgammon::tavla_ledger
