#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include <database/history.h>
#include <fuzz_support/table_play.h>
#include <session/table_session.h>

namespace vantorin::database {
class table;
class match;
}  // namespace vantorin::database

// Tables kept for the whole run, so that an input pays for its own play and not
// for a new session, store and table. A table is kept per address an input asks
// for (product, container kind, container id, table id), in its own container so
// that its options are its own. Between two inputs a kept table holds no match,
// no board and empty seats, and its options are as they were made; renew gives it
// to an input with the setup's seats and game type and a new board, and finish
// takes it back. A table history an input needs lives for that input only: a
// table history keeps every match it saw.
//
// One bench per process, as there is one table session; one table in play at a
// time.
namespace fuzz_support {

// What a table holds, as text: its board, match, game, options and seats,
// serialized. What an input left, for check_same_twice.
std::string state_of(vantorin::database::table const& table);

class table_bench {
public:
    // `prepare` readies the session once: the games' models, the step events.
    explicit table_bench(std::function<void(session::table_session&)> const& prepare);
    ~table_bench();
    table_bench(table_bench const&) = delete;
    table_bench& operator=(table_bench const&) = delete;

    session::table_session& tables() { return m_tables; }

    // The kept table of the setup's address with the setup's seats and game type
    // (not added to the store, so that inputs may give one id other values) and a
    // new board, initialized when the setup asks for it. A setup that gives an
    // address another number of seats than before is the target's error.
    vantorin::database::table* renew(session::table_setup const& setup);

    // Gives the table history this input's matches, as the session gives its own.
    template <typename History>
    History* follow(std::unique_ptr<History> history) {
        History* const followed = history.get();
        m_history = std::move(history);
        return followed;
    }
    vantorin::database::match* start_match(int id, std::string const& mode = "new");

    // Ends the match (the history sees it end), frees the history and the board,
    // and brings the options and seats back to how they were made.
    void finish();

private:
    struct kept {
        vantorin::database::table* table = nullptr;
        std::string options;  // as made, serialized
    };
    using address = std::tuple<unsigned, session::container_kind, unsigned, unsigned>;

    kept& open(session::table_setup const& setup);

    session::table_session m_tables;
    std::map<address, kept> m_kept;
    kept* m_current = nullptr;
    std::unique_ptr<vantorin::database::table_history> m_history;
};

// One hand of server lines on the renewed table: match 1 and its game 1 started,
// `ready` run on the table, then the lines played under the watch; gives what the
// hand left (state_of) and gives the table back.
template <typename Step, typename Ready>
std::string play_hand(table_bench& bench, vantorin::database::table* table, game_roads const& roads,
                      std::uint8_t const* data, std::size_t size, line_watch<Step>& watch,
                      Ready&& ready) {
    bench.start_match(1);
    bench.tables().start_game(table, 1);
    ready(*table);
    play_lines<Step>(bench.tables(), table, roads, data, size, watch);
    std::string const state = state_of(*table);
    bench.finish();
    return state;
}

}  // namespace fuzz_support
