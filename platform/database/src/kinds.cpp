/*
 * Gives the kinds of the model their finder keys, sends finder look-ups and creations to the
 * store, and answers a table's questions about its seats and owners. An object builds its finder
 * from the same owner and id that the store files it under, so the key an object hands out leads
 * back to it. Ownership runs from root to product to container to table, and a table finds its
 * product and its options by walking up that chain. Seat access goes through seat_at(), whose null
 * for a bad number becomes a neutral read or a dropped write.
 */
#include <database/kinds.h>

#include <database/finder.h>
#include <database/multi_parent_finder.h>
#include <database/player_result.h>
#include <database/seat.h>
#include <database/store.h>

namespace vantorin::database {
namespace {

// Fills a finder that takes its parent through set_parent(). A table's finder takes set_owner()
// instead, so the table constructor fills its own.
template <typename Finder, typename Parent>
std::unique_ptr<Finder> identity(Parent* parent, unsigned id, std::string const& name) {
    auto made = std::make_unique<Finder>();
    made->set_parent(parent);
    made->set_id(id);
    made->set_name(name);
    return made;
}

// The cast has no check at run time: K must be the class the store files under that kind.
// FINDER_LOOK_UPS keeps the two in step by using one name for both.
template <typename K>
K* look_up(kind of, typename K::finder const& key) {
    return static_cast<K*>(store::look_up(of, key.get_parent(), key.get_id()));
}

// The store decides whether the object may be made; its null refusal comes through the cast as
// null.
template <typename K>
K* create(kind of, typename K::finder const& key) {
    return static_cast<K*>(store::create(of, key.get_parent(), key.get_id(), key.get_name()));
}

// A field of a seat record, or its type's neutral value without a record.
template <typename Field>
Field read(table::seat const* record, Field table_seat_values::*field) {
    return record != nullptr ? record->*field : Field{};
}

// Writes nothing without a record; the value takes the field's type.
template <typename Field, typename Value>
void write(table::seat* record, Field table_seat_values::*field, Value value) {
    if (record != nullptr) {
        record->*field = static_cast<Field>(value);
    }
}

}  // namespace

// The look-ups of a kind found by its parent and id: every such kind answers them
// alike, creating where the store's rules let it.
#define FINDER_LOOK_UPS(K)                        \
    K* K::get_by_finder(finder const& key) {      \
        return look_up<K>(kind::K, key);          \
    }                                             \
    K* K::create_by_finder(finder const& key) {   \
        return create<K>(kind::K, key);           \
    }                                             \
    K* K::creating_by_finder(finder const& key) { \
        return create<K>(kind::K, key);           \
    }

root::root() : m_finder(std::make_unique<finder>()) {}
root::~root() = default;
// The key is ignored, as the one root is filed under a null parent and id 0. The result is null
// until store::root() has made it.
root* root::get_by_finder(finder const&) {
    return static_cast<root*>(store::look_up(kind::root, nullptr, 0));
}
// The root is made by store::root() and not through a finder, so both creating forms return null.
root* root::create_by_finder(finder const&) {
    return nullptr;
}
root* root::creating_by_finder(finder const&) {
    return nullptr;
}

partner::partner(root* owner, unsigned id, std::string const& name)
    : object(owner, id, name), m_finder(identity<finder>(owner, id, name)) {}
partner::~partner() = default;
// store::create() makes players and tables and refuses other kinds, so for a partner the two
// creating forms return null, even when the partner is already stored.
FINDER_LOOK_UPS(partner)

product::product(root* owner, unsigned id, std::string const& name)
    : object(owner, id, name), m_finder(identity<finder>(owner, id, name)) {}
product::~product() = default;
FINDER_LOOK_UPS(product)

player::player(partner* owner, unsigned id, std::string const& name)
    : object(owner, id, name), m_finder(identity<finder>(owner, id, name)) {}
player::~player() = default;
// Here the creating forms can succeed: the key's parent must be a partner held by the store and
// the id must not be 0.
FINDER_LOOK_UPS(player)

table_container::table_container(product* owner, unsigned id, std::string const& name)
    : object(owner, id, name) {}
table_container::~table_container() = default;
// Uses find() and not look_up(), so these calls leave the store's look-up counter alone.
table* table_container::get_table(unsigned id) const {
    return static_cast<table*>(store::find(kind::table, this, id));
}
// A plain container has no options to offer; the cash game, tournament and cyclone distributor
// define their own answer.
table_options* table_container::get_current_table_options() const {
    return nullptr;
}

// The options take this container as their owner and share its id.
cash_game::cash_game(product* owner, unsigned id, std::string const& name)
    : table_container(owner, id, name),
      m_finder(identity<finder>(owner, id, name)),
      m_options(this, id) {}
cash_game::~cash_game() = default;
table_options* cash_game::get_current_table_options() const {
    return m_options.get_table_options();
}
FINDER_LOOK_UPS(cash_game)

tournament_result::tournament_result() = default;
tournament_result::~tournament_result() = default;

tournament::tournament(product* owner, unsigned id, std::string const& name)
    : table_container(owner, id, name),
      m_finder(identity<finder>(owner, id, name)),
      m_options(this, id),
      m_current_tour(this, id) {}
tournament::~tournament() = default;
table_options* tournament::get_current_table_options() const {
    // A tournament can hold several table options, so the current index picks the one that counts
    // now.
    return m_options.get_table_options(m_options.get_current_index());
}
FINDER_LOOK_UPS(tournament)

cyclone_distributor::cyclone_distributor(product* owner, unsigned id, std::string const& name)
    : table_container(owner, id, name),
      m_finder(identity<finder>(owner, id, name)),
      m_options(this, id) {}
cyclone_distributor::~cyclone_distributor() = default;
table_options* cyclone_distributor::get_current_table_options() const {
    return m_options.get_table_options();
}
FINDER_LOOK_UPS(cyclone_distributor)

table::table(table_container* owner, unsigned id, std::string const& name)
    : object(owner, id, name), m_finder(std::make_unique<finder>()) {
    // The container is kept as the finder's owner; the table look-ups below read get_container()
    // where the other kinds read get_parent().
    m_finder->set_owner(owner);
    m_finder->set_id(id);
    m_finder->set_name(name);
}
// The match goes first: it may still look at its board while it leaves its events.
table::~table() {
    m_match.reset();
    m_board.reset();
}
table* table::get_by_finder(finder const& key) {
    return static_cast<table*>(store::look_up(kind::table, key.get_container(), key.get_id()));
}
table* table::create_by_finder(finder const& key) {
    return static_cast<table*>(
        store::create(kind::table, key.get_container(), key.get_id(), key.get_name()));
}
table* table::creating_by_finder(finder const& key) {
    return create_by_finder(key);
}

// Climbs two levels, from table to container to product. If either is missing the answer is 0.
unsigned table::get_product_id() const {
    object const* const container = get_owner();
    object const* const product = container != nullptr ? container->get_owner() : nullptr;
    return product != nullptr ? product->get_id() : 0;
}

bool table::is_tournament_table() const {
    return get_tournament() != nullptr;
}

bool table::is_cyclone_table() const {
    return get_cyclone_distributor() != nullptr;
}

// The class of the owner tells what sort of table this is. A table of a cash game gets null both
// here and from get_cyclone_distributor(), as does a table without an owner.
tournament* table::get_tournament() const {
    return dynamic_cast<tournament*>(get_owner());
}

cyclone_distributor* table::get_cyclone_distributor() const {
    return dynamic_cast<cyclone_distributor*>(get_owner());
}

// Seats are numbered from 1 while the vector starts at 0: with six seats, seat 6 is index 5, and
// both 0 and 7 give null. The pointer holds until the seat vector is resized.
table::seat* table::seat_at(unsigned number) {
    return number >= 1 && number <= m_seats.size() ? &m_seats[number - 1] : nullptr;
}

table::seat const* table::seat_at(unsigned number) const {
    return number >= 1 && number <= m_seats.size() ? &m_seats[number - 1] : nullptr;
}

player const* table::get_player(unsigned seat) const {
    return read(seat_at(seat), &table_seat_values::player);
}

// Returns the seat number counted from 1, with 0 for a player who is not seated. The null check
// comes first because null would otherwise match a seat whose player is null.
unsigned table::get_position(player const* candidate) const {
    if (candidate == nullptr) {
        return 0;
    }
    for (std::size_t index = 0; index < m_seats.size(); ++index) {
        if (m_seats[index].player == candidate) {
            return static_cast<unsigned>(index + 1);
        }
    }
    return 0;
}

bool table::is_sit(player const* candidate) const {
    return get_position(candidate) != 0;
}

// Seat 0 shows the path of a bad number: seat_at(0) is null, so read() returns 0.0.
double table::get_balance(unsigned seat) const {
    return read(seat_at(seat), &table_seat_values::balance);
}

void table::set_balance(unsigned seat, double balance) {
    write(seat_at(seat), &table_seat_values::balance, balance);
}

void table::set_reserve_time(unsigned seat, unsigned time) {
    write(seat_at(seat), &table_seat_values::reserve_time, time);
}

void table::set_state(unsigned seat, seat_state state) {
    write(seat_at(seat), &table_seat_values::state, state);
}

// For a player who is not seated, get_position() gives 0, seat_at(0) gives null and nothing is
// written.
void table::set_player_state(player const* candidate, seat_state state) {
    set_state(get_position(candidate), state);
}

unsigned table::get_straddle(unsigned seat) const {
    return read(seat_at(seat), &table_seat_values::is_straddle);
}

void table::set_straddle(unsigned seat, unsigned straddle) {
    write(seat_at(seat), &table_seat_values::is_straddle, straddle);
}

bool table::get_apply_penalty(unsigned seat) const {
    return read(seat_at(seat), &table_seat_values::apply_penalty);
}

void table::set_deck_cut_position(unsigned seat, int position) {
    write(seat_at(seat), &table_seat_values::deck_cut_position, position);
}

// A table holds one match and one board, so an index other than 0 gives null.
match* table::get_match(unsigned index) const {
    return index == 0 ? m_match.get() : nullptr;
}

board* table::get_board(unsigned index) const {
    return index == 0 ? m_board.get() : nullptr;
}

// Takes ownership of the replacement and lets go of the old match; null just clears it. Without
// the comparison, setting the match already held would free it and leave the table pointing at it.
// set_board() follows the same rule.
void table::set_match(match* replacement) {
    if (replacement != m_match.get()) {
        m_match.reset(replacement);
    }
}

void table::set_board(board* replacement) {
    if (replacement != m_board.get()) {
        m_board.reset(replacement);
    }
}

table_options* table::get_table_options(unsigned index) const {
    // The table constructor accepts nothing but a table_container as owner, which is what makes
    // the unchecked cast valid.
    auto const* const container = static_cast<table_container const*>(get_owner());
    return index == 0 && container != nullptr ? container->get_current_table_options() : nullptr;
}

}  // namespace vantorin::database
