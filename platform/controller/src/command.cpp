#include "command.h"

#include <cmath>
#include <memory>
#include <string_view>
#include <utility>

#include <fmt/format.h>
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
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
#include <globals/vt_registrator.h>
#include <protocol/json_text.h>
#include <protocol/property.h>

namespace vantorin::controller::detail {
namespace {

using database::kind;
using database::store;

// Outside text in a message: at most 64 bytes of it, and its length beyond that.
std::string excerpt(std::string const& text, char const* quote) {
    constexpr std::size_t shown = 64;
    if (text.size() <= shown) {
        return quote + text + quote;
    }
    return fmt::format("{}{}...{} ({} bytes)", quote, text.substr(0, shown), quote, text.size());
}

std::string quoted(std::string const& text) {
    return excerpt(text, "\"");
}

[[noreturn]] void refuse(std::string const& reason) {
    throw globals::exception("Command refused: " + reason);
}

QJsonObject parse(globals::byte_array const& bytes) {
    if (bytes.size() > max_command_size) {
        refuse(fmt::format("{} bytes, more than {}", bytes.size(), max_command_size));
    }
    if (!protocol::utilities::is_parsable_json_text(std::string_view(bytes.data(), bytes.size()))) {
        refuse("no JSON - nested too deep or a member named twice");
    }
    QJsonParseError error{};
    QJsonDocument const document =
        QJsonDocument::fromJson(QByteArray(bytes.data(), static_cast<int>(bytes.size())), &error);
    if (error.error != QJsonParseError::NoError) {
        refuse("no JSON - " + error.errorString().toStdString());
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
    refuse("unknown table owner " + quoted(owner));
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

int number_of_arguments(std::string const& event) {
    auto const& wrappers = events::manager::m_event_wrappers_map.at(event);
    for (events::base_wrapper const* wrapper : wrappers) {
        if (wrapper != nullptr) {
            return wrapper->get_number_of_arguments();
        }
    }
    return 0;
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

// The command's "args" item of that index refused by the event's argument of that
// number: named both ways, with what it holds.
[[noreturn]] void refuse_argument(command const& read, int index, int number) {
    refuse(fmt::format("event {} refuses \"args\" item {} (its argument {}): {}",
                       quoted(read.event), index + 1, number,
                       excerpt(read.arguments[static_cast<std::size_t>(index)], "")));
}

command resolve(globals::byte_array const& bytes) {
    QJsonObject const object = parse(bytes);
    command read;
    read.event = object.value(QLatin1String("event")).toString().toStdString();
    read.table = find_table(object);
    if (!is_command_event(read.event, read.table->get_product_id()) ||
        events::manager::m_event_wrappers_map.count(read.event) == 0) {
        refuse("event " + quoted(read.event) + " is no table action or step of " +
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

void fire(command const& read) {
    firing made{events::manager::create_events(read.event, true)};
    if (made.events.empty()) {
        refuse("event " + quoted(read.event) + " has no objects");
    }
    events::base_event const& first = *made.events.front();
    if (!is_reference_to<database::table>(argument_property(first, 1))) {
        refuse("event " + quoted(read.event) + " takes no table first");
    }
    int const arity = number_of_arguments(read.event);
    bool const takes_player =
        arity >= 2 && is_reference_to<database::player>(argument_property(first, 2));
    if (takes_player != (read.player != nullptr)) {
        refuse("event " + quoted(read.event) +
               (takes_player ? " needs a player" : " takes no player"));
    }
    int const first_value = takes_player ? 3 : 2;
    int const values = arity - first_value + 1;
    if (static_cast<int>(read.arguments.size()) != values) {
        refuse(fmt::format("event {} takes {} arguments after the table and player, not {}",
                           quoted(read.event), values, read.arguments.size()));
    }
    // One value read at a time, so that a refusal names the value refused.
    std::vector<std::string> texts;
    for (int index = 0; index < values; ++index) {
        int const number = first_value + index;
        if (argument_property(first, number) == nullptr) {
            refuse(fmt::format("argument {} of event {} cannot come in a command", number,
                               quoted(read.event)));
        }
        texts.push_back(fmt::format("{{\"argument_{}\":{}}}", number,
                                    read.arguments[static_cast<std::size_t>(index)]));
    }

    for (events::base_event* event : made.events) {
        event->set_argument_1_with_void_pointer(&read.table);
        if (takes_player) {
            event->set_argument_2_with_void_pointer(&read.player);
        }
        for (int index = 0; index < values; ++index) {
            globals::byte_array value_text(texts[static_cast<std::size_t>(index)]);
            if (!event->deserialize(value_text)) {
                refuse_argument(read, index, first_value + index);
            }
        }
    }

    vt_registrator::push_event(read.event);
    for (events::base_event* event : made.events) {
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
            refusal_heard()(error.what());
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
