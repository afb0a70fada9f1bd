#include <database/kinds.h>

#include <database/finder.h>
#include <database/multi_parent_finder.h>
#include <database/player_result.h>
#include <database/seat.h>
#include <database/store.h>

namespace vantorin::database {
namespace {

template <typename Finder, typename Parent>
std::unique_ptr<Finder> identity(Parent* parent, unsigned id, std::string const& name) {
    auto made = std::make_unique<Finder>();
    made->set_parent(parent);
    made->set_id(id);
    made->set_name(name);
    return made;
}

template <typename K>
K* look_up(kind of, typename K::finder const& key) {
    return static_cast<K*>(store::look_up(of, key.get_parent(), key.get_id()));
}

template <typename K>
K* create(kind of, typename K::finder const& key) {
    return static_cast<K*>(store::create(of, key.get_parent(), key.get_id(), key.get_name()));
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
root* root::get_by_finder(finder const&) {
    return static_cast<root*>(store::look_up(kind::root, nullptr, 0));
}
root* root::create_by_finder(finder const&) {
    return nullptr;
}
root* root::creating_by_finder(finder const&) {
    return nullptr;
}

partner::partner(root* owner, unsigned id, std::string const& name)
    : object(owner, id, name), m_finder(identity<finder>(owner, id, name)) {}
partner::~partner() = default;
FINDER_LOOK_UPS(partner)

product::product(root* owner, unsigned id, std::string const& name)
    : object(owner, id, name), m_finder(identity<finder>(owner, id, name)) {}
product::~product() = default;
FINDER_LOOK_UPS(product)

player::player(partner* owner, unsigned id, std::string const& name)
    : object(owner, id, name), m_finder(identity<finder>(owner, id, name)) {}
player::~player() = default;
FINDER_LOOK_UPS(player)

table_container::table_container(product* owner, unsigned id, std::string const& name)
    : object(owner, id, name) {}
table_container::~table_container() = default;
table* table_container::get_table(unsigned id) const {
    return static_cast<table*>(store::find(kind::table, this, id));
}

cash_game::cash_game(product* owner, unsigned id, std::string const& name)
    : table_container(owner, id, name), m_finder(identity<finder>(owner, id, name)) {}
cash_game::~cash_game() = default;
FINDER_LOOK_UPS(cash_game)

tournament_result::tournament_result() = default;
tournament_result::~tournament_result() = default;

tournament::tournament(product* owner, unsigned id, std::string const& name)
    : table_container(owner, id, name), m_finder(identity<finder>(owner, id, name)) {}
tournament::~tournament() = default;
FINDER_LOOK_UPS(tournament)

cyclone_distributor::cyclone_distributor(product* owner, unsigned id, std::string const& name)
    : table_container(owner, id, name), m_finder(identity<finder>(owner, id, name)) {}
cyclone_distributor::~cyclone_distributor() = default;
FINDER_LOOK_UPS(cyclone_distributor)

table::table(table_container* owner, unsigned id, std::string const& name)
    : object(owner, id, name), m_finder(std::make_unique<finder>()) {
    m_finder->set_owner(owner);
    m_finder->set_id(id);
    m_finder->set_name(name);
}
table::~table() = default;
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

}  // namespace vantorin::database
