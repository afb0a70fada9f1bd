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
    m_pending_builder.store(nullptr, std::memory_order_relaxed);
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
    // Owned before the first look, which may throw.
    std::unique_ptr<property> owned(value);
    build_pending_properties();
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

namespace {

// Stands in the object's builder while it runs, so that the builder's own registrations
// on this thread do not start it again.
void building_now(serializer&) {}

// One lock for every first look: builds are short and rare next to the reads that
// follow them. Recursive, since a builder may take the first look at another object.
// Never destroyed, so objects that end at exit may still take it.
std::recursive_mutex& first_look_lock() {
    static std::recursive_mutex* const lock = new std::recursive_mutex;
    return *lock;
}

}  // namespace

// A thread that finds another building the same object waits for it to end; the
// properties then stand whole, or, if the build threw, the next look builds them. The
// properties point into the object's own fields, which its const-ness does not cover.
void serializer::build_properties_now() const {
    std::lock_guard<std::recursive_mutex> const lock(first_look_lock());
    property_builder const build = m_pending_builder.load(std::memory_order_relaxed);
    if (build == nullptr || build == &building_now) {
        return;
    }
    auto& self = const_cast<serializer&>(*this);
    std::size_t const standing = m_properties.size();
    m_pending_builder.store(&building_now, std::memory_order_relaxed);
    try {
        build(self);
    } catch (...) {
        // Half the properties would stand for the whole record: the next look builds
        // them all again, once and in order.
        self.remove_properties_from(standing);
        m_pending_builder.store(build, std::memory_order_relaxed);
        throw;
    }
    m_pending_builder.store(nullptr, std::memory_order_release);
}

void serializer::remove_properties_from(std::size_t first) noexcept {
    auto const removed = m_properties.begin() + static_cast<std::ptrdiff_t>(first);
    for (auto entry = removed; entry != m_properties.end(); ++entry) {
        json_form::forget(entry->second.get());
    }
    m_properties.erase(removed, m_properties.end());
}

}  // namespace protocol
