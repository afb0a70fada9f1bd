#pragma once

#include <globals/byte_array.h>
#include <protocol/serializer.h>

namespace backgammon::tavla_ledger::detail {

// Reads bytes into a record whose lists have a fixed length: `read` applies the bytes,
// `has_shape` tells whether the lists still have their lengths, and `restore` reads the
// record's prior serialization back. A read that breaks the shape is undone and refused,
// so the record is either wholly read or unchanged.
template <typename Read, typename HasShape, typename Restore>
bool read_keeping_shape(protocol::serializer const& record, Read const& read,
                        HasShape const& has_shape, Restore const& restore) {
    globals::byte_array prior = record.serialize(protocol::utilities::json);
    if (!read()) {
        return false;
    }
    if (has_shape()) {
        return true;
    }
    restore(prior);
    return false;
}

}  // namespace backgammon::tavla_ledger::detail
