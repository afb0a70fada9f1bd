#include <gui/table_script.h>

#include <exception>
#include <optional>
#include <string_view>
#include <utility>

#include <fmt/format.h>
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <controller/slave_core.h>
#include <database/kinds.h>
#include <database/model_objects.h>
#include <database/options.h>
#include <database/seat.h>
#include <globals/byte_array.h>
#include <globals/exception.h>
#include <globals/logger.h>
#include <globals/outside_text.h>
#include <protocol/json_text.h>
#include <protocol/protocol_type.h>
#include <protocol/read_refusal.h>

#include "script_refusal.h"

namespace frontend::gui {
namespace {

namespace db = vantorin::database;

constexpr unsigned seka_product = 4;
constexpr int first_match = 1;
constexpr unsigned first_game = 1;

// The director of each product, poker first: the order they are bound in.
struct product_director {
    unsigned product;
    char const* library;
    // Whether the running match holds the seats' money, rather than the table.
    bool is_money_in_match;
};
product_director const directors[] = {
    {3, "holdem_director", true},
    {2, "tavla_director", false},
    {4, "trinka_director", false},
    {1, "pineapple_director", false},
};

bool is_money_in_match(unsigned product) {
    for (product_director const& director : directors) {
        if (director.product == product) {
            return director.is_money_in_match;
        }
    }
    return false;
}

using detail::refuse;

constexpr char unknown_exception[] = "unknown exception";

// Why the exception was thrown, whole: a globals::exception may quote outside text with
// a NUL byte in it, where its what() would stop.
std::string reason_of(std::exception const& error) {
    auto const* const broken_rule = dynamic_cast<globals::exception const*>(&error);
    return broken_rule != nullptr ? broken_rule->message() : error.what();
}

// Whether the text is one JSON value, of any kind: Qt's parser takes only an object
// or an array for a document, and a lone number or text for no JSON at all.
bool is_json_value(std::string const& text) {
    std::string fault;
    QJsonDocument const listed = protocol::utilities::read_json_text("[" + text + "]", fault);
    return listed.isArray() && listed.array().size() == 1;
}

// The JSON object of outside text; otherwise refused, `what` and why it is none.
QJsonObject json_object(std::string const& text, char const* what) {
    std::string fault;
    QJsonDocument const document = protocol::utilities::read_json_text(text, fault);
    if (document.isNull() && !is_json_value(text)) {
        refuse(fmt::format("{} is no JSON: {}", what, fault));
    }
    if (!document.isObject()) {
        refuse(fmt::format("{} is no JSON object", what));
    }
    return document.object();
}

// Our own objects' text: their JSON, or no document.
QJsonDocument parse_json(std::string const& text) {
    if (!protocol::utilities::is_parsable_json_text(text)) {
        return QJsonDocument();
    }
    return QJsonDocument::fromJson(QByteArray(text.data(), static_cast<int>(text.size())));
}

std::string compact(QJsonDocument const& document) {
    return document.toJson(QJsonDocument::Compact).toStdString();
}

// The object's serialization as it goes into the end line: its JSON, or null.
std::string serialized(protocol::serializer const* object) {
    if (object == nullptr) {
        return "null";
    }
    QJsonDocument const document = parse_json(object->serialize(protocol::utilities::json));
    return document.isObject() ? compact(document) : "null";
}

char const* owner_word(db::table const& table) {
    if (table.is_tournament_table()) {
        return "tournament";
    }
    return table.is_cyclone_table() ? "cyclone_distributor" : "cash_game";
}

// A JSON value of a command or of data as a reason shows it: text quoted, escaped and
// cut, a list or an object by its kind.
std::string shown(QJsonValue const& value) {
    switch (value.type()) {
        case QJsonValue::String:
            return globals::quoted_text(value.toString().toStdString());
        case QJsonValue::Double:
            return fmt::format("{}", value.toDouble());
        case QJsonValue::Bool:
            return value.toBool() ? "true" : "false";
        case QJsonValue::Array:
            return "a list";
        case QJsonValue::Object:
            return "an object";
        default:
            return "null";
    }
}

// Where a value shows as another kind than the one wanted: "7" and 7 look alike.
char const* kind_note(QJsonValue const& given) {
    switch (given.type()) {
        case QJsonValue::String:
            return " (text)";
        case QJsonValue::Double:
            return " (a number)";
        default:
            return "";
    }
}

char const* kind_word(QJsonValue const& wanted) {
    return wanted.isString() ? "the text " : "the number ";
}

// Why the command's "table" does not name the slave's own table, member by member as
// the address is written (its owner's kind and id, its id, its product where given);
// "" when it does.
std::string address_fault(QJsonObject const& command, db::table const& table,
                          std::string const& slave_name) {
    QJsonValue const address = command.value(QLatin1String("table"));
    if (address.isUndefined()) {
        return "the command has no table member";
    }
    if (!address.isObject()) {
        return fmt::format("the command's table is {}, not an object", shown(address));
    }
    struct member {
        char const* name;
        QJsonValue wanted;
        bool is_optional;
    };
    member const members[] = {
        {"owner", QLatin1String(owner_word(table)), false},
        {"owner_id", static_cast<double>(table.get_owner()->get_id()), false},
        {"id", static_cast<double>(table.get_id()), false},
        {"product", static_cast<double>(table.get_product_id()), true},
    };
    QJsonObject const fields = address.toObject();
    for (member const& each : members) {
        QJsonValue const given = fields.value(QLatin1String(each.name));
        if (given == each.wanted || (given.isUndefined() && each.is_optional)) {
            continue;
        }
        if (given.isUndefined()) {
            return fmt::format("the command's table has no {}, but {}'s table has {}", each.name,
                               slave_name, shown(each.wanted));
        }
        bool const is_same_kind = given.type() == each.wanted.type();
        return fmt::format("the command's table.{} is {}{}, but {}'s table has {}{}", each.name,
                           shown(given), is_same_kind ? "" : kind_note(given), slave_name,
                           is_same_kind ? "" : kind_word(each.wanted), shown(each.wanted));
    }
    return std::string();
}

char const* object_word(script_object object) {
    switch (object) {
        case script_object::board:
            return "board";
        case script_object::match:
            return "match";
        case script_object::game:
            return "game";
        case script_object::options:
            return "options";
    }
    return "";
}

// The object of the table that data of that kind is read into; null when it has none.
protocol::serializer const* object_of(db::table const& table, script_object object) {
    db::match const* const match = table.get_match(0);
    switch (object) {
        case script_object::board:
            return table.get_board(0);
        case script_object::match:
            return match;
        case script_object::game:
            return match != nullptr ? match->get_game(0) : nullptr;
        case script_object::options:
            return table.get_table_options(0);
    }
    return nullptr;
}

// Why the object refused the data. A number of seats the options cannot take is
// told with the range they take, which the read learns only as a refusal.
std::string data_fault(protocol::read_refusal_watch const& refusal, script_object object,
                       QJsonObject const& data) {
    constexpr char seats[] = "number_of_seats";
    if (object != script_object::options || refusal.member() != seats) {
        return refusal.describe();
    }
    return fmt::format("{} takes a whole number from 0 to {}, not {}", seats,
                       db::table_options::max_number_of_seats,
                       shown(data.value(QLatin1String(seats))));
}

// What each seat of the table holds: the match's balance where the match holds the
// money, else the table's.
std::string balances_of(db::table const& table, db::match const* money_holder) {
    QJsonArray balances;
    for (unsigned seat = 1; seat <= table.get_seats()->size(); ++seat) {
        balances.append(money_holder != nullptr ? money_holder->get_balance(seat)
                                                : table.get_balance(seat));
    }
    return compact(QJsonDocument(balances));
}

// Whether the command raises a step: the games' step events end so.
bool is_step_command(QJsonObject const& command) {
    QString const event = command.value(QLatin1String("event")).toString();
    return event.endsWith(QLatin1String("_step"));
}

// Whether the board lists seats, and none: a step then finds no seat to change.
bool has_no_seats(db::board const& board) {
    QJsonDocument const document = parse_json(board.serialize(protocol::utilities::json));
    QJsonValue const seats = document.object().value(QLatin1String("seats"));
    return seats.isArray() && seats.toArray().isEmpty();
}

}  // namespace

table_script_player::table_script_player(std::string director_folder, writer output, writer errors)
    : m_director_folder(std::move(director_folder)),
      m_output(std::move(output)),
      m_errors(std::move(errors)) {}

// The session tears down what is still open: slaves, tables, then the directors.
table_script_player::~table_script_player() = default;

void table_script_player::refuse_overlong_line() {
    ++m_line_number;
    report(fmt::format("a line longer than {} bytes", max_script_line));
}

void table_script_player::end_script() {
    m_has_failed = m_has_failed || !m_tables.empty();
    for (auto const& [id, table] : m_tables) {
        warn(
            fmt::format("table {}, opened on script line {}, was never ended and printed no "
                        "end line",
                        id, table.opened_on_line));
    }
}

void table_script_player::play(std::string const& line) {
    ++m_line_number;
    try {
        if (is_passed_over(line)) {
            return;
        }
        script_line const read = read_script_line(line);
        start();
        play_line(read);
    } catch (std::exception const& error) {
        report(reason_of(error));
    } catch (...) {
        report(unknown_exception);
    }
}

void table_script_player::report(std::string const& reason) {
    m_has_failed = true;
    warn(fmt::format("Script line {} refused: {}", m_line_number,
                     reason.empty() ? unknown_exception : reason));
}

void table_script_player::warn(std::string const& message) {
    // One line that drives no terminal, whatever text reached it; what its source
    // escaped already is not escaped twice.
    std::string const line = globals::printable_text(message);
    try {
        globals::logger->critical("{}", line);
    } catch (...) {
    }
    m_errors(line);
}

// The start-up order of the framework: session (events, store), then the directors.
void table_script_player::start() {
    if (m_session != nullptr) {
        return;
    }
    m_session = std::make_unique<session::table_session>();
    for (product_director const& director : directors) {
        try {
            session::director_binding const bound =
                session::load_director(director.library, m_director_folder);
            m_session->bind(bound);
            m_directors.emplace(director.product, bound);
        } catch (std::exception const& error) {
            m_has_failed = true;
            warn(fmt::format("Director {} not bound: {}", director.library, reason_of(error)));
        }
    }
}

void table_script_player::play_line(script_line const& line) {
    switch (line.verb) {
        case script_verb::table:
            open(line);
            break;
        case script_verb::command:
            command(line);
            break;
        case script_verb::update:
            update(line);
            break;
        case script_verb::end:
            end(line);
            break;
    }
}

// The table in the product's container 1, its match and, but for seka, its game;
// then the slave of its connection. A table that fails half way is closed again.
void table_script_player::open(script_line const& line) {
    auto const director = m_directors.find(line.product);
    if (director == m_directors.end()) {
        refuse(fmt::format("product {} has no director", line.product));
    }
    if (m_tables.count(line.table_id) != 0) {
        refuse(fmt::format("table {} is open already", line.table_id));
    }
    session::table_setup setup;
    setup.product = line.product;
    setup.container = line.container;
    setup.table_id = line.table_id;
    setup.seats = line.seats;
    if (!find_game_type(line.product, line.game_type, setup.game_type)) {
        refuse(fmt::format("product {} has no game type {}", line.product, line.game_type));
    }
    open_table opened;
    opened.product = line.product;
    opened.slave_name = fmt::format("table_{}", line.table_id);
    opened.opened_on_line = m_line_number;
    opened.table = m_session->open_table(setup);
    try {
        m_session->start_match(opened.table, first_match);
        if (line.product != seka_product) {
            m_session->start_game(opened.table, first_game);
        }
        opened.slave = m_session->connect(director->second, opened.slave_name);
    } catch (...) {
        m_session->close_table(opened.table);
        throw;
    }
    m_tables.emplace(line.table_id, std::move(opened));
}

table_script_player::open_table& table_script_player::live_table(unsigned table_id) {
    auto const found = m_tables.find(table_id);
    if (found == m_tables.end()) {
        refuse(fmt::format("table {} is not open", table_id));
    }
    return found->second;
}

table_script_player::open_table& table_script_player::slave_table(std::string const& slave_name) {
    for (auto& [id, table] : m_tables) {
        if (table.slave_name == slave_name) {
            return table;
        }
    }
    refuse("no slave " + globals::quoted_text(slave_name));
}

// The slave applies a command to whatever table it names: one for another table is
// refused here. What the slave drops comes back with its reason.
void table_script_player::command(script_line const& line) {
    open_table& commanded = slave_table(line.slave);
    QJsonObject const command = json_object(line.json, "the command");
    std::string const address = address_fault(command, *commanded.table, commanded.slave_name);
    if (!address.empty()) {
        refuse(address);
    }
    std::optional<std::string> const dropped =
        m_session->command(line.slave, globals::byte_array(line.json));
    if (dropped) {
        refuse(*dropped);
    }
    if (is_step_command(command)) {
        check_board_seats(commanded);
    }
}

// Told once a table: the board data comes with an update line, and until then the
// steps find no seats.
void table_script_player::check_board_seats(open_table& table) {
    if (table.is_board_checked) {
        return;
    }
    db::board const* const board = table.table->get_board(0);
    if (board == nullptr) {
        return;
    }
    table.is_board_checked = true;
    if (has_no_seats(*board)) {
        warn(
            fmt::format("Script line {}: the board of table {} has no seats: send its board "
                        "data first",
                        m_line_number, table.table->get_id()));
    }
}

void table_script_player::update(script_line const& line) {
    open_table const& updated = live_table(line.table_id);
    db::table* const table = updated.table;
    if (object_of(*table, line.object) == nullptr) {
        bool const is_seka_game =
            updated.product == seka_product && line.object == script_object::game;
        refuse(fmt::format("table {} refused the data: {} has no {}", line.table_id,
                           is_seka_game ? "a seka table" : "the table", object_word(line.object)));
    }
    globals::byte_array const data(line.json);
    protocol::read_refusal_watch const refusal;
    bool is_read = false;
    switch (line.object) {
        case script_object::board:
            is_read = m_session->update_board(table, data);
            break;
        case script_object::match:
            is_read = m_session->update_match(table, data);
            break;
        case script_object::game:
            is_read = m_session->update_game(table, data);
            break;
        case script_object::options:
            is_read = m_session->update_options(table, data);
            break;
    }
    if (!is_read) {
        QJsonObject const given = json_object(line.json, "the data");
        refuse(fmt::format(
            "table {} refused the data{}", line.table_id,
            refusal.has_refusal() ? ": " + data_fault(refusal, line.object, given) : ""));
    }
}

// What the hand left, read before it ends. The balances as they stand: a running
// match that holds the money gives its seats' balances; else the table's, read
// after the match ends, as its end may settle them.
void table_script_player::end(script_line const& line) {
    open_table const ended = live_table(line.table_id);
    db::match const* const match = ended.table->get_match(0);
    std::string const board = serialized(ended.table->get_board(0));
    std::string const match_data = serialized(match);
    std::string const game = serialized(match != nullptr ? match->get_game(0) : nullptr);
    bool const is_match_balance = match != nullptr && is_money_in_match(ended.product);
    std::string balances = is_match_balance ? balances_of(*ended.table, match) : "";
    m_session->end_match(ended.table);
    if (!is_match_balance) {
        balances = balances_of(*ended.table, nullptr);
    }

    m_tables.erase(line.table_id);
    m_session->disconnect(ended.slave);
    m_session->close_table(ended.table);
    m_output(
        fmt::format(R"({{"table":{},"product":{},"board":{},"match":{},"game":{},"balances":{}}})",
                    line.table_id, ended.product, board, match_data, game, balances));
}

}  // namespace frontend::gui
