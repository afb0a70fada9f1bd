#include "command.h"

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <utility>

#include <fmt/format.h>
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <controller/command_events.h>
#include <controller/slave_core.h>
#include <database/finder.h>
#include <database/multi_parent_finder.h>
#include <database/store.h>
#include <events/base_event.h>
#include <events/manager.h>
#include <globals/exception.h>
#include <globals/outside_text.h>
#include <globals/vt_registrator.h>
#include <protocol/json_text.h>
#include <protocol/property.h>
#include <protocol/read_refusal.h>

namespace vantorin::controller::detail {
namespace {

using database::kind;
using database::store;
using globals::quoted_text;

[[noreturn]] void refuse(std::string const& reason) {
    throw globals::exception("Command refused: " + reason);
}

QJsonObject parse(globals::byte_array const& bytes) {
    if (bytes.size() > max_command_size) {
        refuse(fmt::format("{} bytes, more than {}", bytes.size(), max_command_size));
    }
    std::string fault;
    QJsonDocument const document =
        protocol::utilities::read_json_text(std::string_view(bytes.data(), bytes.size()), fault);
    if (document.isNull()) {
        refuse("no JSON - " + fault);
    }
    if (!document.isObject()) {
        refuse("no JSON object");
    }
    return document.object();
}

// A whole number from 0 to 2^32 - 1, as ids are.
unsigned read_id(QJsonObject const& owner, char const* key, char const* where) {
    QJsonValue const value = owner.value(QLatin1String(key));
    double const number = value.toDouble(-1.0);
    if (!value.isDouble() || !(number >= 0.0 && number <= 4294967295.0) ||
        std::floor(number) != number) {
        refuse(fmt::format("\"{}\" of \"{}\" is no id", key, where));
    }
    return static_cast<unsigned>(number);
}

QJsonObject member_object(QJsonObject const& owner, char const* key) {
    QJsonValue const value = owner.value(QLatin1String(key));
    if (!value.isObject()) {
        refuse(fmt::format("\"{}\" is no object", key));
    }
    return value.toObject();
}

kind container_kind(std::string const& owner) {
    if (owner == "cash_game") {
        return kind::cash_game;
    }
    if (owner == "tournament") {
        return kind::tournament;
    }
    if (owner == "cyclone_distributor") {
        return kind::cyclone_distributor;
    }
    refuse("unknown table owner " + quoted_text(owner));
}

// {"owner": kind, "owner_id": n, "id": n}, and "product" where containers of that
// kind and id stand under several products.
database::table* find_table(QJsonObject const& command) {
    QJsonObject const address = member_object(command, "table");
    std::string const owner = address.value(QLatin1String("owner")).toString().toStdString();
    kind const of = container_kind(owner);
    unsigned const owner_id = read_id(address, "owner_id", "table");
    unsigned const id = read_id(address, "id", "table");
    bool const has_product = address.contains(QLatin1String("product"));
    unsigned const product = has_product ? read_id(address, "product", "table") : 0;

    std::vector<database::object*> containers;
    for (database::object* candidate : store::find_all(of, owner_id)) {
        if (!has_product || candidate->get_owner()->get_id() == product) {
            containers.push_back(candidate);
        }
    }
    if (containers.size() > 1) {
        refuse(
            fmt::format("table owner {} of id {} stands under several products; name its "
                        "product",
                        owner, owner_id));
    }
    database::table* const found =
        containers.empty()
            ? nullptr
            : static_cast<database::table_container*>(containers.front())->get_table(id);
    if (found == nullptr) {
        refuse(fmt::format("unknown table. Owner - {}, Owner id - {}, Table id - {}", owner,
                           owner_id, id));
    }
    return found;
}

// {"partner": n, "id": n}; null when the command names no player.
database::player const* find_player(QJsonObject const& command) {
    if (!command.contains(QLatin1String("player"))) {
        return nullptr;
    }
    QJsonObject const address = member_object(command, "player");
    unsigned const partner_id = read_id(address, "partner", "player");
    unsigned const id = read_id(address, "id", "player");
    database::object const* const root = store::find(kind::root, nullptr, 0);
    database::object const* const partner =
        root != nullptr ? store::find(kind::partner, root, partner_id) : nullptr;
    auto const* const found = partner != nullptr ? store::find(kind::player, partner, id) : nullptr;
    if (found == nullptr) {
        refuse(fmt::format("unknown player. Partner id - {}, Player id - {}", partner_id, id));
    }
    return static_cast<database::player const*>(found);
}

std::string compact(QJsonValue const& value) {
    QByteArray const wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2).toStdString();
}

// The events of one firing, freed on every way out.
struct firing {
    std::vector<events::base_event*> events;
    ~firing() { events::manager::delete_events(events, 0); }
};

protocol::property* argument_property(events::base_event const& event, int number) {
    std::string const name = "argument_" + std::to_string(number);
    for (auto const& [registered, value] : event.properties()) {
        if (registered == name) {
            return value.get();
        }
    }
    return nullptr;
}

// Whether the argument is a reference to an object of kind K: its property resolves
// through K's finder.
template <typename K>
bool is_reference_to(protocol::property* argument) {
    return argument != nullptr &&
           argument->get_type() == protocol::property::serializer_pointer_type &&
           dynamic_cast<typename K::finder*>(argument->get_finder()) != nullptr;
}

// What a command needs to know of an event, the same for every event of its name:
// registered names keep their wrappers, and so their event class, for good.
struct event_shape {
    // The wrappers of the priorities in the order create_events makes their events:
    // the highest first, those missing passed over.
    std::vector<events::base_wrapper*> wrappers;
    int arity = 0;
    bool takes_table_first = false;
    bool takes_player = false;
    // The first argument a command value would go to that has no property; 0: none.
    int first_missing_argument = 0;

    int first_value() const { return takes_player ? 3 : 2; }
    int values() const { return arity - first_value() + 1; }
};

event_shape shape_of(std::string const& name, events::base_event const& made) {
    event_shape shape;
    auto const& wrappers = events::manager::m_event_wrappers_map.at(name);
    for (auto wrapper = wrappers.rbegin(); wrapper != wrappers.rend(); ++wrapper) {
        if (*wrapper != nullptr) {
            shape.wrappers.push_back(*wrapper);
        }
    }
    shape.arity = shape.wrappers.empty() ? 0 : shape.wrappers.front()->get_number_of_arguments();
    shape.takes_table_first = is_reference_to<database::table>(argument_property(made, 1));
    shape.takes_player =
        shape.arity >= 2 && is_reference_to<database::player>(argument_property(made, 2));
    for (int number = shape.first_value(); number <= shape.arity; ++number) {
        if (argument_property(made, number) == nullptr) {
            shape.first_missing_argument = number;
            break;
        }
    }
    return shape;
}

// The wrapper of the event's highest priority, whose event reads every command of
// the name; null when the name has none.
events::base_wrapper* highest_wrapper(std::string const& name) {
    auto const& wrappers = events::manager::m_event_wrappers_map.at(name);
    for (auto wrapper = wrappers.rbegin(); wrapper != wrappers.rend(); ++wrapper) {
        if (*wrapper != nullptr) {
            return *wrapper;
        }
    }
    return nullptr;
}

// Looked at once per event name, on the first command that raises it.
event_shape const& known_shape(std::string const& name, events::base_event const& made) {
    static std::map<std::string, event_shape, std::less<>> shapes;
    auto found = shapes.find(name);
    if (found == shapes.end()) {
        found = shapes.emplace(name, shape_of(name, made)).first;
    }
    return found->second;
}

// "the poker director (product 3)", or the product's number alone when it has no name.
std::string director_of(database::table const& table) {
    database::object const* const container = table.get_owner();
    database::object const* const product = container != nullptr ? container->get_owner() : nullptr;
    if (product == nullptr || product->get_name().empty()) {
        return fmt::format("the director of product {}", table.get_product_id());
    }
    return fmt::format("the {} director (product {})", product->get_name(), table.get_product_id());
}

// A command value in a message: its compact JSON with what JSON leaves raw escaped, cut
// as quoted_text cuts.
std::string shown_argument(std::string const& text) {
    std::size_t constexpr shown = globals::quoted_text_limit;
    std::string const cut = text.size() <= shown ? "" : fmt::format("... ({} bytes)", text.size());
    return globals::printable_text(text, shown) + cut;
}

// The command's "args" item of that index refused by the event's argument of that
// number, named as the command has it: "args[0]", and within a record the value
// refused ("args[0].values[1]"), with what it takes.
[[noreturn]] void refuse_argument(command const& read, int index, int number,
                                  protocol::read_refusal_watch const& refusal) {
    std::string const item = fmt::format("args[{}]", index);
    std::string const argument = "argument_" + std::to_string(number);
    std::string const& member = refusal.member();
    if (member.compare(0, argument.size(), argument) != 0 || refusal.wanted().empty()) {
        refuse(fmt::format("event {} refuses {}: {}", quoted_text(read.event), item,
                           shown_argument(read.arguments[static_cast<std::size_t>(index)])));
    }
    refuse(fmt::format("event {} refuses a value: {}{} takes {}, not {}", quoted_text(read.event),
                       item, member.substr(argument.size()), refusal.wanted(), refusal.given()));
}

command resolve(globals::byte_array const& bytes) {
    QJsonObject const object = parse(bytes);
    command read;
    read.event = object.value(QLatin1String("event")).toString().toStdString();
    read.table = find_table(object);
    if (!is_command_event(read.event, read.table->get_product_id()) ||
        events::manager::m_event_wrappers_map.count(read.event) == 0) {
        refuse("event " + quoted_text(read.event) + " is no table action or step of " +
               director_of(*read.table));
    }
    read.player = find_player(object);
    QJsonValue const arguments = object.value(QLatin1String("args"));
    if (!arguments.isUndefined() && !arguments.isArray()) {
        refuse("\"args\" is no array");
    }
    for (QJsonValue const& argument : arguments.toArray()) {
        read.arguments.push_back(compact(argument));
    }
    return read;
}

// What one firing sets in each of its events: the table, the player and the
// command's values. The first event reads each value from its text,
// {"argument_<number>": value}; the others take a copy of what the first read.
struct event_arguments {
    command const& read;
    bool takes_player = false;
    int first_value = 2;
    std::vector<globals::byte_array> texts;
    // Each value as the first event read it; null where its property gives none.
    std::vector<void const*> values_read = {};

    void set_references(events::base_event& event) const {
        event.set_argument_1_with_void_pointer(&read.table);
        if (takes_player) {
            event.set_argument_2_with_void_pointer(&read.player);
        }
    }

    void read_first(events::base_event& first) {
        set_references(first);
        for (std::size_t index = 0; index < texts.size(); ++index) {
            read_value(first, index);
            protocol::property* const value = argument_property(first, number_of(index));
            values_read.push_back(value != nullptr ? value->get_data() : nullptr);
        }
    }

    void fill(events::base_event& event) const {
        set_references(event);
        for (std::size_t index = 0; index < texts.size(); ++index) {
            void const* const value = values_read[index];
            if (value == nullptr) {
                read_value(event, index);
            } else if (number_of(index) == 2) {
                event.set_argument_2_with_void_pointer(value);
            } else {
                event.set_argument_3_with_void_pointer(value);
            }
        }
    }

private:
    int number_of(std::size_t index) const { return first_value + static_cast<int>(index); }

    void read_value(events::base_event& event, std::size_t index) const {
        globals::byte_array value_text = texts[index];
        protocol::read_refusal_watch const refusal;
        if (!event.deserialize(value_text)) {
            refuse_argument(read, static_cast<int>(index), number_of(index), refusal);
        }
    }
};

void fire(command const& read) {
    firing made;
    events::base_wrapper* const highest = highest_wrapper(read.event);
    if (highest != nullptr) {
        made.events.push_back(highest->create_event(read.event, true));
    }
    if (made.events.empty() || made.events.front() == nullptr) {
        refuse("event " + quoted_text(read.event) + " has no objects");
    }
    events::base_event& first = *made.events.front();
    event_shape const& shape = known_shape(read.event, first);
    if (!shape.takes_table_first) {
        refuse("event " + quoted_text(read.event) + " takes no table first");
    }
    event_arguments arguments{read, shape.takes_player, shape.first_value(), {}};
    if (shape.takes_player != (read.player != nullptr)) {
        refuse("event " + quoted_text(read.event) +
               (shape.takes_player ? " needs a player" : " takes no player"));
    }
    int const values = shape.values();
    if (static_cast<int>(read.arguments.size()) != values) {
        refuse(fmt::format("event {} takes {} arguments after the table and player, not {}",
                           quoted_text(read.event), values, read.arguments.size()));
    }
    if (shape.first_missing_argument != 0) {
        refuse(fmt::format("argument {} of event {} cannot come in a command",
                           shape.first_missing_argument, quoted_text(read.event)));
    }
    // One value read at a time, so that a refusal names the value refused.
    for (int index = 0; index < values; ++index) {
        arguments.texts.emplace_back(fmt::format("{{\"argument_{}\":{}}}",
                                                 arguments.first_value + index,
                                                 read.arguments[static_cast<std::size_t>(index)]));
    }

    // Every event of the firing takes the same values, so the first one's read
    // decides for all before any is notified. The events of the other priorities
    // are made just before their turn, and only where a listener is joined by then,
    // and take copies of the first one's values: the step records of a command are
    // read once, not once per priority, and made only for those who hear them.
    arguments.read_first(first);
    vt_registrator::push_event(read.event);
    first.notify();
    for (std::size_t index = 1; index < shape.wrappers.size(); ++index) {
        events::base_wrapper* const wrapper = shape.wrappers[index];
        if (wrapper->get_number_of_joins() == 0) {
            continue;
        }
        events::base_event* const event = wrapper->create_event(read.event, true);
        if (event == nullptr) {
            continue;
        }
        made.events.push_back(event);
        arguments.fill(*event);
        event->notify();
    }
}

refusal_listener& refusal_heard() {
    static refusal_listener listener;
    return listener;
}

// A broken rule on the way is told to the refusal listener before it goes on.
template <typename Work>
auto telling_refusals(Work&& work) {
    try {
        return work();
    } catch (globals::exception const& error) {
        if (refusal_heard()) {
            refusal_heard()(error.message());
        }
        throw;
    }
}

}  // namespace

command read_command(globals::byte_array const& bytes) {
    return telling_refusals([&bytes] { return resolve(bytes); });
}

void raise_command(command const& read) {
    telling_refusals([&read] { fire(read); });
}

}  // namespace vantorin::controller::detail

namespace vantorin::controller {

refusal_listener set_refusal_listener(refusal_listener listener) {
    return std::exchange(detail::refusal_heard(), std::move(listener));
}

}  // namespace vantorin::controller
