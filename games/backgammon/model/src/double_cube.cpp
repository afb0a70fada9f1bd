/*
 * Binds the cube's place and value to the names used in its serialised record.
 */
#include <tavla_ledger/double_cube.h>

namespace backgammon::tavla_ledger {

void double_cube_values::register_fields(protocol::serializer& record) {
    record.add_property("place", &place);
    record.add_property("value", &value);
}

}  // namespace backgammon::tavla_ledger
