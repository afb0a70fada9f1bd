#include <protocol/serializer.h>

#include <algorithm>
#include <mutex>
#include <unordered_set>
#include <utility>

#include <globals/stack_tracer.h>

#include "json_form.h"

namespace protocol {

kept_name::kept_name() {
    static std::string const empty;
    m_text = &empty;
}

kept_name::kept_name(std::string const& text) : kept_name() {
    if (text.empty()) {
        return;
    }
    // Never shrinks nor ends, so a name stays valid for objects destroyed at exit.
    static std::mutex* const guard = new std::mutex;
    static std::unordered_set<std::string>* const kept = new std::unordered_set<std::string>;
    std::lock_guard<std::mutex> const lock(*guard);
    m_text = &*kept->insert(text).first;
}

serializer::serializer(std::string template_file) : m_template_file(template_file) {}

serializer::serializer(serializer const& other) : m_template_file(other.m_template_file) {}

// What a read in progress changed in this object cannot be put back any more. The
// deriving parts are gone: properties never built are not built now.
serializer::~serializer() {
    m_pending_builder = nullptr;
    json_form::forget_object(*this);
}

globals::byte_array serializer::serialize(utilities::protocol_type type) const {
    return json_form::write_object(properties(), type);
}

globals::byte_array serializer::serialize(std::string const& name,
                                          utilities::protocol_type type) const {
    return "{" + json_form::quoted(name) + ":" + json_form::write_object(properties(), type) + "}";
}

bool serializer::deserialize(globals::byte_array& bytes) {
    return json_form::read(*this, bytes, nullptr);
}

bool serializer::deserialize(globals::byte_array& bytes, std::string const& name) {
    return json_form::read(*this, bytes, &name);
}

void serializer::create_property(std::string const& name, property* value) {
    build_pending_properties();
    std::unique_ptr<property> owned(value);
    if (owned == nullptr) {
        stack_tracer_utility::record_entry(__LINE__, "protocol/src/serializer", "create_property");
        return;
    }
    auto const same_name = std::find_if(m_properties.begin(), m_properties.end(),
                                        [&name](auto const& entry) { return entry.first == name; });
    if (same_name != m_properties.end()) {
        json_form::forget(same_name->second.get());
        same_name->second = std::move(owned);
    } else {
        m_properties.emplace_back(name, std::move(owned));
    }
}

// Taken off before it runs: the builder registers through create_property.
void serializer::build_properties_now() const {
    property_builder const build = m_pending_builder;
    m_pending_builder = nullptr;
    // The properties point into the object's own fields, which its const-ness
    // does not cover.
    build(const_cast<serializer&>(*this));
}

}  // namespace protocol
