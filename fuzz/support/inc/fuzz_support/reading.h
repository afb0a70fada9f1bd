#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <globals/byte_array.h>
#include <protocol/protocol_type.h>
#include <protocol/serializer.h>

// The invariants every fuzz target of a serializer's reading checks.
namespace fuzz_support {

// Ends the run as a finding: libFuzzer keeps the input that got here.
[[noreturn]] inline void fail(char const* what, std::string const& detail = "") {
    std::fprintf(stderr, "invariant broken: %s\n%s\n", what, detail.c_str());
    std::abort();
}

inline bool starts_with(std::string const& text, std::string const& start) {
    return text.compare(0, start.size(), start) == 0;
}

inline globals::byte_array bytes_of(std::uint8_t const* data, std::size_t size) {
    return globals::byte_array(std::string(reinterpret_cast<char const*>(data), size));
}

// Reads the input into `record`. A refused read must leave its serialization exactly
// as before; an accepted one must read back: write, read, write gives the same bytes.
inline void check_reading(protocol::serializer& record, globals::byte_array input) {
    auto const json = protocol::utilities::json;
    globals::byte_array const before = record.serialize(json);
    if (!record.deserialize(input)) {
        if (!(record.serialize(json) == before)) {
            fail("a refused read changed the record", before.to_string());
        }
        return;
    }
    globals::byte_array written = record.serialize(json);
    globals::byte_array const first = written;
    if (!record.deserialize(written)) {
        fail("the record refused its own form", first.to_string());
    }
    if (!(record.serialize(json) == first)) {
        fail("an accepted read does not round-trip", first.to_string());
    }
}

}  // namespace fuzz_support
