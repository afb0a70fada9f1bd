// Server commands for a table slave: the input is the command's bytes. Two table
// actions are allowed (one with a player and a number, one step-like with a text);
// the store holds tables of every container kind. A refused command throws
// globals::exception and must have raised nothing. An accepted one raises exactly
// the event it names, once, for the table and player it names, with the argument it
// carries where the command gives it plainly (a whole number, or a text). A refusal
// says why as the command has it: text that is no JSON by the parser's own error
// (or, where the parser would take it, by its nesting or a name given twice or
// holding an unpaired surrogate), a refused value by a place that "args" has. Every
// refusal and every JSON fault is one printable line, and Qt's parser keeps every
// member of a text the check before it lets through, under the names it compared.
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include <fmt/format.h>
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <controller/command_events.h>
#include <controller/slave.h>
#include <database/client_info.h>
#include <database/finder.h>
#include <database/kinds.h>
#include <database/multi_parent_finder.h>
#include <events/manager.h>
#include <fuzz_support/printable.h>
#include <fuzz_support/reading.h>
#include <globals/exception.h>
#include <globals/outside_text.h>
#include <protocol/json_text.h>
#include <session/table_session.h>

namespace db = vantorin::database;

namespace {

using fuzz_support::fail;
using fuzz_support::starts_with;

// What reached the actions' listeners.
struct action_listener {
    void take_action(db::table* table, db::player const* player, unsigned number) {
        ++actions;
        last_table = table;
        last_player = player;
        last_number = number;
    }
    void take_step(db::table const* table, std::string const& text) {
        ++steps;
        last_table = table;
        last_text = text;
    }

    int actions = 0;
    int steps = 0;
    db::table const* last_table = nullptr;
    db::player const* last_player = nullptr;
    unsigned last_number = 0;
    std::string last_text;
};

void register_actions() {
    events::manager::register_event<db::table*, db::player const*, unsigned>("e_fuzz_action");
    events::manager::register_event<db::table const*, std::string>("e_fuzz_step");
    vantorin::controller::allow_command_event("e_fuzz_action");
    vantorin::controller::allow_command_event("e_fuzz_step");
}

// A table by the words of a command: owner, owner id, table id and product.
using table_address = std::tuple<std::string, unsigned, unsigned, unsigned>;

struct store_tables {
    session::table_session tables;
    std::map<table_address, db::table const*> by_address;
};

store_tables& opened() {
    static auto* const made = [] {
        auto* const store = new store_tables;
        register_actions();
        std::pair<session::container_kind, char const*> const kinds[] = {
            {session::container_kind::cash_game, "cash_game"},
            {session::container_kind::tournament, "tournament"},
            {session::container_kind::cyclone, "cyclone_distributor"}};
        unsigned table_id = 1;
        for (unsigned product = 1; product <= 4; ++product) {
            for (auto const& [kind, owner] : kinds) {
                session::table_setup setup;
                setup.product = product;
                setup.container = kind;
                setup.table_id = table_id++;
                setup.seats = {{11, true}, {12, true}};
                store->by_address[{owner, setup.container_id, setup.table_id, product}] =
                    store->tables.open_table(setup);
            }
        }
        return store;
    }();
    return *made;
}

action_listener& listener() {
    static action_listener* const made = [] {
        using events::manager;
        using quillon::generic::int_to_type;
        auto* const joined = new action_listener;
        manager::join(manager::event_type_coordinator<int_to_type<3>>("e_fuzz_action"),
                      &action_listener::take_action, joined, manager::normal);
        manager::join(manager::event_type_coordinator<int_to_type<2>>("e_fuzz_step"),
                      &action_listener::take_step, joined, manager::normal);
        return joined;
    }();
    return *made;
}

// The one table the command's address names, or null.
db::table const* named_table(QJsonObject const& command) {
    QJsonObject const address = command.value("table").toObject();
    std::string const owner = address.value("owner").toString().toStdString();
    double const owner_id = address.value("owner_id").toDouble(-1.0);
    double const id = address.value("id").toDouble(-1.0);
    bool const has_product = address.contains("product");
    double const product = address.value("product").toDouble(-1.0);
    db::table const* found = nullptr;
    for (auto const& [at, table] : opened().by_address) {
        auto const& [at_owner, at_owner_id, at_id, at_product] = at;
        if (at_owner == owner && at_owner_id == owner_id && at_id == id &&
            (!has_product || at_product == product)) {
            if (found != nullptr) {
                return nullptr;
            }
            found = table;
        }
    }
    return found;
}

db::player const* named_player(QJsonObject const& command) {
    if (!command.contains("player")) {
        return nullptr;
    }
    QJsonObject const address = command.value("player").toObject();
    double const id = address.value("id").toDouble(-1.0);
    if (address.value("partner").toDouble(-1.0) != 1.0 || (id != 11.0 && id != 12.0)) {
        return nullptr;
    }
    return opened().tables.get_player(static_cast<unsigned>(id));
}

// The number a value gives plainly: a whole number within an unsigned, as a JSON
// number or as a text of digits; false when it gives none.
bool plain_number(QJsonValue const& value, unsigned& number) {
    double read = -1.0;
    if (value.isDouble()) {
        read = value.toDouble();
    } else if (value.isString()) {
        QString const text = value.toString();
        bool is_digits = !text.isEmpty() && text.size() <= 10;
        for (QChar const digit : text) {
            is_digits = is_digits && digit >= '0' && digit <= '9';
        }
        read = is_digits ? text.toDouble() : -1.0;
    }
    if (!(read >= 0.0 && read <= 4294967295.0) || std::floor(read) != read) {
        return false;
    }
    number = static_cast<unsigned>(read);
    return true;
}

void check_accepted(globals::byte_array const& bytes) {
    action_listener const& heard = listener();
    QJsonObject const command =
        QJsonDocument::fromJson(QByteArray(bytes.data(), static_cast<int>(bytes.size()))).object();
    std::string const event = command.value("event").toString().toStdString();
    bool const is_action = event == "e_fuzz_action";
    if (heard.actions + heard.steps != 1 || (is_action ? heard.actions : heard.steps) != 1) {
        fail("an accepted command did not raise its event exactly once",
             event + ": " + std::to_string(heard.actions) + " actions, " +
                 std::to_string(heard.steps) + " steps");
    }
    if (heard.last_table != named_table(command)) {
        fail("an accepted command raised its event for another table", bytes.to_string());
    }
    QJsonValue const argument = command.value("args").toArray().first();
    if (!is_action) {
        if (argument.isString() && heard.last_text != argument.toString().toStdString()) {
            fail("an accepted command raised another text than it carries", bytes.to_string());
        }
        return;
    }
    if (heard.last_player != named_player(command)) {
        fail("an accepted command raised its event for another player", bytes.to_string());
    }
    unsigned number = 0;
    if (plain_number(argument, number) && heard.last_number != number) {
        fail("an accepted command raised another number than it carries",
             std::to_string(heard.last_number) + " for " + bytes.to_string());
    }
}

// The refusal of a text that is no JSON gives the reader's fault: where the text has
// a shape Qt's parser may read (it loses memory over a repeated name), exactly the
// parser's syntax error; elsewhere, where it is told by the shape, a shape that is
// refused.
void check_no_json(globals::byte_array const& bytes, std::string const& fault) {
    bool const is_told_as_shape =
        starts_with(fault, "nested deeper than ") || starts_with(fault, "member \"");
    if (!protocol::utilities::is_parsable_json_text(bytes)) {
        if (!is_told_as_shape && fault.find(" at offset ") == std::string::npos) {
            fail("a command's JSON fault names no place", fault);
        }
        return;
    }
    QJsonParseError error{};
    QJsonDocument::fromJson(QByteArray(bytes.data(), static_cast<int>(bytes.size())), &error);
    std::string const told =
        fmt::format("{} at offset {}", error.errorString().toStdString(), error.offset);
    if (error.error == QJsonParseError::NoError || fault != told) {
        fail("a command's JSON fault was not told as the parser found it", fault);
    }
}

void check_refused(globals::byte_array const& bytes, std::string const& reason) {
    if (reason.find(" bytes, more than ") != std::string::npos) {
        return;
    }
    std::string const no_json = "Command refused: no JSON - ";
    std::string fault;
    QJsonDocument const document = protocol::utilities::read_json_text(bytes, fault);
    if (starts_with(reason, no_json)) {
        if (!document.isNull() || reason.substr(no_json.size()) != fault) {
            fail("a command refused as no JSON does not give the reader's fault", reason);
        }
        check_no_json(bytes, fault);
        return;
    }
    if (document.isNull()) {
        fail("a command that is no JSON was refused for another reason", reason);
    }
    // Only a registered event refuses a value, and its short name stands whole in the
    // message: text of the command's own that looks like a refusal is not one.
    std::string const event = document.object().value("event").toString().toStdString();
    std::string const value_start =
        "Command refused: event " + globals::quoted_text(event) + " refuses a value: args[";
    if (!starts_with(reason, value_start)) {
        return;
    }
    int const index = std::atoi(reason.c_str() + value_start.size());
    if (index < 0 || index >= document.object().value("args").toArray().size()) {
        fail("a refused value is named by a place that \"args\" lacks", reason);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    opened();
    action_listener& heard = listener();
    int connection = 0;
    vantorin::controller::slave slave(&connection, "fuzz_table_slave", "", db::client_info{});
    globals::byte_array command = fuzz_support::bytes_of(data, size);
    globals::byte_array const sent = command;
    fuzz_support::check_member_names(sent);
    fuzz_support::check_printable(protocol::utilities::json_text_fault(sent), "a JSON fault");
    heard = action_listener{};
    try {
        slave.handle_command(command);
    } catch (globals::exception const& error) {
        if (heard.actions + heard.steps != 0) {
            fail("a refused command raised its event");
        }
        fuzz_support::check_printable(error.what(), "a command's refusal");
        check_refused(sent, error.what());
        return 0;
    }
    check_accepted(sent);
    return 0;
}
