#pragma once

#include <cstdint>

#include <protocol/serializer.h>

namespace backgammon::tavla_ledger {

// The doubling cube: where it lies and its value. A record held by the board and by every
// step; it serializes as "place" (unsigned) and "value" on "double_cube.xml". Every cube, a
// copy included, registers its properties over its own fields; assignment copies the fields
// and keeps the properties the target has.
class double_cube : public protocol::serializer {
public:
    // Stored and sent: any number the server sends is a place. The board sets only these.
    enum place_type : std::uint32_t {
        start_place = 0,
        doubled_place = 3,
        not_doubled_place = 4,
    };

    double_cube();
    double_cube(double_cube const& other);
    double_cube& operator=(double_cube const& other);
    ~double_cube() override;

    place_type place = start_place;
    int value = 0;

private:
    void register_properties();
};

}  // namespace backgammon::tavla_ledger
