#include <trinka_ledger/table_history.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <database/seat.h>
#include <game_kit/number_text.h>
#include <game_kit/xml_depth.h>
#include <globals/byte_array.h>
#include <globals/config.h>
#include <globals/number_to_string.h>
#include <globals/stack_tracer.h>
#include <trinka_ledger/board.h>

namespace seka::trinka_ledger {

namespace {

char const* const source_file = "table_history";

enum class file_reading { missing, read, unreadable };

// Ids are plain decimal digits within 32 bits: no sign, blank or base prefix.
std::optional<std::uint32_t> decimal_id(QString const& text) {
    if (text.isEmpty() || text.size() > 10) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (QChar const c : text) {
        if (c.unicode() < '0' || c.unicode() > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c.unicode() - '0');
    }
    if (value > 0xFFFFFFFFU) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

QString text_of(std::map<std::string, std::string> const& data, std::string const& key) {
    auto const found = data.find(key);
    return found == data.end() ? QString() : QString::fromStdString(found->second);
}

// The file's bytes, or one past the size limit for a file that grew beyond it. Read in
// parts: a single read asks for a buffer of the whole limit, on every save and restore.
QByteArray read_within_limit(QFile& file) {
    qint64 const part_size = qint64{1} << 16;
    QByteArray bytes;
    while (bytes.size() <= table_history::max_file_size) {
        qint64 const wanted =
            std::min<qint64>(part_size, table_history::max_file_size + 1 - bytes.size());
        QByteArray const part = file.read(wanted);
        if (part.isEmpty()) {
            break;
        }
        bytes.append(part);
    }
    return bytes;
}

// Reads the hand-history document without changing the file. A file that cannot be
// opened or parsed, is past the size limit, nests deeper than the DOM can take or whose
// top element is not ROOT is unreadable.
file_reading read_history_document(QString const& path, QDomDocument& document) {
    QFileInfo const info(path);
    if (!info.exists()) {
        return file_reading::missing;
    }
    if (info.size() > table_history::max_file_size) {
        return file_reading::unreadable;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return file_reading::unreadable;
    }
    QByteArray const bytes = read_within_limit(file);
    if (bytes.size() > table_history::max_file_size || !games::kit::is_shallow_xml(bytes) ||
        !document.setContent(bytes) ||
        document.documentElement().tagName() != table_history::m_rootLabel) {
        return file_reading::unreadable;
    }
    return file_reading::read;
}

// Renames an unreadable file beside itself, never over another file, so that nothing
// of it is lost; false when it stays where it is.
bool set_aside(QString const& path) {
    QString const stamp = QDateTime::currentDateTimeUtc().toString("yyyyMMdd'T'HHmmss.zzz'Z'");
    QString const aside = path + ".damaged-" + stamp;
    for (int attempt = 1; attempt <= 100; ++attempt) {
        QString const target = attempt == 1 ? aside : aside + "-" + QString::number(attempt);
        if (!QFileInfo::exists(target)) {
            return QFile::rename(path, target);
        }
    }
    return false;
}

QDomElement table_element(QDomElement const& root, QString const& table_id) {
    for (QDomElement table = root.firstChildElement(table_history::m_tableLabel); !table.isNull();
         table = table.nextSiblingElement(table_history::m_tableLabel)) {
        if (table.attribute(table_history::m_idLabel) == table_id) {
            return table;
        }
    }
    return QDomElement();
}

}  // namespace

QString table_history::history_file_path() const {
    if (m_self_player_id <= 0) {
        return QString();
    }
    QString const data = globals::data_folder();
    if (data.isEmpty()) {
        return QString();
    }
    QString const own_id = QString::fromStdString(
        globals::number_to_string(static_cast<std::uint32_t>(m_self_player_id)));
    return QDir(QDir(data).filePath(m_history_root_path)).filePath(m_xml_path_template.arg(own_id));
}

void table_history::save_history_xml() {
    stack_tracer_utility::VTStackLoggerInserter scope(__LINE__, source_file, "save_history_xml", "",
                                                      "");
    vantorin::database::table* const table = get_table();
    QString const path = history_file_path();
    if (table == nullptr || path.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath())) {
        return;
    }
    QDomDocument document;
    switch (read_history_document(path, document)) {
        case file_reading::missing:
        case file_reading::read:
            break;
        case file_reading::unreadable:
            // The file is kept aside whole; without that the hand is not saved.
            if (!set_aside(path)) {
                return;
            }
            document = QDomDocument();
            break;
    }
    QDomElement root = document.documentElement();
    if (root.isNull()) {
        root = document.createElement(m_rootLabel);
        document.appendChild(root);
    }
    QString const table_id = text_of(m_current_match_data, m_table_id_label);
    QDomElement table_node = table_element(root, table_id);
    if (table_node.isNull()) {
        table_node = document.createElement(m_tableLabel);
        table_node.setAttribute(m_idLabel, table_id);
    }

    QDomElement game = document.createElement(m_gameLable);
    game.setAttribute(m_idLabel, text_of(m_current_match_data, m_game_id_label));
    if (auto const* const seka_board = dynamic_cast<board const*>(table->get_board(0))) {
        game.setAttribute(m_totalPotLabel, QString::number(seka_board->get_total_pot(), 'g', 6));
    }
    QDomElement step_node = document.createElement(m_stepLabel);
    step_node.setAttribute(m_stepsAttribute, text_of(m_current_match_data, m_step_label));
    game.appendChild(step_node);

    std::set<std::uint32_t> const active =
        dynamic_cast<match const*>(table->get_match(0)) == nullptr
            ? std::set<std::uint32_t>()
            : get_active_player_ids(dynamic_cast<match const*>(table->get_match(0)));
    std::vector<vantorin::database::table::seat> const& seats = *table->get_seats();
    for (std::size_t i = 0; i < seats.size(); ++i) {
        vantorin::database::player const* const player = seats[i].player;
        if (player == nullptr || active.count(player->get_id()) == 0) {
            continue;
        }
        std::string const key =
            m_player_id_label + globals::number_to_string(player->get_id()) + " ";
        QDomElement player_node = document.createElement(m_playerLabel);
        player_node.setAttribute(
            m_idLabel, QString::fromStdString(globals::number_to_string(player->get_id())));
        player_node.setAttribute(m_cardsAttribute,
                                 text_of(m_current_match_data, key + m_cards_label));
        player_node.setAttribute(m_balanceAttribute,
                                 text_of(m_current_match_data, key + m_balance_label));
        player_node.setAttribute(m_posAttribute, QString::number(i + 1));
        player_node.setAttribute(
            m_seatAttribute,
            QString::fromStdString(seats[i].serialize(protocol::utilities::text).to_string()));
        game.appendChild(player_node);
    }
    table_node.appendChild(game);
    // Appending moves an existing table to the end: the table saved last comes last.
    root.appendChild(table_node);

    // A failed write leaves the old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return;
    }
    QByteArray const bytes = document.toByteArray(1);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
    }
    file.commit();
}

std::vector<table_history::restored_match> table_history::restore_matches() {
    std::vector<restored_match> restored;
    vantorin::database::table* const table = get_table();
    if (table == nullptr) {
        stack_tracer_utility::record_entry(__LINE__, source_file, "restore_matches");
        return restored;
    }
    QString const path = history_file_path();
    QDomDocument document;
    if (path.isEmpty() || read_history_document(path, document) != file_reading::read) {
        return restored;
    }
    QDomElement const table_node =
        table_element(document.documentElement(),
                      QString::fromStdString(globals::number_to_string(table->get_id())));
    if (table_node.isNull()) {
        return restored;
    }
    QDomElement game = table_node.lastChildElement(m_gameLable);
    for (int read = 0; read < max_restored_games && !game.isNull();
         ++read, game = game.previousSiblingElement(m_gameLable)) {
        read_match(game, restored);
    }
    std::reverse(restored.begin(), restored.end());
    return restored;
}

bool table_history::read_match(QDomElement const& game, std::vector<restored_match>& restored) {
    vantorin::database::table* const table = get_table();
    if (table == nullptr) {
        return false;
    }
    std::optional<std::uint32_t> const game_id = decimal_id(game.attribute(m_idLabel));
    if (!game_id || *game_id == 0) {
        return false;
    }
    QDomElement const step_node = game.firstChildElement(m_stepLabel);
    QString const steps = step_node.attribute(m_stepsAttribute);
    if (step_node.isNull() || steps.isEmpty()) {
        return false;
    }
    double const total_pot = games::kit::total_pot_of(game.attribute(m_totalPotLabel));

    auto history = std::make_unique<match_history>(*game_id);
    history->set_table_name(table->get_name());
    std::vector<vantorin::database::table::seat> const empty_seats(table->get_seats()->size());
    history->set_seats(&empty_seats);
    if (!insert_steps(steps, *history)) {
        return false;
    }

    // One game's entries are added together, and only when the whole game is accepted.
    std::vector<restored_match> own_entries;
    std::set<std::uint32_t> player_ids;
    std::set<std::uint32_t> positions;
    for (QDomElement player = game.firstChildElement(m_playerLabel); !player.isNull();
         player = player.nextSiblingElement(m_playerLabel)) {
        std::optional<std::uint32_t> const player_id = decimal_id(player.attribute(m_idLabel));
        std::optional<std::uint32_t> const pos = decimal_id(player.attribute(m_posAttribute));
        QString const seat_text = player.attribute(m_seatAttribute);
        QString const cards_text = player.attribute(m_cardsAttribute);
        if (!player_id || *player_id == 0 || !pos || *pos == 0 || *pos > empty_seats.size() ||
            seat_text.isEmpty() || cards_text.isEmpty()) {
            return false;
        }
        if (!player_ids.insert(*player_id).second || !positions.insert(*pos).second) {
            return false;
        }
        vantorin::database::table::seat& seat_record = history->get_seats()[*pos - 1];
        globals::byte_array seat_bytes(seat_text.toStdString());
        if (!seat_record.deserialize(seat_bytes)) {
            return false;
        }
        std::optional<double> const balance =
            games::kit::positive_number(player.attribute(m_balanceAttribute));
        if (balance) {
            seat_record.balance = *balance;
        }
        if (is_own_player(*player_id)) {
            own_entries.emplace_back(*game_id, get_cards(cards_text), total_pot, history.get());
        }
    }
    if (!own_entries.empty()) {
        history.release();  // the caller owns it through the entries
        restored.insert(restored.end(), own_entries.begin(), own_entries.end());
    }
    return true;
}

bool table_history::insert_steps(QString const& steps, match_history& history) {
    // Step texts never hold ", ": the separator splits them exactly.
    for (QString const& piece : steps.split(", ", Qt::KeepEmptyParts, Qt::CaseSensitive)) {
        if (piece.isEmpty()) {
            continue;
        }
        globals::byte_array bytes(piece.toLatin1().toStdString());
        trinka_ledger::step read;
        if (!read.deserialize(bytes)) {
            return false;
        }
        history.add_step(read);
    }
    return true;
}

QList<QVariant> table_history::get_cards(QString const& cards) {
    QList<QVariant> numbers;
    for (QString const& piece : cards.split(",", Qt::SkipEmptyParts)) {
        QStringList const parts = piece.split(" ");
        numbers.append(parts.last().toInt());
        numbers.append(parts.first().toInt());
    }
    return numbers;
}

}  // namespace seka::trinka_ledger
