// The table's seat and a tournament's result row as the server sends them: the
// first input byte picks the record, the rest is read into it.
#include <cstddef>
#include <cstdint>

#include <database/player_result.h>
#include <database/seat.h>
#include <database/store.h>
#include <fuzz_support/reading.h>

namespace db = vantorin::database;

namespace {

// Players the records may refer to; made once, as the session would.
void make_store() {
    db::partner* const partner = db::store::add_partner(1, "partner");
    for (unsigned id = 1; id <= 3; ++id) {
        db::store::add_player(partner, id, "player");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    static bool const is_stored = (make_store(), true);
    (void)is_stored;
    if (size == 0) {
        return 0;
    }
    auto const input = fuzz_support::bytes_of(data + 1, size - 1);
    if (data[0] % 2 == 0) {
        db::table::seat seat;
        fuzz_support::check_reading(seat, input);
    } else {
        db::tournament_structures::player_result row;
        fuzz_support::check_reading(row, input);
    }
    return 0;
}
