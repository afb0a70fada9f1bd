#pragma once

#include <string>

#include <database/kinds.h>
#include <database/settings.h>
#include <protocol/serializer.h>

namespace vantorin::database {

// The identity of a model object in a form that travels: the parent's identity and
// a pointer to the parent (not owned), the object's id and its name. The parent
// pointer, "id" and "name" are properties; the parent pointer is a reference, so it
// travels as the parent's own finder and is resolved again on reading.
//
// Copies take the fields but register no properties of their own (player::finder
// excepted); the template file is read from xml_path when the finder is built.
template <typename P>
class finder : public protocol::serializer {
public:
    finder(std::string const& parent_name, std::string const& template_file)
        : protocol::serializer(xml_path + "/" + template_file) {
        register_properties(parent_name);
    }

    finder(finder const& other) = default;
    finder& operator=(finder const& other) = default;
    ~finder() override = default;

    globals::byte_array serialize(protocol::utilities::protocol_type type) const override {
        return protocol::serializer::serialize(type);
    }
    globals::byte_array serialize(std::string const& name,
                                  protocol::utilities::protocol_type type) const override {
        return protocol::serializer::serialize(name, type);
    }

    // Two finders denote one object when their parents and ids are equal; the
    // names and the parents' finders take no part.
    bool denotes_same(finder const& other) const {
        return m_parent == other.m_parent && m_id == other.m_id;
    }

    typename P::finder const& get_parent_finder() const { return m_parent_finder; }
    P* get_parent() const { return m_parent; }
    unsigned get_id() const { return m_id; }
    std::string const& get_name() const { return m_name; }

    // The parent and its identity together.
    void set_parent(P* parent) {
        m_parent = parent;
        if (parent != nullptr) {
            m_parent_finder = parent->generate_finder();
        }
    }
    void set_id(unsigned id) { m_id = id; }
    void set_name(std::string const& name) { m_name = name; }

protected:
    void register_properties(std::string const& parent_name) {
        create_property(parent_name, new protocol::property_value<P*>(
                                         protocol::property::serializer_pointer_type, parent_name,
                                         &m_parent, true));
        add_property("id", &m_id);
        add_property("name", &m_name);
    }

private:
    typename P::finder m_parent_finder;
    P* m_parent = nullptr;
    unsigned m_id = 0;
    std::string m_name;
};

// The root's identity: there is one root, so its finder holds nothing.
class root::finder : public protocol::serializer {
public:
    finder() : protocol::serializer(xml_path + "/root_finder.xml") {}
    ~finder() override = default;

    bool denotes_same(finder const&) const { return true; }
};

class partner::finder : public database::finder<root> {
public:
    finder() : database::finder<root>("root", "partner_finder.xml") {}
};

class product::finder : public database::finder<root> {
public:
    finder() : database::finder<root>("root", "product_finder.xml") {}
};

// Its copies register their own properties over their own fields.
class player::finder : public database::finder<partner> {
public:
    finder() : database::finder<partner>("partner", "player_finder.xml") {}
    finder(finder const& other) : database::finder<partner>(other) {
        register_properties("partner");
    }
    finder& operator=(finder const& other) = default;
};

class cash_game::finder : public database::finder<product> {
public:
    finder() : database::finder<product>("product", "cash_game_finder.xml") {}
};

class tournament::finder : public database::finder<product> {
public:
    finder() : database::finder<product>("product", "tournament_finder.xml") {}
};

class cyclone_distributor::finder : public database::finder<product> {
public:
    finder() : database::finder<product>("product", "cyclone_distributor_finder.xml") {}
};

}  // namespace vantorin::database
