/*
 * Holds the option records of games, tables and their containers, and exposes their fields to the
 * serializer as properties bound to the object's own members. That binding shapes the copying: a
 * copy constructor registers properties afresh, while an assignment copies values into members
 * that are already bound. Counts have two ways in: direct calls record an out-of-range value and
 * keep the old one, while values read through a property throw. Template paths are put together
 * from xml_path during construction, so that folder has to be set first.
 */
#include <database/options.h>

#include <fmt/format.h>

#include <database/settings.h>
#include <globals/exception.h>
#include <globals/stack_tracer.h>
#include <protocol/property_method.h>
#include <protocol/serializer.h>

namespace vantorin::database {
namespace {

constexpr char const* options_file = "database/src/options";

}  // namespace

game_type::game_type() {
    register_properties();
}

game_type::game_type(unsigned id, unsigned type, unsigned play_item_count, bool is_short_deck)
    : object(nullptr, id, ""), m_type(type), m_is_short_deck(is_short_deck) {
    // A count equal to the maximum is accepted. A larger one is recorded and the member keeps its
    // default, so the object is still usable; write_play_item_count() throws in the same case.
    if (play_item_count > max_play_item_count) {
        stack_tracer_utility::record_entry(__LINE__, options_file, "game_type");
    } else {
        m_play_item_count = play_item_count;
    }
    register_properties();
}

// The fields are copied by hand and the properties registered again, because a property points
// into the object it was registered on. A new field has to be added here, in the assignment and,
// if it is serialized, in register_properties().
game_type::game_type(game_type const& other)
    : object(other),
      m_type(other.m_type),
      m_play_item_count(other.m_play_item_count),
      m_is_short_deck(other.m_is_short_deck) {
    register_properties();
}

// Nothing is registered here: the properties of the target already point at its own members, which
// stay where they are.
game_type& game_type::operator=(game_type const& other) {
    object::operator=(other);
    m_type = other.m_type;
    m_play_item_count = other.m_play_item_count;
    m_is_short_deck = other.m_is_short_deck;
    return *this;
}

game_type::~game_type() = default;

// The type and the short deck flag are bound straight to their members. The id goes through
// accessors, and the count through write_play_item_count(), so that its range check runs on a
// read.
void game_type::register_properties() {
    using protocol::property;
    set_template_file(xml_path + "/game_type.xml");
    create_property("id", new protocol::property_method<game_type, unsigned>(
                              property::uinteger_type, "id", this, &game_type::read_id,
                              &game_type::write_id, true));
    add_property("type", &m_type);
    create_property("play_item_count",
                    new protocol::property_method<game_type, unsigned>(
                        property::uinteger_type, "play_item_count", this,
                        &game_type::play_item_count, &game_type::write_play_item_count, true));
    add_property("is_short_deck", &m_is_short_deck);
}

// Throws, so that a read carrying such a count is refused whole.
void game_type::write_play_item_count(unsigned count) {
    if (count > max_play_item_count) {
        throw globals::exception(fmt::format("Play item count out of range - {}", count));
    }
    m_play_item_count = count;
}

table_options::table_options() {
    register_properties();
}

table_options::table_options(object* owner, unsigned id) : object(owner, id, "") {
    register_properties();
}

// Copying m_game_type runs that class's own copy constructor, so the nested object gets its own
// properties too.
table_options::table_options(table_options const& other)
    : object(other), m_number_of_seats(other.m_number_of_seats), m_game_type(other.m_game_type) {
    register_properties();
}

table_options& table_options::operator=(table_options const& other) {
    object::operator=(other);
    m_number_of_seats = other.m_number_of_seats;
    m_game_type = other.m_game_type;
    return *this;
}

table_options::~table_options() = default;

// Compares the seat count and the id of the game type, leaving out the options' own owner and id.
// Two options with 6 seats and game type 3 are equal even if their game types differ in play item
// count.
bool table_options::operator==(table_options const& other) const {
    return m_number_of_seats == other.m_number_of_seats &&
           m_game_type.get_id() == other.m_game_type.get_id();
}

// A null pointer is similar to nothing, so callers can pass an optional result straight in.
bool table_options::is_similar(table_options const* other) const {
    return other != nullptr && *this == *other;
}

// An excessive number is recorded and the previous one stays in force; the caller gets no signal,
// so it has to read the number back if it matters.
void table_options::set_number_of_seats(unsigned number) {
    if (number > max_number_of_seats) {
        stack_tracer_utility::record_entry(__LINE__, options_file, "set_number_of_seats");
        return;
    }
    m_number_of_seats = number;
}

// Id 0 stands for no game type chosen, which fits store::add_game_type() refusing that id.
game_type const* table_options::get_game_type() const {
    return m_game_type.get_id() != 0 ? &m_game_type : nullptr;
}

void table_options::register_properties() {
    using protocol::property;
    set_template_file(xml_path + "/table_options.xml");
    // Bound through methods and not to the member, so that a read passes the range check in
    // write_number_of_seats().
    create_property("number_of_seats", new protocol::property_method<table_options, unsigned>(
                                           property::uinteger_type, "number_of_seats", this,
                                           &table_options::get_number_of_seats,
                                           &table_options::write_number_of_seats, true));
    add_property("game_type", &m_game_type);
}

// Throws, so that a read carrying such a count is refused whole.
void table_options::write_number_of_seats(unsigned number) {
    if (number > max_number_of_seats) {
        throw globals::exception(fmt::format("Number of seats out of range - {}", number));
    }
    m_number_of_seats = number;
}

table_category_options::table_category_options(object* owner, unsigned id) : object(owner, id, "") {
    set_template_file(xml_path + "/table_category_options.xml");
}

table_category_options::~table_category_options() = default;

bool table_category_options::is_valid_table(table const* candidate) const {
    return candidate != nullptr;
}

bool table_category_options::is_valid_tournament(tournament const* candidate) const {
    return candidate != nullptr;
}

bool table_category_options::is_valid_cyclone(cyclone_distributor const* candidate) const {
    return candidate != nullptr;
}

bool table_category_options::is_valid_cash_game(cash_game const* candidate) const {
    return candidate != nullptr;
}

bool table_category_options::is_valid_table_options(table_options const* options) const {
    return options != nullptr;
}

// The derived class passes a bare file name, which is joined to xml_path at this moment; a later
// change of the folder does not reach this object.
container_options::container_options(object* owner, unsigned id, std::string const& template_name)
    : object(owner, id, "") {
    set_template_file(xml_path + "/" + template_name);
}

// The table options are owned by one container's options and are not copied: a copy takes the
// object base alone.
container_options::container_options(container_options const& other) : object(other) {}

// The target keeps the table options it already owns.
container_options& container_options::operator=(container_options const& other) {
    object::operator=(other);
    return *this;
}

container_options::~container_options() = default;

// Takes ownership and frees the options held before; null clears them. The comparison keeps a
// repeated call with the same pointer from freeing what is still held.
void container_options::set_table_options(table_options* options) {
    if (options != m_table_options.get()) {
        m_table_options.reset(options);
    }
}

// Starts without an owner and with id 0, by way of the full constructor, so the template is set
// here as well.
cash_game_options::cash_game_options() : cash_game_options(nullptr, 0) {}

cash_game_options::cash_game_options(object* owner, unsigned id)
    : container_options(owner, id, "cash_game_options.xml") {}

cash_game_options::~cash_game_options() = default;

cyclone_options::cyclone_options(object* owner, unsigned id)
    : container_options(owner, id, "cyclone_options.xml") {}

cyclone_options::~cyclone_options() = default;

// Both stakes are bound by address, so a read writes straight into the members.
tour_options::tour_options(object* owner, unsigned id) : object(owner, id, "") {
    set_template_file(xml_path + "/tour_options.xml");
    add_property("min_stake", &m_min_stake);
    add_property("max_stake", &m_max_stake);
}

tour_options::~tour_options() = default;

tournament_options::tournament_options(object* owner, unsigned id) : object(owner, id, "") {
    set_template_file(xml_path + "/tournament_options.xml");
}

tournament_options::~tournament_options() = default;

table_category::table_category(object* owner, unsigned id, std::string const& name)
    : object(owner, id, name) {}

table_category::~table_category() = default;

}  // namespace vantorin::database
