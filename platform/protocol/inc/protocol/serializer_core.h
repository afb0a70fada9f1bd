#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <globals/byte_array.h>
#include <protocol/protocol_type.h>

namespace protocol {

class property;

// A template name kept once for the whole process, so that making, copying and
// assigning an object copies a pointer, never the text. The names are few (one per
// kind of object and template folder) and live until the process ends.
class kept_name {
public:
    kept_name();  // the empty name
    explicit kept_name(std::string const& text);
    std::string const& text() const { return *m_text; }

private:
    std::string const* m_text;
};

// An object of named, typed properties that reads and writes itself as compact JSON
// (one member per property, in registration order). Include <protocol/serializer.h>,
// which completes the class with add_property and add_collection.
//
// Properties point into the fields of the object that registered them, so a copy or
// an assignment never copies or aliases them: a copy starts with none, an assignment
// keeps the target's own. Construction and copying copy no text: the template's name
// is kept once.
//
// Threads: the const members may be called from several threads at once, the first
// look that builds pending properties included; anything else needs the caller's lock.
class serializer {
public:
    using property_list = std::vector<std::pair<std::string, std::unique_ptr<property>>>;

    explicit serializer(std::string template_file = std::string());
    serializer(serializer const& other);
    // Inline: records are assigned on the ranking's hot road.
    serializer& operator=(serializer const& other) {
        m_template_file = other.m_template_file;
        return *this;
    }

    virtual globals::byte_array serialize(utilities::protocol_type type) const;
    // {"<name>": <object>}
    virtual globals::byte_array serialize(std::string const& name,
                                          utilities::protocol_type type) const;
    // All or nothing: input that does not parse or fit (over 4 MiB, nested past 64, a
    // member named twice, a value its property cannot hold, a number that is not
    // finite) is refused with false and the object left as it was. Unknown members
    // are ignored, absent properties kept. A read costs in proportion to its input
    // and to what it changes. A protocol::read_refusal_watch learns which value was
    // refused.
    virtual bool deserialize(globals::byte_array& bytes);
    // Reads the member `name` of the bytes' object.
    virtual bool deserialize(globals::byte_array& bytes, std::string const& name);
    virtual ~serializer();

    // The template's name is only an identity: no file is read.
    std::string const& get_template_file() const { return m_template_file.text(); }
    void set_template_file(std::string const& template_file) {
        m_template_file = kept_name(template_file);
    }
    void set_template_file(kept_name template_file) { m_template_file = template_file; }

    // Takes ownership; a property of a name already present replaces (frees) the older.
    void create_property(std::string const& name, property* value);

    // Registers the field `data` as the property `name` (defined in <protocol/serializer.h>).
    template <typename T>
    void add_property(std::string const& name, T* data, bool flag = true);

    // Registers the container that the owner's `getter` returns as the list property
    // `name` of records, tag 9; `begin` and `end` are the container's own (defined in
    // <protocol/serializer.h>).
    template <typename Position, typename Container, typename Held, typename Owner>
    void add_collection(std::string const& name, Position (Container::*begin)(),
                        Position (Container::*end)(), Held* (Owner::*getter)(), bool flag);

    // The registered properties in order, those built on first look included.
    property_list const& properties() const {
        build_pending_properties();
        return m_properties;
    }

    // Registers properties on the object that `build` is given.
    using property_builder = void (*)(serializer& object);

protected:
    // For objects made often and seldom looked at: `build` registers properties the
    // first time anything lists, finds, writes or reads the object's properties, or
    // registers one of its own, so they stand in the order they would have had if
    // built now. A copy starts without it, as without properties. If `build` throws,
    // what it registered is removed and the next look runs it again.
    // Called while the object is made, before any other thread can see it.
    void build_properties_on_first_look(property_builder build) {
        m_pending_builder.store(build, std::memory_order_relaxed);
    }

private:
    // Lock-free once built: the acquire pairs with the release that ends the build,
    // so a thread that sees no builder pending sees every property it registered.
    void build_pending_properties() const {
        if (m_pending_builder.load(std::memory_order_acquire) != nullptr) {
            build_properties_now();
        }
    }
    void build_properties_now() const;
    void remove_properties_from(std::size_t first) noexcept;

    kept_name m_template_file;
    property_list m_properties;
    mutable std::atomic<property_builder> m_pending_builder{nullptr};
};

}  // namespace protocol
