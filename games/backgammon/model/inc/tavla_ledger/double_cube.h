#pragma once

#include <cstdint>

#include <game_kit/record.h>

namespace backgammon::tavla_ledger {

// The fields of the doubling cube, on "double_cube.xml": where it lies and its value,
// registered as "place" (unsigned) and "value".
struct double_cube_values {
    // Stored and sent: any number the server sends is a place. The board sets only these.
    enum place_type : std::uint32_t {
        start_place = 0,
        doubled_place = 3,
        not_doubled_place = 4,
    };

    static constexpr char const* template_name = "double_cube.xml";

    place_type place = start_place;
    int value = 0;

    void register_fields(protocol::serializer& record);
};

// The doubling cube, a record held by the board and by every step. Every cube, a copy
// included, registers its properties over its own fields; assignment copies the fields and
// keeps the properties the target has.
class double_cube : public games::kit::record<double_cube_values> {};

}  // namespace backgammon::tavla_ledger
