#pragma once

#include <cstdint>

namespace protocol::utilities {

// The wire form asked of a serializer. Both give the same compact JSON here.
enum protocol_type : std::uint32_t { json = 0, text = 1 };

}  // namespace protocol::utilities
