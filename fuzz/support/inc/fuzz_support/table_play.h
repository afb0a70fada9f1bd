#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include <events/registration.h>
#include <globals/byte_array.h>
#include <session/table_session.h>

// What a server sends a table, played on a table: the input is lines, each a kind
// letter and JSON text. "S" a step, raised on the game's step event; "I" a step for
// one player, raised on its individual step event (where the game has one); "B",
// "M", "G" object data read into the table's board, match or game; "O" data read
// into the table's options. Lines the serializer refuses are dropped, as the
// framework drops them.
namespace fuzz_support {

struct game_roads {
    unsigned product;
    char const* step_event;
    char const* individual_step_event;  // null when the game has none
};

// What a target checks while the lines play: around every step raised, after every
// line of object data with whether it was read, and after the last line.
template <typename Step>
class line_watch {
public:
    virtual ~line_watch() = default;
    virtual void before_step(Step const&) {}
    virtual void after_step(Step const&) {}
    virtual void after_data(char /*kind*/, bool /*is_read*/) {}
    virtual void after_lines() {}
};

template <typename Step>
void play_line(session::table_session& tables, vantorin::database::table* at,
               game_roads const& roads, char kind, globals::byte_array data,
               line_watch<Step>& watch) {
    using vantorin::database::player;
    using vantorin::database::table;
    switch (kind) {
        case 'S':
        case 'I': {
            Step step;
            if (!step.deserialize(data)) {
                return;
            }
            if (kind == 'S') {
                watch.before_step(step);
                events::utilities::raise<table const*, Step>(roads.step_event, at, step);
                watch.after_step(step);
            } else if (roads.individual_step_event != nullptr) {
                player const* const acting = tables.get_player(11);
                watch.before_step(step);
                events::utilities::raise<table const*, player const*, Step>(
                    roads.individual_step_event, at, acting, step);
                watch.after_step(step);
            }
            return;
        }
        case 'B':
            watch.after_data(kind, tables.update_board(at, data));
            return;
        case 'M':
            watch.after_data(kind, tables.update_match(at, data));
            return;
        case 'G':
            watch.after_data(kind, tables.update_game(at, data));
            return;
        case 'O':
            watch.after_data(kind, tables.update_options(at, data));
            return;
        default:
            return;
    }
}

// Plays every line of the input on the table; at most 64 lines, so one input stays
// quick.
template <typename Step>
void play_lines(session::table_session& tables, vantorin::database::table* table,
                game_roads const& roads, std::uint8_t const* data, std::size_t size,
                line_watch<Step>& watch) {
    std::string const text(reinterpret_cast<char const*>(data), size);
    std::size_t start = 0;
    for (int line = 0; line < 64 && start < text.size(); ++line) {
        std::size_t const end = std::min(text.find('\n', start), text.size());
        if (end > start) {
            play_line<Step>(tables, table, roads, text[start],
                            globals::byte_array(text.substr(start + 1, end - start - 1)), watch);
        }
        start = end + 1;
    }
    watch.after_lines();
}

template <typename Step>
void play_lines(session::table_session& tables, vantorin::database::table* table,
                game_roads const& roads, std::uint8_t const* data, std::size_t size) {
    line_watch<Step> unwatched;
    play_lines<Step>(tables, table, roads, data, size, unwatched);
}

}  // namespace fuzz_support
