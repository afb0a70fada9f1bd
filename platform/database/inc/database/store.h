#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <database/kinds.h>

namespace vantorin::database {

// Stored and counted per kind: the numbers are fixed.
enum class kind : std::uint32_t {
    root = 0,
    partner = 1,
    product = 2,
    player = 3,
    cash_game = 4,
    tournament = 5,
    cyclone_distributor = 6,
    table = 7,
    table_category = 8,
    // The plain object under a product that owns its categories.
    category_owner = 9,
    game_type = 10,
};

// The in-memory object store: it owns every model object, keyed by kind and by
// (parent, id), and answers the kinds' finder look-ups. One thread only.
//
// A look-up by finder only compares the finder's parent pointer and id, it never
// follows them. Creation from a finder makes only players under a partner of the
// store and tables under a cash game, tournament or cyclone distributor of the
// store, never id 0, at most max_created_per_kind per kind; the rest is made by the
// session through the add operations, which return the present object for a key
// that is already taken.
class store {
public:
    static constexpr std::size_t max_created_per_kind = 10000;

    static database::root* root();  // made on first use
    static partner* add_partner(unsigned id, std::string const& name);
    static product* add_product(unsigned id, std::string const& name);
    static player* add_player(partner* owner, unsigned id, std::string const& name);
    static cash_game* add_cash_game(product* owner, unsigned id, std::string const& name);
    static tournament* add_tournament(product* owner, unsigned id, std::string const& name);
    static cyclone_distributor* add_cyclone_distributor(product* owner, unsigned id,
                                                        std::string const& name);
    // With that many default seats; more than table_options::max_number_of_seats are
    // refused with an entry (null).
    static table* add_table(table_container* owner, unsigned id, std::string const& name,
                            unsigned number_of_seats = 0);
    static void remove_table(table* removed);
    // A category under its own plain owner object under the product.
    static table_category* add_table_category(product* owner, unsigned id, std::string const& name);
    // A game type of that id; id 0, or a play item count above
    // game_type::max_play_item_count, is refused with an entry (null).
    static game_type const* add_game_type(unsigned id, unsigned type, unsigned play_item_count,
                                          bool is_short_deck);
    // Frees every object, tables first, the root last.
    static void reset();

    // The object of that kind under that parent, or null; counts as no look-up.
    static object* find(kind of, object const* parent, unsigned id);
    // The objects of that kind and id under any parent, in no set order; no look-up.
    static std::vector<object*> find_all(kind of, unsigned id);
    // A look-up by finder: counted.
    static object* look_up(kind of, object const* parent, unsigned id);
    // A creation from a finder, within the rules above; null when refused.
    static object* create(kind of, object* parent, unsigned id, std::string const& name);

    // Test hooks: the number of look-ups by finder of a kind since the last reset;
    // creation of a kind made to fail.
    static std::uint64_t lookups(kind of);
    static void fail_creation(kind of, bool is_failing);
    // Test hook: how many objects of a kind the store holds.
    static std::size_t count(kind of);
};

}  // namespace vantorin::database
