#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include <database/settings.h>
#include <database/step.h>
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
// included, has its own over its own fields after the Base's, and an assignment copies
// the fields and keeps the target's properties, as Base's assignment does. Records are
// made and copied far more often than anything looks at their properties, so they are
// built the first time something lists, finds, reads or writes them, in the order they
// would have had if built at once: making, copying and assigning a record allocate
// nothing for them. The template lies under vantorin::database::xml_path, read when a
// record is made (a copy keeps its original's): the session may set the folder after
// the library loads.
template <typename Values, typename Base = protocol::serializer>
class record : public Base, public Values {
public:
    record() {
        thread_local vantorin::database::template_under_xml_path record_template(
            Values::template_name);
        this->set_template_file(record_template.name());
        this->build_properties_on_first_look(&build_properties);
    }
    record(record const& other) : Base(other), Values(other) {
        this->build_properties_on_first_look(&build_properties);
    }
    record& operator=(record const& other) {
        Base::operator=(other);
        Values::operator=(other);
        return *this;
    }
    ~record() override = default;

    // Builds the properties now, if nothing has looked at them yet.
    void register_properties() { static_cast<void>(this->properties()); }

private:
    // The Base's own properties first, as its constructor would have registered them.
    static void build_properties(protocol::serializer& object) {
        auto& self = static_cast<record&>(object);
        if constexpr (std::is_base_of_v<vantorin::database::step, Base>) {
            Base::register_common_properties(object);
        }
        self.Values::register_fields(self);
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
