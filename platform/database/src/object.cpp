/*
 * Holds the identity shared by the model's objects, an owner, an id and a name, and orders objects
 * by it.
 */
#include <database/object.h>

#include <tuple>

namespace vantorin::database {

// The qualified call is needed: a plain serialize(type) would call this method again without end.
globals::byte_array serialization_saver::serialize(protocol::utilities::protocol_type type) const {
    return protocol::serializer::serialize(type);
}

globals::byte_array serialization_saver::serialize(std::string const& name,
                                                   protocol::utilities::protocol_type type) const {
    return protocol::serializer::serialize(name, type);
}

serialization_saver::~serialization_saver() = default;

object::object() = default;

object::object(object* owner, unsigned id, std::string const& name)
    : m_owner(owner), m_id(id), m_name(name) {}

object::object(object const& other) = default;

object& object::operator=(object const& other) = default;

object::~object() = default;

// Owners are compared by address, then id, then name, so siblings sort together by id, but the
// order among owners can differ between runs.
bool object::operator<(object const& other) const {
    return std::tie(m_owner, m_id, m_name) < std::tie(other.m_owner, other.m_id, other.m_name);
}

}  // namespace vantorin::database
