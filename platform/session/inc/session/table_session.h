#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <database/history.h>
#include <database/kinds.h>
#include <database/model_objects.h>
#include <database/options.h>
#include <globals/byte_array.h>
#include <session/director_binding.h>

namespace vantorin::controller {
class slave;
}

// One table session: the framework's start-up order as code, so that every game
// test, the directors' tests and the client's table scripts set tables up and play
// them the same way. No test builds the store by hand.
//
//   session::table_session tables;                      // store, products 1 to 4
//   tables.use_models(3, session::models_of<poker::holdem_ledger::match,
//                                           poker::holdem_ledger::board,
//                                           poker::holdem_ledger::table_options,
//                                           poker::holdem_ledger::table_category_options>());
//   session::table_setup setup;                           // a poker cash-game table
//   setup.seats = {{11, true, 0, 1500.0}, {}, {12, true, 0, 800.0}};
//   setup.game_type = {1, 0, 52, false};
//   vantorin::database::table* table = tables.open_table(setup);
//   tables.start_match(table, 1);                       // "e_match_create"
//   tables.start_game(table, 1);                        // "e_game_create"
//   events::utilities::raise<...>("e_poker_step", ...); // play
//   tables.update_match(table, globals::byte_array(R"({"small_blind":"5"})"));
//   tables.end_match(table);                            // its game first, then the match
//   // the destructor tears everything down
//
// Without a director, use_models makes the session build a game's objects on the
// creation events as the director would (priority 2, the director's product only),
// and the test registers the game's step events as the director would. With a
// director, bind it (poker first) and leave its product's models out.
//
// One session at a time (the store is process-wide); one thread.
namespace session {

// Products: 1 open-face poker, 2 backgammon, 3 poker, 4 seka.
enum class container_kind : std::uint32_t { cash_game = 0, tournament = 1, cyclone = 2 };

struct seat_setup {
    unsigned player_id = 0;  // 0: nobody sits there
    bool is_ready = true;
    std::uint32_t state = 0;  // a vantorin::database::table::seat_state
    double balance = 0.0;
    bool seat_to_be_in_match = true;  // taken only where somebody sits
};

struct game_type_setup {
    unsigned id = 1;  // names the variant; never 0
    unsigned type = 0;
    unsigned play_item_count = 52;  // at most 52
    bool is_short_deck = false;
};

struct table_setup {
    unsigned product = 3;
    container_kind container = container_kind::cash_game;
    unsigned container_id = 1;
    unsigned table_id = 1;
    std::string table_name;         // empty: "table_<id>"
    std::vector<seat_setup> seats;  // at most 10; the options' number of seats
    game_type_setup game_type;
    // Calls the board's initialize_ended() once the table is open; without it,
    // call initialize_board when the board's data is set.
    bool initialize_board = true;
};

// What a game's director builds on the creation events, for a test that runs the
// game's model without the director. An empty function builds nothing.
struct game_models {
    std::function<vantorin::database::table_options*(vantorin::database::object* owner,
                                                     unsigned id)>
        table_options;
    std::function<vantorin::database::table_category_options*(vantorin::database::object* owner,
                                                              unsigned id)>
        table_category_options;
    std::function<vantorin::database::match*(vantorin::database::object* owner, unsigned id,
                                             std::string const& mode)>
        match;
    std::function<vantorin::database::board*(vantorin::database::object* owner, unsigned id,
                                             std::string const& name)>
        board;
};

// A game's models from its classes' constructors; void leaves one out.
template <typename Match, typename Board, typename Options, typename CategoryOptions = void>
game_models models_of();

class table_session {
public:
    // Sets both template folders, registers the framework's events and builds the
    // store: the root, partner 1 and products 1 to 4. Throws globals::exception
    // while another session is open.
    explicit table_session(std::string const& template_folder = "templates");
    // Tears down: slaves, table histories, the store (tables first), the session's
    // own model building, then each director's unbind, the last bound first.
    ~table_session();
    table_session(table_session const&) = delete;
    table_session& operator=(table_session const&) = delete;

    // Directors and models.
    void bind(director_binding const& director);
    void use_models(unsigned product, game_models models);

    // The store.
    vantorin::database::product* get_product(unsigned id) const;
    // Partner 1's player of that id, made on first use.
    vantorin::database::player* get_player(unsigned id);
    // Builds the product's container of that kind and id when it is new (raising its
    // options event and its category's), sets the container's options to the seats
    // and game type, adds the table with its seats and raises
    // "e_cash_game_table_create" (cash games) and "e_board_create". A setup the store
    // refuses (over 10 seats, over 52 items, game type id 0, an unknown product)
    // throws globals::exception. The container's tables share its options: while one
    // of them is open, a setup of another game type id or number of seats than the
    // options hold throws, naming that table and its value, and one that agrees leaves
    // the options as they are. Nothing changes before a throw.
    vantorin::database::table* open_table(table_setup const& setup);
    // Ends the table's match, frees its histories and removes it from the store.
    void close_table(vantorin::database::table* table);

    // Matches and games. Each throws globals::exception for a table that is not
    // open; a game needs a match.
    // Ends a match still held, raises "e_match_create" and hands the new match to
    // the table's histories; the table's match.
    vantorin::database::match* start_match(vantorin::database::table* table, int id,
                                           std::string const& mode = "new");
    // Ends a game still held and raises "e_game_create"; the match's game.
    vantorin::database::game* start_game(vantorin::database::table* table, unsigned id,
                                         std::string const& name = "new");
    // "e_game_delete", then the match lets its game go; nothing without a game.
    void end_game(vantorin::database::table* table);
    // Ends the game, raises "e_match_delete" while match and board are held, then
    // the table lets its match go; nothing without a match.
    void end_match(vantorin::database::table* table);
    void initialize_board(vantorin::database::table* table);

    // Object data from the server, read with deserialize: false, and nothing
    // changed, when the object is missing or the read is refused.
    bool update_board(vantorin::database::table* table, globals::byte_array data);
    bool update_match(vantorin::database::table* table, globals::byte_array data);
    bool update_game(vantorin::database::table* table, globals::byte_array data);
    // Into the options the table plays by now, its container's current ones.
    bool update_options(vantorin::database::table* table, globals::byte_array data);

    // Keeps a table history; after each "e_match_create" of its table it gets
    // handle_match_create(id, mode). Freed with its table or at teardown.
    template <typename History>
    History* hold_history(std::unique_ptr<History> history);

    // Builds the director's table slave on a new connection and raises
    // "e_connecting" and "e_connected"; throws globals::exception when the factory
    // makes none. The slave lives until disconnect or teardown.
    vantorin::controller::slave* connect(director_binding const& director,
                                         std::string const& slave_name);
    void disconnect(vantorin::controller::slave* slave);
    // A server command for the slave of that name: "e_handle_command". Gives why the
    // command came to nothing when the slave's base refused it or a listener broke a
    // rule (what a director's slave logs and drops); nothing when it was applied or
    // no slave has the name. Any other exception passes on.
    std::optional<std::string> command(std::string const& slave_name, globals::byte_array bytes);

private:
    class model_builder;
    struct connection;

    void hold(std::unique_ptr<vantorin::database::table_history> history);
    vantorin::database::table_container* container_for(table_setup const& setup);
    // The first table open in the container, or null.
    vantorin::database::table const* live_table_in(
        vantorin::database::table_container const& container) const;
    void set_up_category(vantorin::database::product* product);
    vantorin::database::table* checked(vantorin::database::table* table) const;

    std::vector<director_binding> m_directors;
    std::unique_ptr<model_builder> m_models;
    std::vector<vantorin::database::table*> m_tables;
    std::vector<std::unique_ptr<vantorin::database::table_history>> m_histories;
    std::vector<std::unique_ptr<connection>> m_connections;
};

// The bytes of a server command for the table (and the player, when given), with
// the event's further arguments as the JSON text of an array.
globals::byte_array command_bytes(std::string const& event, vantorin::database::table const& table,
                                  vantorin::database::player const* player = nullptr,
                                  std::string const& arguments = "[]");

template <typename History>
History* table_session::hold_history(std::unique_ptr<History> history) {
    static_assert(std::is_base_of_v<vantorin::database::table_history, History>,
                  "the session holds table histories");
    History* const held = history.get();
    hold(std::move(history));
    return held;
}

template <typename Match, typename Board, typename Options, typename CategoryOptions>
game_models models_of() {
    using vantorin::database::object;
    game_models made;
    if constexpr (!std::is_void_v<Match>) {
        made.match = [](object* owner, unsigned id, std::string const& mode) {
            return new Match(owner, id, mode);
        };
    }
    if constexpr (!std::is_void_v<Board>) {
        made.board = [](object* owner, unsigned id, std::string const& name) {
            return new Board(owner, id, name);
        };
    }
    if constexpr (!std::is_void_v<Options>) {
        made.table_options = [](object* owner, unsigned id) { return new Options(owner, id); };
    }
    if constexpr (!std::is_void_v<CategoryOptions>) {
        made.table_category_options = [](object* owner, unsigned id) {
            return new CategoryOptions(owner, id);
        };
    }
    return made;
}

}  // namespace session
