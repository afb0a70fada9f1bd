#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <utility>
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
#include <globals/outside_text.h>
#include <protocol/accessor_base.h>
#include <protocol/collection.h>
#include <protocol/property.h>
#include <protocol/read_refusal.h>

#include "change_log.h"
#include "json_form.h"
#include "json_shape.h"

// Reading is all or nothing. Every value is converted before anything is set; then
// the outermost read keeps, before each change, the way back to what it changes
// (a value's bytes, a reference's finder, a whole list) in a change log, and a
// refused read undoes the log. Nested records keep their own changes in the same
// log, so a read costs in proportion to its input and to what it changes, never
// to the size of the object it reads into.
//
// Outside bytes are checked before the parser sees them (size, nesting, repeated
// names) and every number must be finite. Putting a refused read back is never
// refused: it reads only what the object itself wrote.
namespace protocol::json_form {
namespace {

constexpr std::size_t max_input_size = 4 * 1024 * 1024;
constexpr int max_nesting = 64;
// Lists read from outside bytes never grow past this many elements.
constexpr int max_list_size = 65536;
// Integers above this lose digits in a JSON number (a double).
constexpr double max_exact_integer = 9007199254740992.0;

struct pending_set;

// The member that a read is applying now, for the reads nested in its set. A
// record read in place keeps its own changes; one read through a copy (a method
// property's getter and setter) is kept whole, in the form the copy had before
// its read, once the copy has ended.
struct applying_member {
    property* target = nullptr;
    // Whether reads nested in this member keep their changes: not in a list (kept
    // whole) nor in a reference's finder (a look-up key).
    bool is_kept_inside = false;
    bool is_record = false;
    // The record's own field, where a read in place reads into.
    void const* field = nullptr;
    // A nested read into something else, with that object's form before it.
    serializer const* copy = nullptr;
    globals::byte_array copy_prior;
    bool has_copy_ended = false;
    // The change being applied, with the objects its bytes were written from.
    pending_set const* change = nullptr;
    // The member whose read this one is nested in, and the element of this list
    // being read: the path a refusal names.
    applying_member const* outer = nullptr;
    int element = -1;
};

// What the reads on this thread share: the log of the outermost read (null when
// none runs), the member being applied, whether a nested read has failed (a
// record's set cannot report it) and whether a refused read is being put back.
// Plain pointers and flags, so that it needs no destructor: objects destroyed at
// exit, after the thread's own objects, can still ask it.
struct read_state {
    change_log* log = nullptr;
    applying_member* member = nullptr;
    bool has_failed = false;
    bool is_restoring = false;
};
thread_local read_state current_read;

// One member's change, converted and not yet set. A record's bytes are written
// again from its parsed object, which is kept with them: the record's own read,
// given those very bytes, takes the object instead of parsing them again.
struct pending_set {
    property* target;
    globals::byte_array bytes;
    bool is_null_reference = false;
    std::vector<globals::byte_array> elements = {};  // a list's, in order
    QJsonObject object = {};
    std::vector<QJsonObject> element_objects = {};  // a list of records', in order

    // The object the bytes were written from, when they are this change's own: a
    // set hands them on as they are, to be read.
    std::optional<QJsonObject> parsed(globals::byte_array const& given) const {
        if (&given == &bytes && !object.isEmpty()) {
            return object;
        }
        std::less<globals::byte_array const*> const is_before;
        if (!elements.empty() && element_objects.size() == elements.size() &&
            !is_before(&given, &elements.front()) && !is_before(&elements.back(), &given)) {
            auto const index = static_cast<std::size_t>(&given - &elements.front());
            return element_objects[index];
        }
        return std::nullopt;
    }
};

class log_scope {
public:
    explicit log_scope(change_log& log) {
        current_read.log = &log;
        current_read.has_failed = false;
    }
    ~log_scope() {
        current_read.log = nullptr;
        current_read.has_failed = false;
        current_read.is_restoring = false;
    }
    log_scope(log_scope const&) = delete;
    log_scope& operator=(log_scope const&) = delete;
};

class member_scope {
public:
    explicit member_scope(applying_member& member) : m_outer(current_read.member) {
        current_read.member = &member;
    }
    ~member_scope() { current_read.member = m_outer; }
    member_scope(member_scope const&) = delete;
    member_scope& operator=(member_scope const&) = delete;

private:
    applying_member* m_outer;
};

// A reference travels as its object's finder; a list of references is not read.
bool is_reference(property const& value) {
    return !value.is_collection() && value.get_type() == property::serializer_pointer_type;
}

// A member of the object read now, by its path from the outermost object read:
// "seats[1].bet".
std::string path_to(applying_member const* innermost, std::string const& name, int element) {
    std::vector<applying_member const*> chain;
    for (applying_member const* member = innermost; member != nullptr; member = member->outer) {
        chain.push_back(member);
    }
    std::string path;
    auto const add = [&path](std::string const& part, int index) {
        path += (path.empty() ? "" : ".") + part;
        if (index >= 0) {
            path += fmt::format("[{}]", index);
        }
    };
    for (auto member = chain.rbegin(); member != chain.rend(); ++member) {
        add((*member)->target->get_name(), (*member)->element);
    }
    add(name, element);
    return path;
}

// What a property of the tag takes, for a refusal.
char const* wanted_by(property::type tag) {
    switch (tag) {
        case property::boolean_type:
            return "a flag, a whole number";
        case property::integer_type:
            return "a whole number from -2147483648 to 2147483647";
        case property::linteger_type:
            return "a whole number of 64 bits";
        case property::uinteger_type:
            return "a whole number from 0 to 4294967295";
        case property::ullinteger_type:
            return "a whole number from 0 to 18446744073709551615";
        case property::real_type:
            return "a finite number";
        case property::string_type:
            return "a text";
        case property::stream_type:
            return "base64 text";
        case property::date_time_type:
            return "a date and time, as 2024-01-31T12:00:00.000Z";
        default:
            return "an object";
    }
}

// Outside JSON in a refusal: compact, with what JSON leaves raw escaped (its own escapes
// stay as they are), at most 64 bytes of it cut between characters.
std::string shown_value(QJsonValue const& value) {
    QByteArray const wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    std::string const text = wrapped.mid(1, wrapped.size() - 2).toStdString();
    constexpr std::size_t shown = globals::quoted_text_limit;
    return globals::printable_text(text, shown) + (text.size() <= shown ? "" : "...");
}

// Tells the watch, if one lives, which value was refused: the element of the member
// `name` of the object read inside `innermost` (the outermost object: null).
void note_refusal(applying_member const* innermost, std::string const& name, int element,
                  std::string wanted, std::string given) {
    read_refusal_watch* const watch = read_refusal_watch::innermost();
    if (watch == nullptr || watch->has_refusal() || current_read.is_restoring) {
        return;
    }
    watch->note(path_to(innermost, name, element), std::move(wanted), std::move(given));
}

// The same for a value of the object read now.
void note_refusal(std::string const& name, int element, std::string wanted, std::string given) {
    note_refusal(current_read.member, name, element, std::move(wanted), std::move(given));
}

// The member of that name; an ASCII name, as the properties' are, is looked up
// without a copy into a QString.
QJsonValue member_named(QJsonObject const& object, std::string const& name) {
    bool const is_ascii = std::all_of(name.begin(), name.end(),
                                      [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (is_ascii) {
        return object.value(QLatin1String(name.data(), static_cast<int>(name.size())));
    }
    return object.value(QString::fromStdString(name));
}

// Whether a read that starts now keeps its changes.
bool is_keeping_changes() {
    return current_read.log != nullptr && !current_read.is_restoring &&
           (current_read.member == nullptr || current_read.member->is_kept_inside);
}

// Limits are for outside bytes; putting a read back reads the object's own form. A
// read nested in a member being applied reads a part of a document whose shape was
// checked whole, written again by the reader itself: its shape is not checked again.
std::optional<QJsonObject> parse_object(globals::byte_array const& bytes, std::string const* name) {
    bool const is_checked_part = current_read.member != nullptr;
    if (!current_read.is_restoring &&
        (bytes.size() > max_input_size ||
         (!is_checked_part && !has_acceptable_shape(bytes, max_nesting)))) {
        return std::nullopt;
    }
    if (name == nullptr && is_checked_part && current_read.member->change != nullptr) {
        if (std::optional<QJsonObject> part = current_read.member->change->parsed(bytes)) {
            return part;
        }
    }
    QJsonParseError error{};
    QJsonDocument const document = QJsonDocument::fromJson(raw(bytes), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    if (name == nullptr) {
        return document.object();
    }
    QJsonValue const member = member_named(document.object(), *name);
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

globals::byte_array record_bytes(QJsonObject const& record) {
    return globals::byte_array(QJsonDocument(record).toJson(QJsonDocument::Compact).toStdString());
}

bool is_record_tag(property::type tag) {
    return tag == property::serializer_type || tag == property::serializer_pointer_type;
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
            return record_bytes(value.toObject());
        default:
            return std::nullopt;
    }
}

// Each element of a list member, converted by the list's tag. Lists of references
// are not read, and a list from outside longer than max_list_size is refused before
// any element is converted.
std::optional<std::vector<globals::byte_array>> list_elements(property const& list,
                                                              QJsonValue const& value) {
    if (!value.isArray()) {
        note_refusal(list.get_name(), -1, "a list", shown_value(value));
        return std::nullopt;
    }
    if (list.get_type() == property::serializer_pointer_type) {
        note_refusal(list.get_name(), -1, "no value: a list of references is not read",
                     shown_value(value));
        return std::nullopt;
    }
    if (static_cast<collection const&>(list).get_accessor() == nullptr) {
        return std::nullopt;
    }
    QJsonArray const array = value.toArray();
    if (array.size() > max_list_size && !current_read.is_restoring) {
        globals::logger->warn("Refused to read list '{}': {} elements, more than {}",
                              list.get_name(), array.size(), max_list_size);
        note_refusal(list.get_name(), -1, fmt::format("at most {} elements", max_list_size),
                     fmt::format("{}", array.size()));
        return std::nullopt;
    }
    std::vector<globals::byte_array> elements;
    elements.reserve(static_cast<std::size_t>(array.size()));
    for (QJsonValue const element : array) {
        std::optional<globals::byte_array> bytes = member_bytes(list, element);
        if (!bytes) {
            note_refusal(list.get_name(), static_cast<int>(elements.size()),
                         wanted_by(list.get_type()), shown_value(element));
            return std::nullopt;
        }
        elements.push_back(std::move(*bytes));
    }
    return elements;
}

// Every present member converted before anything is set; nullopt refuses the object.
std::optional<std::vector<pending_set>> plan_reading(serializer::property_list const& properties,
                                                     QJsonObject const& object) {
    std::vector<pending_set> plan;
    for (auto const& [name, target] : properties) {
        QJsonValue const value = member_named(object, name);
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
            if (is_record_tag(target->get_type())) {
                for (QJsonValue const element : value.toArray()) {
                    plan.back().element_objects.push_back(element.toObject());
                }
            }
            continue;
        }
        std::optional<globals::byte_array> bytes = member_bytes(*target, value);
        if (!bytes) {
            note_refusal(name, -1, wanted_by(target->get_type()), shown_value(value));
            return std::nullopt;
        }
        plan.push_back({target.get(), std::move(*bytes)});
        if (is_record_tag(target->get_type())) {
            plan.back().object = value.toObject();
        }
    }
    return plan;
}

// Overrides the elements the list holds, adds the rest and pops the surplus, so
// the inner vectors of a nested list keep their shape. The wrapper's temporaries
// are never used.
void read_list(property& list, std::vector<globals::byte_array>& elements) {
    accessor_base* const accessor = static_cast<collection&>(list).get_accessor();
    std::size_t const held = accessor->get_size();
    applying_member* const reading = current_read.member;
    for (std::size_t index = 0; index < elements.size(); ++index) {
        if (reading != nullptr && reading->target == &list) {
            reading->element = static_cast<int>(index);
        }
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
void read_reference(property& reference, globals::byte_array* finder) {
    if (finder == nullptr) {
        reference.set(nullptr, "");
    } else {
        reference.validate_if_possible(finder, "", "");
    }
}

// Keeps the way back to the member's value before its change. A list is kept
// whole (a nested list's grouping cannot be read back from its bytes); a record
// read in place keeps its own members' changes, so only its field is noted.
void keep_prior(change_log& log, applying_member& member) {
    property& target = *member.target;
    if (target.is_collection()) {
        accessor_base* const accessor = static_cast<collection&>(target).get_accessor();
        log.keep(accessor, accessor->keep_state());
    } else if (is_reference(target)) {
        if (target.is_null()) {
            log.keep(&target, [&target] { read_reference(target, nullptr); });
            return;
        }
        globals::byte_array finder = target.get_finder_serialization(utilities::json);
        log.keep(&target, [&target, finder]() mutable { read_reference(target, &finder); });
    } else if (member.is_record) {
        member.field = target.is_null() ? nullptr : target.get_data();
    } else if (!target.is_null()) {
        globals::byte_array prior = target.get(utilities::json, "");
        log.keep(&target, [&target, prior]() mutable { target.set(&prior, ""); });
    }
}

void apply_change(pending_set& change) {
    if (change.target->is_collection()) {
        read_list(*change.target, change.elements);
    } else if (is_reference(*change.target)) {
        read_reference(*change.target, change.is_null_reference ? nullptr : &change.bytes);
    } else {
        change.target->set(&change.bytes, "");
    }
}

// A record read through a copy is kept whole once the copy has ended: the copy's
// own changes ended with it.
void keep_copy_prior(applying_member& member) {
    property& target = *member.target;
    current_read.log->keep(&target, [&target, prior = std::move(member.copy_prior)]() mutable {
        target.set(&prior, "");
    });
}

bool apply_member(pending_set& change, bool is_keeping) {
    applying_member member;
    member.target = change.target;
    bool const is_list = change.target->is_collection();
    member.is_kept_inside = is_keeping && !is_list && !is_reference(*change.target);
    member.is_record = !is_list && change.target->get_type() == property::serializer_type;
    member.change = &change;
    member.outer = current_read.member;
    member_scope const applying(member);
    if (is_keeping) {
        keep_prior(*current_read.log, member);
    }
    bool is_applied = true;
    try {
        apply_change(change);
    } catch (...) {
        is_applied = false;
    }
    if (member.has_copy_ended) {
        keep_copy_prior(member);
    }
    bool const is_taken = is_applied && !current_read.has_failed;
    if (!is_taken) {
        // A value read inside it has named itself first; else its property refused it.
        note_refusal(member.outer, change.target->get_name(), member.element, "", "");
    }
    return is_taken;
}

bool apply(std::vector<pending_set>& plan) {
    bool const is_keeping = is_keeping_changes();
    try {
        for (auto& change : plan) {
            if (!apply_member(change, is_keeping)) {
                return false;
            }
        }
        return true;
    } catch (...) {
        return false;
    }
}

bool refuse() {
    if (current_read.log != nullptr && !current_read.is_restoring) {
        current_read.has_failed = true;
    }
    return false;
}

// A nested read into something other than the record's field reads into a copy:
// its form now is the record's value before the read.
void note_copy(serializer const& target) {
    applying_member* const member = current_read.member;
    if (member == nullptr || !member->is_record || member->copy != nullptr ||
        static_cast<void const*>(&target) == member->field) {
        return;
    }
    member->copy_prior = write_object(target.properties(), utilities::json);
    member->copy = &target;
}

// Puts back everything the refused read changed.
void restore(change_log& log, serializer const& target) {
    current_read.has_failed = false;
    current_read.is_restoring = true;
    bool const is_restored = log.undo_all();
    current_read.is_restoring = false;
    if (!is_restored) {
        globals::logger->error("Could not restore an object after a refused read: {}",
                               target.get_template_file());
    }
}

bool read_outermost(serializer const& target, std::vector<pending_set>& plan) {
    change_log log;
    log_scope const keeping(log);
    bool const is_read = apply(plan) && !current_read.has_failed;
    if (!is_read) {
        restore(log, target);
    }
    return is_read;
}

}  // namespace

void forget(void const* ended) noexcept {
    if (current_read.log != nullptr) {
        current_read.log->forget(ended);
    }
}

void forget_object(serializer const& ended) noexcept {
    if (current_read.log == nullptr) {
        return;
    }
    if (current_read.member != nullptr && current_read.member->copy == &ended) {
        current_read.member->has_copy_ended = true;
    }
    for (auto const& entry : ended.properties()) {
        current_read.log->forget(entry.second.get());
    }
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
        if (current_read.log == nullptr) {
            return read_outermost(target, *plan);
        }
        if (is_keeping_changes()) {
            note_copy(target);
        }
        return apply(*plan) || refuse();
    } catch (...) {
        // Parsing, planning or keeping the prior state failed: nothing was changed.
        return refuse();
    }
}

}  // namespace protocol::json_form
