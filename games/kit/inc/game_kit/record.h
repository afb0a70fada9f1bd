#pragma once

#include <string>
#include <vector>

#include <database/settings.h>
#include <protocol/collection_wrapper.h>
#include <protocol/property_method.h>
#include <protocol/serializer.h>

namespace games::kit {

// A record of the wire protocol (a card, a step, a seat, a pot) over plain fields: Base,
// protocol::serializer or a framework record built on one, and Values, a copyable struct
// of the record's fields that says how they travel:
//
//     static constexpr char const* template_name = "card.xml";
//     void register_fields(protocol::serializer& record);  // its properties, in order
//
// Properties point into the fields, so they are never copied: every record, a copy
// included, registers its own over its own fields after the Base's, and an assignment
// copies the fields and keeps the target's properties, as Base's assignment does. The
// template lies under vantorin::database::xml_path, read at each registration: the
// session may set the folder after the library loads.
template <typename Values, typename Base = protocol::serializer>
class record : public Base, public Values {
public:
    record() { register_properties(); }
    record(record const& other) : Base(other), Values(other) { register_properties(); }
    record& operator=(record const& other) {
        Base::operator=(other);
        Values::operator=(other);
        return *this;
    }
    ~record() override = default;

    void register_properties() {
        this->set_template_file(vantorin::database::xml_path + "/" + Values::template_name);
        Values::register_fields(*this);
    }
};

// Registers the vector that `owner`'s getter returns as the list property `name` of
// `record`, tagged after its elements: numbers under their own tag, records as tag 9.
// Nothing of the list is read here: it is reached through the getter at each use.
template <typename Owner, typename Element>
void add_list(protocol::serializer& record, std::string const& name, Owner* owner,
              std::vector<Element>* (Owner::*getter)()) {
    using list = std::vector<Element>;
    record.create_property(
        name, protocol::make_collection(protocol::detail::tag_of<Element>(), name, &list::begin,
                                        &list::end, getter, owner, true)
                  .release());
}

// Registers the value that `owner`'s getter reads and its setter writes as the property
// `name` of `record`, tagged after its type.
template <typename Owner, typename T>
void add_method_property(protocol::serializer& record, std::string const& name, Owner* owner,
                         T (Owner::*getter)() const, void (Owner::*setter)(T)) {
    record.create_property(name, new protocol::property_method<Owner, T>(
                                     protocol::detail::tag_of<T>(), name, owner, getter, setter,
                                     true));
}

}  // namespace games::kit
