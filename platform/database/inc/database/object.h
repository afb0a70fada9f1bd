#pragma once

#include <string>

#include <globals/byte_array.h>
#include <protocol/protocol_type.h>
#include <protocol/serializer_core.h>

namespace vantorin::database {

// The serializer under every model object; it only forwards both serializations.
class serialization_saver : public protocol::serializer {
public:
    using protocol::serializer::serializer;
    globals::byte_array serialize(protocol::utilities::protocol_type type) const override;
    globals::byte_array serialize(std::string const& name,
                                  protocol::utilities::protocol_type type) const override;
    ~serialization_saver() override;
};

// A model object: its owner (not owned), its id and its name, and no properties.
// Objects are ordered by owner, id and name, so they can key listener filters.
class object : public serialization_saver {
public:
    object();
    object(object* owner, unsigned id, std::string const& name);
    object(object const& other);
    object& operator=(object const& other);
    ~object() override;

    bool operator<(object const& other) const;

    object* get_owner() const { return m_owner; }
    unsigned get_id() const { return m_id; }
    std::string const& get_name() const { return m_name; }

protected:
    // For kinds whose id travels as a property of their own (a game type's).
    void set_id(unsigned id) { m_id = id; }

private:
    object* m_owner = nullptr;
    unsigned m_id = 0;
    std::string m_name;
};

}  // namespace vantorin::database
