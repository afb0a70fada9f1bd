/*
 * Drives one table through its life by filling the process-wide store and raising the framework's
 * events, which bound directors or the model builder answer by attaching their objects. The
 * session then reads those objects back from the table or match, so a null result means that no
 * listener built one. Opening goes from category and container options to the table, its seats and
 * its board; play adds a match and then a game, and ending undoes them in reverse. Table pointers
 * handed in are looked up in m_tables before they are used.
 */
#include <session/table_session.h>

#include <algorithm>
#include <utility>

#include <fmt/format.h>
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QString>

#include <controller/slave_core.h>
#include <database/finder.h>
#include <database/framework_events.h>
#include <database/multi_parent_finder.h>
#include <database/seat.h>
#include <database/settings.h>
#include <database/store.h>
#include <events/registration.h>
#include <events/utilities.h>
#include <globals/exception.h>
#include <globals/logger.h>
#include <globals/outside_text.h>
#include <protocol/json_text.h>

#include "model_builder.h"

namespace session {
namespace {

namespace db = vantorin::database;
using db::store;
using events::utilities::raise;

constexpr unsigned partner_id = 1;
// Indexed by product id minus one, so id 3 is "poker". The constructor's loop runs to 4 and has to
// change together with this list.
char const* const product_names[] = {"ofc_poker", "backgammon", "poker", "seka"};

// Covers the store's whole use by a session: set as the constructor's last step and cleared as the
// destructor's last. It is a plain bool without a lock, which is enough for one thread.
bool is_open = false;

// Has to pair kinds as add_container does; otherwise container_for would search for one kind, add
// another and never find its own container again. A value outside the enum counts as a cash game
// in both.
db::kind kind_of(container_kind container) {
    switch (container) {
        case container_kind::tournament:
            return db::kind::tournament;
        case container_kind::cyclone:
            return db::kind::cyclone_distributor;
        case container_kind::cash_game:
        default:
            return db::kind::cash_game;
    }
}

// Raises the container's options event; where nobody built options, the base
// options stand in, so every table has its seats and game type.
void create_options(db::table_container* container) {
    if (auto* const cash = dynamic_cast<db::cash_game*>(container)) {
        raise<db::cash_game*>("e_cash_game_table_options_create", cash);
        // Tested after the event, because the listeners run inside raise: null here means that
        // none of them set options.
        if (container->get_current_table_options() == nullptr) {
            cash->get_cash_game_options()->set_table_options(
                new db::table_options(cash, cash->get_id()));
        }
    } else if (auto* const cyclone = dynamic_cast<db::cyclone_distributor*>(container)) {
        raise<db::cyclone_distributor*>("e_cyclone_table_options_create", cyclone);
        if (container->get_current_table_options() == nullptr) {
            cyclone->get_cyclone_options()->set_table_options(
                new db::table_options(cyclone, cyclone->get_id()));
        }
    } else {
        // add_container makes three kinds and the two casts above have ruled out two of them, so
        // what is left is a tournament.
        auto* const tournament = static_cast<db::tournament*>(container);
        db::tournament_options* const options = tournament->get_tournament_options();
        // The size before the event is the position the new options will take, 0 in a fresh
        // tournament, and it also serves as their id.
        int const index = options->get_size();
        raise<db::tournament*, int, std::string>("e_tournament_table_options_create", tournament,
                                                 index, "new");
        if (container->get_current_table_options() == nullptr) {
            options->add_table_options(
                new db::table_options(tournament, static_cast<unsigned>(index)));
            // Appending alone does not select the entry. The index of the last one is set so that
            // the caller's get_current_table_options finds it.
            options->set_current_index(options->get_size() - 1);
        }
    }
}

db::table_container* add_container(container_kind container, db::product* product, unsigned id) {
    std::string const name = fmt::format("container_{}", id);
    switch (container) {
        case container_kind::tournament:
            return store::add_tournament(product, id, name);
        case container_kind::cyclone:
            return store::add_cyclone_distributor(product, id, name);
        case container_kind::cash_game:
        default:
            return store::add_cash_game(product, id, name);
    }
}

// The store's game type of the setup; one it refuses, or one of that id with other
// values, throws.
db::game_type const* game_type_for(table_setup const& setup) {
    game_type_setup const& wanted = setup.game_type;
    db::game_type const* const type =
        store::add_game_type(wanted.id, wanted.type, wanted.play_item_count, wanted.is_short_deck);
    if (type == nullptr) {
        throw globals::exception(fmt::format("Game type id - {}, Play items - {}: refused",
                                             wanted.id, wanted.play_item_count));
    }
    // An id that is already stored keeps its first values. If id 1 was stored with 52 items and
    // this setup asks for id 1 with 36, the counts differ and the setup is refused, so tables
    // never play by values they did not ask for.
    if (type->type() != wanted.type || type->play_item_count() != wanted.play_item_count ||
        type->is_short_deck() != wanted.is_short_deck) {
        throw globals::exception(
            fmt::format("Game type id - {} is in use with other values", wanted.id));
    }
    return type;
}

// A container's tables share its options, so a new table must play by the seats and the
// game type of the tables already open there.
void check_shared_options(table_setup const& setup, db::table_container const& container,
                          db::table const& live) {
    db::table_options const* const options = container.get_current_table_options();
    // Left to open_table, which throws for a container without current options.
    if (options == nullptr) {
        return;
    }
    db::game_type const* const type = options->get_game_type();
    // Options without a game type read as id 0, which setups may not use, so the mismatch is
    // reported by number and no null is followed.
    unsigned const type_id = type != nullptr ? type->get_id() : 0;
    if (type_id != setup.game_type.id) {
        throw globals::exception(
            fmt::format("table {} would set the container's game type to {}, but live table {} "
                        "has {}",
                        setup.table_id, setup.game_type.id, live.get_id(), type_id));
    }
    // With a live table of 3 seats, a setup of 2 throws here; writing 2 into the shared options
    // would change the live table's rules under it.
    if (options->get_number_of_seats() != setup.seats.size()) {
        throw globals::exception(fmt::format(
            "table {} would set the container's number of seats to {}, but live "
            "table {} has {}",
            setup.table_id, setup.seats.size(), live.get_id(), options->get_number_of_seats()));
    }
}

}  // namespace

// Owns one slave. Its heap address doubles as the connection token given to the slave and to the
// events, so it must not move while the slave lives.
struct table_session::connection {
    std::unique_ptr<vantorin::controller::slave> slave;
};

table_session::table_session(std::string const& template_folder) {
    if (is_open) {
        throw globals::exception("A table session is open already");
    }
    db::xml_path = template_folder;
    events::utilities::xml_path = template_folder;
    db::register_framework_events();
    // The store is emptied before the partner and products go in, so nothing from an earlier
    // session carries over.
    store::reset();
    store::add_partner(partner_id, "partner");
    for (unsigned id = 1; id <= 4; ++id) {
        store::add_product(id, product_names[id - 1]);
    }
    // Set last: when a step above throws, no destructor runs to clear the flag, and it would block
    // later sessions.
    is_open = true;
}

table_session::~table_session() {
    // An exception leaving a destructor would end the process, so it is logged instead. A throw
    // skips the remaining steps of the block, but the flag below is still cleared.
    try {
        m_connections.clear();
        // Histories refer to tables, and m_tables holds bare pointers to them, so both are emptied
        // before the store frees the tables. Tables still open do not pass through close_table, so
        // this code raises no delete events for their matches and games.
        m_histories.clear();
        m_tables.clear();
        store::reset();
        m_models.reset();
        for (auto director = m_directors.rbegin(); director != m_directors.rend(); ++director) {
            director->unbind();
        }
    } catch (std::exception const& error) {
        globals::logger->critical("Table session teardown failed: {}",
                                  globals::printable_text(error.what()));
    }
    is_open = false;
}

void table_session::bind(director_binding const& director) {
    // Both are required up front because the destructor calls unbind without testing it.
    if (director.bind == nullptr || director.unbind == nullptr) {
        throw globals::exception("Director " + director.name + " has no bind and unbind");
    }
    director.bind();
    // Recorded after bind has returned, so a director whose bind threw is not unbound at teardown.
    m_directors.push_back(director);
}

void table_session::use_models(unsigned product, game_models models) {
    // The builder joins its events when it is made, so a session that never calls use_models has
    // no listeners of its own, and later calls reuse the one that has joined.
    if (m_models == nullptr) {
        m_models = std::make_unique<model_builder>();
    }
    m_models->set(product, std::move(models));
}

db::product* table_session::get_product(unsigned id) const {
    // An unknown id gives null, which the cast keeps and open_table turns into an exception.
    return static_cast<db::product*>(store::find(db::kind::product, store::root(), id));
}

db::player* table_session::get_player(unsigned id) {
    auto* const partner =
        static_cast<db::partner*>(store::find(db::kind::partner, store::root(), partner_id));
    return store::add_player(partner, id, fmt::format("player_{}", id));
}

db::table* table_session::open_table(table_setup const& setup) {
    db::product* const product = get_product(setup.product);
    if (product == nullptr) {
        throw globals::exception(fmt::format("Unknown product - {}", setup.product));
    }
    if (setup.seats.size() > db::table_options::max_number_of_seats) {
        throw globals::exception(fmt::format("Table id - {}, Seats - {}: more than {}",
                                             setup.table_id, setup.seats.size(),
                                             db::table_options::max_number_of_seats));
    }
    // A plain lookup, not container_for, because that would create the container before the checks
    // below have passed.
    auto const* const present = static_cast<db::table_container const*>(
        store::find(kind_of(setup.container), product, setup.container_id));
    if (present != nullptr && present->get_table(setup.table_id) != nullptr) {
        throw globals::exception(fmt::format("Table id - {}: open already", setup.table_id));
    }
    // Taken before the new table joins m_tables, which would otherwise count as live itself. It
    // decides both whether the setup has to agree with the options and whether they may be written
    // further down.
    db::table const* const live = present != nullptr ? live_table_in(*present) : nullptr;
    if (live != nullptr) {
        check_shared_options(setup, *present, *live);
    }
    db::game_type const* const type = game_type_for(setup);
    set_up_category(product);
    db::table_container* const container = container_for(setup);
    db::table_options* const options = container->get_current_table_options();
    if (options == nullptr) {
        throw globals::exception(
            fmt::format("Table id - {}: its container has no current options", setup.table_id));
    }
    // The options are the container's: while a table plays by them, they stay as they are.
    if (live == nullptr) {
        // Reached for a new container and for one whose tables have all been closed. After the
        // last 3-seat table closes, a 2-seat setup is accepted and rewrites the options here.
        options->set_number_of_seats(static_cast<unsigned>(setup.seats.size()));
        options->set_game_type(*type);
    }

    std::string const name =
        setup.table_name.empty() ? fmt::format("table_{}", setup.table_id) : setup.table_name;
    // The seat count given here is the length of the setup's list, which is what the indexing in
    // the loop below relies on.
    db::table* const table = store::add_table(container, setup.table_id, name,
                                              static_cast<unsigned>(setup.seats.size()));
    // Listed before the board is initialized, because initialize_board refuses a table that is not
    // in m_tables.
    m_tables.push_back(table);
    for (std::size_t index = 0; index < setup.seats.size(); ++index) {
        seat_setup const& wanted = setup.seats[index];
        db::table::seat& seat = (*table->get_seats())[index];
        // An empty seat gets a null player but still takes the setup's ready flag, state and
        // balance.
        seat.player = wanted.player_id != 0 ? get_player(wanted.player_id) : nullptr;
        seat.is_ready = wanted.is_ready;
        seat.state = wanted.state;
        seat.balance = wanted.balance;
        // A default seat_setup has player 0 and the flag true; the test on the player turns that
        // into false, so an empty seat is not marked for a match.
        seat.seat_to_be_in_match = wanted.player_id != 0 && wanted.seat_to_be_in_match;
    }

    int const id = static_cast<int>(setup.table_id);
    if (auto* const cash = dynamic_cast<db::cash_game*>(container)) {
        raise<db::cash_game*, int, std::string>("e_cash_game_table_create", cash, id, "new");
    }
    // Raised after the seats are filled, so a listener that builds the board can already read
    // them. The board gets the table's id.
    raise<db::table*, int, std::string>("e_board_create", table, id, "new");
    if (setup.initialize_board) {
        initialize_board(table);
    }
    return table;
}

db::table const* table_session::live_table_in(db::table_container const& container) const {
    auto const found = std::find_if(m_tables.begin(), m_tables.end(), [&container](auto table) {
        // Compares addresses, so containers with equal ids under different products or kinds are
        // kept apart. The first match is the table opened earliest.
        return table->get_owner() == &container;
    });
    return found != m_tables.end() ? *found : nullptr;
}

db::table_container* table_session::container_for(table_setup const& setup) {
    db::product* const product = get_product(setup.product);
    db::kind const of = kind_of(setup.container);
    // A container already in the store is returned as it is. Its options event is not raised
    // again, which would put new options in place of those its tables play by.
    if (auto* const present = store::find(of, product, setup.container_id)) {
        return static_cast<db::table_container*>(present);
    }
    db::table_container* const made = add_container(setup.container, product, setup.container_id);
    create_options(made);
    return made;
}

// One category per product, its options made once.
void table_session::set_up_category(db::product* product) {
    // The lookup uses the product's id, the same one the category is added with below, so a second
    // table of the product stops here and raises no second options event.
    if (store::find(db::kind::category_owner, product, product->get_id()) != nullptr) {
        return;
    }
    db::table_category* const category =
        store::add_table_category(product, product->get_id(), "category");
    raise<db::table_category*, int, std::string>("e_table_category_options_create", category, 0,
                                                 "new");
}

void table_session::close_table(db::table* table) {
    checked(table);
    // Comes first, while the table and its histories still exist for the listeners of the delete
    // events.
    end_match(table);
    m_histories.erase(
        std::remove_if(m_histories.begin(), m_histories.end(),
                       [table](auto const& history) { return history->get_table() == table; }),
        m_histories.end());
    // The find cannot miss, since checked has passed. The pointer leaves the list before the store
    // removes the table, so no later search meets a dead address.
    m_tables.erase(std::find(m_tables.begin(), m_tables.end(), table));
    store::remove_table(table);
}

// Only by address: a closed table's pointer may no longer be read.
db::table* table_session::checked(db::table* table) const {
    if (std::find(m_tables.begin(), m_tables.end(), table) == m_tables.end()) {
        throw globals::exception("The table is not open in this session");
    }
    return table;
}
db::match* table_session::start_match(db::table* table, int id, std::string const& mode) {
    // The old match gets its delete events before the new one is announced, so listeners never see
    // a second creation on top of a held match.
    end_match(checked(table));
    raise<db::table*, int, std::string>("e_match_create", table, id, mode);
    // Histories are told after the event, when the listeners have already given the table its new
    // match. Those of other tables are passed over.
    for (auto const& history : m_histories) {
        if (history->get_table() == table) {
            history->handle_match_create(id, mode);
        }
    }
    return table->get_match(0);
}

db::game* table_session::start_game(db::table* table, unsigned id, std::string const& name) {
    db::match* match = checked(table)->get_match(0);
    if (match == nullptr) {
        throw globals::exception(fmt::format("Table id - {} has no match", table->get_id()));
    }
    end_game(table);
    raise<db::match*, unsigned, std::string>("e_game_create", match, id, name);
    // The model builder does not join "e_game_create", so the game has to come from a listener
    // that the test or a director registered; without one this is null.
    return match->get_game(0);
}

void table_session::end_game(db::table* table) {
    db::match* match = checked(table)->get_match(0);
    if (match == nullptr || match->get_game(0) == nullptr) {
        return;
    }
    // The match still holds the game while listeners run, so they can read its final state. It is
    // let go right after.
    raise<db::match*, unsigned>("e_game_delete", match, match->get_game(0)->get_id());
    match->set_game(nullptr);
}

void table_session::end_match(db::table* table) {
    db::match* const match = checked(table)->get_match(0);
    if (match == nullptr) {
        return;
    }
    // The game ends first, so that its listeners still find the match. Listeners of
    // "e_match_delete" then find a match without a game.
    end_game(table);
    raise<db::table*, int>("e_match_delete", table, static_cast<int>(match->get_id()));
    table->set_match(nullptr);
}

void table_session::initialize_board(db::table* table) {
    if (db::board* const board = checked(table)->get_board(0)) {
        board->initialize_ended();
    }
}

bool table_session::update_board(db::table* table, globals::byte_array data) {
    db::board* const board = checked(table)->get_board(0);
    // A missing board stops the expression before deserialize, so the caller gets the same false
    // as for refused data.
    return board != nullptr && board->deserialize(data);
}

bool table_session::update_match(db::table* table, globals::byte_array data) {
    db::match* const match = checked(table)->get_match(0);
    return match != nullptr && match->deserialize(data);
}

bool table_session::update_game(db::table* table, globals::byte_array data) {
    db::match* const match = checked(table)->get_match(0);
    // The game is reached through the match, so a table without a match and a match without a game
    // both end in false.
    db::game* const game = match != nullptr ? match->get_game(0) : nullptr;
    return game != nullptr && game->deserialize(data);
}

bool table_session::update_options(db::table* table, globals::byte_array data) {
    // Other tables of the container share these options, so a successful read changes them too,
    // and later setups for the container are compared with the new values.
    db::table_options* const options = checked(table)->get_table_options(0);
    return options != nullptr && options->deserialize(data);
}

void table_session::hold(std::unique_ptr<db::table_history> history) {
    // A null history is ignored, and hold_history then returns null as well.
    if (history == nullptr) {
        return;
    }
    // Histories are freed along with their table, so one for a table that is not open is refused;
    // the unique_ptr argument frees it as the exception leaves.
    checked(history->get_table());
    m_histories.push_back(std::move(history));
}

vantorin::controller::slave* table_session::connect(director_binding const& director,
                                                    std::string const& slave_name) {
    if (director.make_slave == nullptr) {
        throw globals::exception("Director " + director.name + " makes no slaves");
    }
    auto made = std::make_unique<connection>();
    // The address stays valid when the connection moves into m_connections, because only the
    // owning pointer moves and not the object.
    void* const token = made.get();
    made->slave.reset(director.make_slave(token, slave_name.c_str()));
    if (made->slave == nullptr) {
        throw globals::exception("Director " + director.name + " made no slave " +
                                 globals::quoted_text(slave_name));
    }
    vantorin::controller::slave* const slave = made->slave.get();
    // Stored before the events, so the session already owns the slave while their listeners run.
    m_connections.push_back(std::move(made));
    raise<void*, std::string>("e_connecting", token, slave_name);
    raise<void*, std::string>("e_connected", token, slave_name);
    return slave;
}

void table_session::disconnect(vantorin::controller::slave* slave) {
    // Destroying the connection destroys its slave, and no event is raised from here. A pointer
    // that is not held removes nothing, and neither does null, since connect keeps no empty
    // connection.
    m_connections.erase(
        std::remove_if(m_connections.begin(), m_connections.end(),
                       [slave](auto const& held) { return held->slave.get() == slave; }),
        m_connections.end());
}

std::optional<std::string> table_session::command(std::string const& slave_name,
                                                  globals::byte_array bytes) {
    // A director's slave drops a refused command after its log line: the reason is
    // heard here on its way out. The listener goes with the command, however it ends.
    std::optional<std::string> refused;
    // The first reason wins: if one command reports "a" and then "b", the caller gets "a".
    auto const hear = [&refused](std::string const& reason) {
        if (!refused) {
            refused = reason;
        }
    };
    // Keeps the listener that was set before and puts it back in its destructor, also when raise
    // throws. It is declared after refused and so destroyed before it, which matters because the
    // temporary listener writes to refused by reference.
    struct hearing {
        vantorin::controller::refusal_listener replaced;
        ~hearing() { vantorin::controller::set_refusal_listener(std::move(replaced)); }
    } heard{vantorin::controller::set_refusal_listener(hear)};
    raise<std::string, globals::byte_array>("e_handle_command", slave_name, bytes);
    return refused;
}

globals::byte_array command_bytes(std::string const& event, db::table const& table,
                                  db::player const* player, std::string const& arguments) {
    if (!protocol::utilities::is_parsable_json_text(arguments)) {
        throw globals::exception("Command arguments are no JSON array");
    }
    QJsonParseError error{};
    QJsonDocument const values = QJsonDocument::fromJson(
        QByteArray(arguments.data(), static_cast<int>(arguments.size())), &error);
    // Valid JSON is not enough: an object such as {"a":1} parses without error and is still
    // refused, because "args" has to be an array.
    if (error.error != QJsonParseError::NoError || !values.isArray()) {
        throw globals::exception("Command arguments are no JSON array");
    }
    // Names the kind of container, since an owner id alone is ambiguous: a tournament and a cash
    // game of one product may both have id 1.
    char const* const owner = table.is_tournament_table() ? "tournament"
                              : table.is_cyclone_table()  ? "cyclone_distributor"
                                                          : "cash_game";
    QJsonObject command{
        {"event", QString::fromStdString(event)},
        {"table", QJsonObject{{"owner", owner},
                              {"owner_id", static_cast<double>(table.get_owner()->get_id())},
                              {"id", static_cast<double>(table.get_id())},
                              {"product", static_cast<double>(table.get_product_id())}}},
        {"args", values.array()},
    };
    // Without a player the key is left out altogether and not written as null.
    if (player != nullptr) {
        command.insert("player",
                       QJsonObject{{"partner", static_cast<double>(player->get_owner()->get_id())},
                                   {"id", static_cast<double>(player->get_id())}});
    }
    // For event "x" on cash-game table 1 in container 1 of product 3, with default arguments, the
    // text is
    // {"args":[],"event":"x","table":{"id":1,"owner":"cash_game","owner_id":1,"product":3}};
    // QJsonObject writes its keys in sorted order.
    return globals::byte_array(QJsonDocument(command).toJson(QJsonDocument::Compact).toStdString());
}

}  // namespace session
