#pragma once

#include <string>

#include <database/finder.h>
#include <database/kinds.h>
#include <database/settings.h>
#include <protocol/property_method.h>
#include <protocol/serializer.h>

namespace vantorin::database {

// The identity of an object that belongs to one of three owner kinds: one owner slot
// per kind, of which at most one is set, the id and the name. Each slot travels as
// the owner's finder through a method property over get_owner_N and set_owner; the
// owner finders held beside the slots keep the first identity given to each slot.
//
// Owners are not owned. Copies take the fields but register no properties of their
// own; the template file is read from xml_path when the finder is built.
template <typename O1, typename O2, typename O3>
class triple_parent_finder : public protocol::serializer {
public:
    triple_parent_finder(std::string const& owner_1_name, std::string const& owner_2_name,
                         std::string const& owner_3_name, std::string const& template_file)
        : protocol::serializer(xml_path + "/" + template_file) {
        add_owner_property(owner_1_name, &triple_parent_finder::get_owner_1,
                           &triple_parent_finder::template set_owner<O1>);
        add_owner_property(owner_2_name, &triple_parent_finder::get_owner_2,
                           &triple_parent_finder::template set_owner<O2>);
        add_owner_property(owner_3_name, &triple_parent_finder::get_owner_3,
                           &triple_parent_finder::template set_owner<O3>);
        add_property("id", &m_id);
        add_property("name", &m_name);
    }

    triple_parent_finder(triple_parent_finder const& other) = default;
    triple_parent_finder& operator=(triple_parent_finder const& other) = default;
    ~triple_parent_finder() override = default;

    globals::byte_array serialize(protocol::utilities::protocol_type type) const override {
        return protocol::serializer::serialize(type);
    }
    using protocol::serializer::serialize;

    // The object goes into the first slot, in the order O1, O2, O3, whose kind it has,
    // whatever the static type of the call; the other slots are cleared. The slot's
    // owner finder takes the object's identity only while it holds none. Null, or an
    // object of none of the three kinds, changes nothing.
    template <typename T>
    void set_owner(T* owner) {
        if (owner == nullptr) {
            return;
        }
        if (auto* const first = dynamic_cast<O1*>(owner)) {
            place(first, m_owner_1, m_finder_1);
        } else if (auto* const second = dynamic_cast<O2*>(owner)) {
            place(second, m_owner_2, m_finder_2);
        } else if (auto* const third = dynamic_cast<O3*>(owner)) {
            place(third, m_owner_3, m_finder_3);
        }
    }

    O1* get_owner_1() const { return m_owner_1; }
    O2* get_owner_2() const { return m_owner_2; }
    O3* get_owner_3() const { return m_owner_3; }

    // Same owner pointers, id and name; the owner finders take no part.
    bool operator==(triple_parent_finder const& other) const {
        return m_owner_1 == other.m_owner_1 && m_owner_2 == other.m_owner_2 &&
               m_owner_3 == other.m_owner_3 && m_id == other.m_id && m_name == other.m_name;
    }
    bool denotes_same(triple_parent_finder const& other) const { return *this == other; }

    typename O1::finder const& get_finder_1() const { return m_finder_1; }
    typename O2::finder const& get_finder_2() const { return m_finder_2; }
    typename O3::finder const& get_finder_3() const { return m_finder_3; }
    unsigned get_id() const { return m_id; }
    std::string const& get_name() const { return m_name; }
    void set_id(unsigned id) { m_id = id; }
    void set_name(std::string const& name) { m_name = name; }

private:
    template <typename O>
    void add_owner_property(std::string const& name, O* (triple_parent_finder::*getter)() const,
                            void (triple_parent_finder::*setter)(O*)) {
        create_property(name, new protocol::property_method<triple_parent_finder, O*>(
                                  protocol::property::serializer_pointer_type, name, this, getter,
                                  setter, true));
    }

    template <typename O>
    void place(O* owner, O*& slot, typename O::finder& identity) {
        m_owner_1 = nullptr;
        m_owner_2 = nullptr;
        m_owner_3 = nullptr;
        slot = owner;
        if (identity.get_id() == 0) {
            identity = owner->generate_finder();
        }
    }

    typename O1::finder m_finder_1;
    O1* m_owner_1 = nullptr;
    typename O2::finder m_finder_2;
    O2* m_owner_2 = nullptr;
    typename O3::finder m_finder_3;
    O3* m_owner_3 = nullptr;
    unsigned m_id = 0;
    std::string m_name;
};

// A table's identity: its cash game, tournament or cyclone distributor ("cyd"), id
// and name.
class table::finder : public triple_parent_finder<cash_game, tournament, cyclone_distributor> {
public:
    finder() : triple_parent_finder("cash_game", "tournament", "cyd", "table_finder.xml") {}

    // The owner set, as the container it is; null when none is.
    table_container* get_container() const {
        if (get_owner_1() != nullptr) {
            return get_owner_1();
        }
        if (get_owner_2() != nullptr) {
            return get_owner_2();
        }
        return get_owner_3();
    }
};

}  // namespace vantorin::database
