#include <game_kit/pot.h>

#include <game_kit/record.h>

namespace games::kit {

void pot_fields::register_fields(protocol::serializer& record) {
    record.add_property("value", &value);
    add_list(record, "positions", this, &pot_fields::get_positions);
    add_list(record, "bets", this, &pot_fields::get_bets);
}

}  // namespace games::kit
