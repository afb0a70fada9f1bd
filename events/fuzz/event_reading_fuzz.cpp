// Events with arguments as they travel: the first input byte picks one of the
// framework's events, the rest is read into an event made with the copy flag.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <database/framework_events.h>
#include <database/store.h>
#include <events/base_event.h>
#include <events/manager.h>
#include <fuzz_support/reading.h>

namespace db = vantorin::database;

namespace {

// One event of each argument shape, references among them.
char const* const event_names[] = {
    "e_cash_game_table_options_create",  // cash_game*
    "e_cash_game_table_create",          // cash_game*, int, std::string
    "e_match_delete",                    // table*, int
    "e_game_create",                     // match*, unsigned, std::string
    "e_table_sit",                       // table*, player const*, unsigned
    "e_handle_command",                  // std::string, globals::byte_array
};

// The objects the references may name, made once, as the session would.
void set_up() {
    db::register_framework_events();
    db::partner* const partner = db::store::add_partner(1, "partner");
    db::store::add_player(partner, 1, "player");
    db::product* const poker = db::store::add_product(3, "poker");
    db::cash_game* const cash_game = db::store::add_cash_game(poker, 1, "cash game");
    db::store::add_table(cash_game, 1, "table");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    static bool const is_set_up = (set_up(), true);
    (void)is_set_up;
    if (size == 0) {
        return 0;
    }
    std::string const name = event_names[data[0] % std::size(event_names)];
    auto const input = fuzz_support::bytes_of(data + 1, size - 1);
    for (events::base_event* made : events::manager::create_events(name, true)) {
        std::unique_ptr<events::base_event> const event(made);
        fuzz_support::check_reading(*event, input);
    }
    return 0;
}
