#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QString>

#include <globals/date_time.h>
#include <globals/exception.h>
#include <globals/logger.h>
#include <protocol/accessor_base.h>
#include <protocol/collection.h>
#include <protocol/property.h>

#include "json_form.h"
#include "json_shape.h"

namespace protocol::json_form {
namespace {

constexpr std::size_t max_input_size = 4 * 1024 * 1024;
constexpr int max_nesting = 64;
// Lists read from outside bytes never grow past this many elements.
constexpr int max_list_size = 65536;
// Integers above this lose digits in a JSON number (a double).
constexpr double max_exact_integer = 9007199254740992.0;

struct kept_list {
    accessor_base const* list;
    std::function<void()> put_back;
};

// What a read of nested objects shares on this thread: only the outermost read
// keeps the prior state, and a nested read that fails tells it through has_failed
// (a record's set cannot report a refusal). While the outermost read is applying,
// every list it changes, at any depth, is kept first in kept_lists. The state only
// points at them so that it needs no destructor: lists destroyed at exit, after the
// thread's own objects, can still ask it.
struct read_state {
    int depth = 0;
    bool has_failed = false;
    bool is_restoring = false;
    std::vector<kept_list>* kept_lists = nullptr;
};
thread_local read_state current_read;

// The outermost read keeps lists from its start to its end, whatever way it ends.
class keeping_scope {
public:
    keeping_scope() { current_read.kept_lists = &m_lists; }
    ~keeping_scope() {
        current_read.kept_lists = nullptr;
        current_read.is_restoring = false;
    }
    keeping_scope(keeping_scope const&) = delete;
    keeping_scope& operator=(keeping_scope const&) = delete;

private:
    std::vector<kept_list> m_lists;
};

class depth_guard {
public:
    depth_guard() { ++current_read.depth; }
    ~depth_guard() { --current_read.depth; }
    depth_guard(depth_guard const&) = delete;
    depth_guard& operator=(depth_guard const&) = delete;
};

// Only canonical base64 is read: whatever would not be written back the same way
// is refused instead of being decoded loosely.
std::optional<globals::byte_array> from_base64(QJsonValue const& value) {
    if (!value.isString()) {
        return std::nullopt;
    }
    QByteArray const text = value.toString().toLatin1();
    QByteArray const decoded = QByteArray::fromBase64(text);
    if (decoded.toBase64() != text) {
        return std::nullopt;
    }
    return globals::byte_array(decoded.toStdString());
}

// A reference travels as its object's finder; a list of references is not read.
bool is_reference(property const& value) {
    return !value.is_collection() && value.get_type() == property::serializer_pointer_type;
}

std::optional<QJsonObject> parse_object(globals::byte_array const& bytes, std::string const* name) {
    if (bytes.size() > max_input_size || !has_acceptable_shape(bytes, max_nesting)) {
        return std::nullopt;
    }
    QJsonParseError error{};
    QJsonDocument const document = QJsonDocument::fromJson(raw(bytes), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    if (name == nullptr) {
        return document.object();
    }
    QJsonValue const member = document.object().value(QString::fromStdString(*name));
    if (!member.isObject()) {
        return std::nullopt;
    }
    return member.toObject();
}

// The text a JSON number stands for, when a property of the tag can hold it exactly.
std::optional<std::string> number_text(property::type tag, double number) {
    if (!std::isfinite(number)) {
        return std::nullopt;
    }
    if (tag == property::real_type) {
        return fmt::format("{}", number);
    }
    if (number != std::trunc(number) || std::fabs(number) > max_exact_integer) {
        return std::nullopt;
    }
    return fmt::format("{:.0f}", number);
}

// A real must be finite: a NaN compares false with everything and would pass every
// money check. The object's own form is put back whatever it holds.
bool is_readable(property::type tag, globals::byte_array const& bytes) {
    try {
        switch (tag) {
            case property::boolean_type:
            case property::integer_type:
                bytes.to_int();
                break;
            case property::linteger_type:
                bytes.to_long_int();
                break;
            case property::uinteger_type:
                bytes.to_uint();
                break;
            case property::ullinteger_type:
                bytes.to_ulong_long_int();
                break;
            case property::real_type:
                return std::isfinite(bytes.to_double()) || current_read.is_restoring;
            default:
                globals::string_to_date_time(bytes.to_string());
                break;
        }
        return true;
    } catch (globals::exception const&) {
        return false;
    }
}

std::optional<globals::byte_array> scalar_bytes(property::type tag, QJsonValue const& value) {
    std::optional<std::string> text;
    if (value.isString()) {
        text = value.toString().toStdString();
    } else if (value.isDouble() && tag <= property::real_type) {
        text = number_text(tag, value.toDouble());
    }
    if (!text || !is_readable(tag, globals::byte_array(*text))) {
        return std::nullopt;
    }
    return globals::byte_array(*text);
}

std::optional<globals::byte_array> text_bytes(QJsonValue const& value) {
    if (value.isString()) {
        return globals::byte_array(value.toString().toUtf8().toStdString());
    }
    QJsonObject const wrapped = value.toObject();
    if (!value.isObject() || wrapped.size() != 1 || !wrapped.contains("b64")) {
        return std::nullopt;
    }
    return from_base64(wrapped.value("b64"));
}

// The bytes the property's set reads for the member's value (for a list: for one
// element); nullopt when the value is of the wrong JSON kind or unreadable for the
// property's tag.
std::optional<globals::byte_array> member_bytes(property const& target, QJsonValue const& value) {
    switch (target.get_type()) {
        case property::boolean_type:
        case property::integer_type:
        case property::linteger_type:
        case property::uinteger_type:
        case property::ullinteger_type:
        case property::real_type:
        case property::date_time_type:
            return scalar_bytes(target.get_type(), value);
        case property::string_type:
            return text_bytes(value);
        case property::stream_type:
            return from_base64(value);
        case property::serializer_type:
        case property::serializer_pointer_type:
            if (!value.isObject()) {
                return std::nullopt;
            }
            return globals::byte_array(
                QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact).toStdString());
        default:
            return std::nullopt;
    }
}

// Each element of a list member, converted by the list's tag. Lists of references
// are not read, and a list longer than max_list_size is refused before any element
// is converted.
std::optional<std::vector<globals::byte_array>> list_elements(property const& list,
                                                              QJsonValue const& value) {
    if (!value.isArray() || list.get_type() == property::serializer_pointer_type ||
        static_cast<collection const&>(list).get_accessor() == nullptr) {
        return std::nullopt;
    }
    QJsonArray const array = value.toArray();
    if (array.size() > max_list_size) {
        globals::logger->warn("Refused to read list '{}': {} elements, more than {}",
                              list.get_name(), array.size(), max_list_size);
        return std::nullopt;
    }
    std::vector<globals::byte_array> elements;
    elements.reserve(static_cast<std::size_t>(array.size()));
    for (QJsonValue const element : array) {
        std::optional<globals::byte_array> bytes = member_bytes(list, element);
        if (!bytes) {
            return std::nullopt;
        }
        elements.push_back(std::move(*bytes));
    }
    return elements;
}

struct pending_set {
    property* target;
    globals::byte_array bytes;
    bool is_null_reference = false;
    std::vector<globals::byte_array> elements = {};  // a list's, in order
};

// Overrides the elements the list holds, adds the rest and pops the surplus, so
// the inner vectors of a nested list keep their shape. The wrapper's temporaries
// are never used.
void read_list(property& list, std::vector<globals::byte_array>& elements) {
    accessor_base* const accessor = static_cast<collection&>(list).get_accessor();
    if (current_read.kept_lists != nullptr && !current_read.is_restoring) {
        current_read.kept_lists->push_back({accessor, accessor->keep_state()});
    }
    std::size_t const held = accessor->get_size();
    for (std::size_t index = 0; index < elements.size(); ++index) {
        if (index < held) {
            accessor->override_element(static_cast<unsigned>(index), &elements[index],
                                       list.get_type(), "");
        } else {
            accessor->add_element(&elements[index], list.get_type(), "");
        }
    }
    for (std::size_t surplus = elements.size(); surplus < held; ++surplus) {
        accessor->pop_element();
    }
}

// A reference reads its finder by look-up only, never creation; null clears it.
void read_reference(pending_set& change) {
    if (change.is_null_reference) {
        change.target->set(nullptr, "");
    } else {
        change.target->validate_if_possible(&change.bytes, "", "");
    }
}

// Every present member converted before anything is set; nullopt refuses the object.
std::optional<std::vector<pending_set>> plan_reading(serializer::property_list const& properties,
                                                     QJsonObject const& object) {
    std::vector<pending_set> plan;
    for (auto const& [name, target] : properties) {
        QJsonValue const value = object.value(QString::fromStdString(name));
        // Absent members keep their properties; null stands for a property without data,
        // or for a reference to nothing.
        if (value.isUndefined() || (value.isNull() && !is_reference(*target))) {
            continue;
        }
        if (value.isNull()) {
            plan.push_back({target.get(), globals::byte_array(), true});
            continue;
        }
        if (target->is_collection()) {
            std::optional<std::vector<globals::byte_array>> elements =
                list_elements(*target, value);
            if (!elements) {
                return std::nullopt;
            }
            plan.push_back({target.get(), {}, false, std::move(*elements)});
            continue;
        }
        std::optional<globals::byte_array> bytes = member_bytes(*target, value);
        if (!bytes) {
            return std::nullopt;
        }
        plan.push_back({target.get(), std::move(*bytes)});
    }
    return plan;
}

bool apply(std::vector<pending_set>& plan) {
    depth_guard const nested;
    try {
        for (auto& change : plan) {
            if (change.target->is_collection()) {
                read_list(*change.target, change.elements);
            } else if (is_reference(*change.target)) {
                read_reference(change);
            } else {
                change.target->set(&change.bytes, "");
            }
        }
        return true;
    } catch (...) {
        return false;
    }
}

bool refuse() {
    if (current_read.depth > 0) {
        current_read.has_failed = true;
    }
    return false;
}

// Re-reads the prior values, then puts every changed list back exactly, the last
// changed first. A list that a put-back destroys is forgotten before its turn.
void restore(serializer& target, globals::byte_array const& prior) {
    current_read.is_restoring = true;
    std::optional<QJsonObject> const object = parse_object(prior, nullptr);
    std::optional<std::vector<pending_set>> plan;
    if (object) {
        plan = plan_reading(target.properties(), *object);
    }
    bool const is_restored = plan && apply(*plan);
    std::vector<kept_list>& kept = *current_read.kept_lists;
    while (!kept.empty()) {
        kept_list const last = std::move(kept.back());
        kept.pop_back();
        last.put_back();
    }
    current_read.is_restoring = false;
    if (!is_restored) {
        globals::logger->error("Could not restore an object after a refused read: {}",
                               target.get_template_file());
    }
}

}  // namespace

void forget_list(accessor_base const* list) noexcept {
    std::vector<kept_list>* const kept = current_read.kept_lists;
    if (kept == nullptr) {
        return;
    }
    kept->erase(std::remove_if(kept->begin(), kept->end(),
                               [list](kept_list const& entry) { return entry.list == list; }),
                kept->end());
}

bool read(serializer& target, globals::byte_array const& bytes, std::string const* name) {
    try {
        std::optional<QJsonObject> const object = parse_object(bytes, name);
        std::optional<std::vector<pending_set>> plan;
        if (object) {
            plan = plan_reading(target.properties(), *object);
        }
        if (!plan) {
            return refuse();
        }
        if (plan->empty()) {
            return true;
        }
        if (current_read.depth > 0) {
            return apply(*plan) || refuse();
        }
        globals::byte_array const prior = write_object(target.properties(), utilities::json);
        keeping_scope const keeping;
        current_read.has_failed = false;
        bool const is_read = apply(*plan) && !current_read.has_failed;
        if (!is_read) {
            restore(target, prior);
        }
        current_read.has_failed = false;
        return is_read;
    } catch (...) {
        // Parsing, planning or keeping the prior state failed: nothing was changed.
        return refuse();
    }
}

}  // namespace protocol::json_form
