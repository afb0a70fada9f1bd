/*
 * Owns the model's objects, filed by kind and then by parent address and id. The add functions
 * make an object, or return the one already filed under that key. Finders come in through
 * look_up(), which counts its calls, and create(), which applies the rules on what may be made on
 * request. Removal takes objects out of the maps before freeing them, so their destructors can
 * query the store.
 */
#include <database/store.h>

#include <map>
#include <memory>
#include <set>
#include <utility>

#include <database/finder.h>
#include <database/seat.h>
#include <globals/stack_tracer.h>

namespace vantorin::database {
namespace {

constexpr char const* store_file = "database/src/store";

using key = std::pair<object const*, unsigned>;
using objects = std::map<key, std::unique_ptr<object>>;

struct contents {
    std::map<kind, objects> by_kind;
    std::map<kind, std::uint64_t> lookups;
    std::set<kind> failing;
};

// Built on first use, so the store works no matter which source file's globals are set up first.
contents& data() {
    static contents stored;
    return stored;
}

// The parent and id after the kind form the key; the remaining arguments go to K's constructor. If
// the key is taken, the stored object comes back unchanged and the new name or values are dropped.
template <typename K, typename... Arguments>
K* add(kind of, object* parent, unsigned id, Arguments&&... arguments) {
    auto& slot = data().by_kind[of][key(parent, id)];
    if (slot == nullptr) {
        slot = std::make_unique<K>(std::forward<Arguments>(arguments)...);
    }
    return static_cast<K*>(slot.get());
}

// Compares addresses without touching the candidate, so it can be asked about a pointer whose
// class is not yet known.
bool holds(kind of, object const* candidate) {
    for (auto const& [where, stored] : data().by_kind[of]) {
        if (stored.get() == candidate) {
            return true;
        }
    }
    return false;
}

}  // namespace

root* store::root() {
    // The class is written with its namespace because inside store the plain name root means this
    // method.
    return add<database::root>(kind::root, nullptr, 0);
}

partner* store::add_partner(unsigned id, std::string const& name) {
    // Calling root() here makes the root if needed, so a partner can be the first thing added.
    return add<partner>(kind::partner, root(), id, root(), id, name);
}

product* store::add_product(unsigned id, std::string const& name) {
    return add<product>(kind::product, root(), id, root(), id, name);
}

player* store::add_player(partner* owner, unsigned id, std::string const& name) {
    return add<player>(kind::player, owner, id, owner, id, name);
}

cash_game* store::add_cash_game(product* owner, unsigned id, std::string const& name) {
    return add<cash_game>(kind::cash_game, owner, id, owner, id, name);
}

tournament* store::add_tournament(product* owner, unsigned id, std::string const& name) {
    return add<tournament>(kind::tournament, owner, id, owner, id, name);
}

cyclone_distributor* store::add_cyclone_distributor(product* owner, unsigned id,
                                                    std::string const& name) {
    return add<cyclone_distributor>(kind::cyclone_distributor, owner, id, owner, id, name);
}

table* store::add_table(table_container* owner, unsigned id, std::string const& name,
                        unsigned number_of_seats) {
    if (number_of_seats > table_options::max_number_of_seats) {
        stack_tracer_utility::record_entry(__LINE__, store_file, "add_table");
        return nullptr;
    }
    // Looked for before adding, so that the resize below runs on a new table and does not cut or
    // extend the seats of one in use.
    if (auto* const present = static_cast<table*>(find(kind::table, owner, id))) {
        return present;
    }
    table* const made = add<table>(kind::table, owner, id, owner, id, name);
    made->get_seats()->resize(number_of_seats);
    return made;
}

// Puts a plain object between product and category, filed under the same id: category 5 of a
// product is owned by group 5, and that group by the product.
table_category* store::add_table_category(product* owner, unsigned id, std::string const& name) {
    object* const group = add<object>(kind::category_owner, owner, id, owner, id, name);
    return add<table_category>(kind::table_category, group, id, group, id, name);
}

game_type const* store::add_game_type(unsigned id, unsigned type, unsigned play_item_count,
                                      bool is_short_deck) {
    // Id 0 is refused because table_options::get_game_type() reads it as no game type. Checking
    // the count here refuses the whole object, where the constructor would keep its default count.
    if (id == 0 || play_item_count > game_type::max_play_item_count) {
        stack_tracer_utility::record_entry(__LINE__, store_file, "add_game_type");
        return nullptr;
    }
    return add<game_type>(kind::game_type, nullptr, id, id, type, play_item_count, is_short_deck);
}

void store::remove_table(table* removed) {
    if (removed != nullptr) {
        // Taken out first: what the table frees on its way may ask the store.
        auto const freed =
            data().by_kind[kind::table].extract(key(removed->get_owner(), removed->get_id()));
    }
}

void store::reset() {
    // Children go before their owners: tables before containers, categories before their groups,
    // players before partners, and the root last.
    for (kind const of : {kind::table, kind::table_category, kind::category_owner, kind::player,
                          kind::cash_game, kind::tournament, kind::cyclone_distributor,
                          kind::partner, kind::product, kind::game_type, kind::root}) {
        // Taken out first: what the objects free on their way may ask the store.
        objects const freed = std::move(data().by_kind[of]);
        // A map that has been moved from is valid but its content is not specified, so it is
        // cleared outright.
        data().by_kind[of].clear();
    }
    // Cleared after the objects are gone, so look-ups made while they were being freed leave no
    // count behind.
    data().lookups.clear();
    data().failing.clear();
}

object* store::find(kind of, object const* parent, unsigned id) {
    auto const& stored = data().by_kind[of];
    auto const found = stored.find(key(parent, id));
    return found != stored.end() ? found->second.get() : nullptr;
}

// Searches across parents, since an id is unique only under one parent. The result follows the
// parents' addresses, not the order of adding.
std::vector<object*> store::find_all(kind of, unsigned id) {
    std::vector<object*> found;
    for (auto const& [where, stored] : data().by_kind[of]) {
        if (where.second == id) {
            found.push_back(stored.get());
        }
    }
    return found;
}

// Counts misses as well as hits; find() is the way to ask without counting.
object* store::look_up(kind of, object const* parent, unsigned id) {
    ++data().lookups[of];
    return find(of, parent, id);
}

object* store::create(kind of, object* parent, unsigned id, std::string const& name) {
    // The limit is on how many objects of the kind are stored, including those put in by the add
    // functions. These checks come first, so a refused kind gives null even for an object that
    // exists.
    if (id == 0 || data().failing.count(of) != 0 ||
        data().by_kind[of].size() >= max_created_per_kind) {
        return nullptr;
    }
    // The parent comes from a finder, so its class is proved by finding it among the stored
    // partners before the cast.
    if (of == kind::player && holds(kind::partner, parent)) {
        return add_player(static_cast<partner*>(parent), id, name);
    }
    // A table needs one of the three container kinds as its parent, which makes the cast to
    // table_container valid.
    if (of == kind::table && (holds(kind::cash_game, parent) || holds(kind::tournament, parent) ||
                              holds(kind::cyclone_distributor, parent))) {
        return add_table(static_cast<table_container*>(parent), id, name);
    }
    return nullptr;
}

std::uint64_t store::lookups(kind of) {
    return data().lookups[of];
}

std::size_t store::count(kind of) {
    return data().by_kind[of].size();
}

// Affects create() alone; the add functions still work for a failing kind. The mark stays until it
// is lifted here or by reset().
void store::fail_creation(kind of, bool is_failing) {
    if (is_failing) {
        data().failing.insert(of);
    } else {
        data().failing.erase(of);
    }
}

}  // namespace vantorin::database
