#include <trinka_ledger/table_history.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <database/seat.h>
#include <game_kit/history_store.h>
#include <game_kit/number_text.h>
#include <game_kit/xml_depth.h>
#include <game_kit/xml_outline.h>
#include <globals/byte_array.h>
#include <globals/config.h>
#include <globals/number_to_string.h>
#include <trinka_ledger/board.h>

#include "history_file_text.h"
#include "source_traces.h"

namespace seka::trinka_ledger {

namespace {

using games::kit::history_reading;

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

// What is read of a file under that cap: up to past_cap_allowance beyond it.
games::kit::history_file_rules file_rules(std::int64_t max_file_size) {
    return {max_file_size + table_history::past_cap_allowance};
}

// The one verdict on a file's text, the restore's and the save's: whether Qt's DOM reads
// it, nesting no deeper than the DOM can take, with ROOT on top; its document where it
// does.
bool parse_history(QByteArray const& bytes, QDomDocument& document) {
    return games::kit::is_shallow_xml(bytes) && document.setContent(bytes) &&
           document.documentElement().tagName() == table_history::m_rootLabel;
}

// Reads the hand-history document without changing the file. A file that cannot be
// opened or read is unread (and logged); one that cannot be parsed, is past the size
// limit, nests deeper than the DOM can take or whose top element is not ROOT is damaged.
history_reading read_history_document(QString const& path,
                                      games::kit::history_file_rules const& rules,
                                      QDomDocument& document) {
    QByteArray bytes;
    history_reading const state = games::kit::read_history_file(path, rules, bytes);
    if (state != history_reading::read) {
        return state;
    }
    return parse_history(bytes, document) ? history_reading::read : history_reading::damaged;
}

// A reference to an entity declared outside the file, which Qt's DOM leaves unread, holds
// nothing; written without the document type it would name an entity nowhere declared.
void drop_unread_entities(QDomNode const& parent) {
    for (QDomNode child = parent.firstChild(); !child.isNull();) {
        QDomNode const next = child.nextSibling();
        if (child.isEntityReference()) {
            QDomNode(parent).removeChild(child);
        } else {
            drop_unread_entities(child);
        }
        child = next;
    }
}

// A file the restore reads in the form Qt's DOM writes it: its document element alone, in
// UTF-8. Empty where the restore would not read it.
QByteArray plain_form(QByteArray const& bytes) {
    QDomDocument document;
    if (!parse_history(bytes, document)) {
        return QByteArray();
    }
    QDomDocument plain;
    plain.appendChild(plain.importNode(document.documentElement(), true));
    drop_unread_entities(plain);
    return plain.toByteArray(1);
}

QByteArray digest_of(QByteArray const& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// Damaged where the file is past the size limit, not well-formed, nesting deeper than the
// DOM can take, or with another top element than ROOT; a missing file reads as empty. The
// single pass judges alone only what it judges as Qt's DOM does; the rest (a document
// type, another encoding, names above ASCII) gets the restore's own verdict.
history_reading read_for_saving(QString const& path, games::kit::history_file_rules const& rules,
                                detail::saved_file& file) {
    history_reading const state = games::kit::read_history_file(path, rules, file.bytes);
    file.on_disk = file.bytes;
    if (state != history_reading::read) {
        return state;
    }
    file.outline = games::kit::outline_xml(file.bytes, games::kit::max_xml_depth);
    if (file.outline.verdict == games::kit::xml_verdict::unsupported ||
        file.outline.has_wide_name) {
        file.bytes = plain_form(file.bytes);
        file.outline = games::kit::outline_xml(file.bytes, games::kit::max_xml_depth);
    }
    return file.outline.verdict == games::kit::xml_verdict::well_formed &&
                   detail::is_named(file.bytes, file.outline.document_element,
                                    table_history::m_rootLabel)
               ? history_reading::read
               : history_reading::damaged;
}

// The hand in progress as a GAME element.
QByteArray game_text(table_history const& history, vantorin::database::table const& table) {
    using detail::history_attribute;
    using detail::history_line;
    std::map<std::string, std::string> const& data = history.get_current_match_data();
    QByteArray game =
        "<" + table_history::m_gameLable.toLatin1() +
        history_attribute(table_history::m_idLabel, text_of(data, table_history::m_game_id_label));
    if (auto const* const seka_board = dynamic_cast<board const*>(table.get_board(0))) {
        game += history_attribute(table_history::m_totalPotLabel,
                                  QString::number(seka_board->get_total_pot(), 'g', 6));
    }
    game += ">" + history_line(3) + "<" + table_history::m_stepLabel.toLatin1() +
            history_attribute(table_history::m_stepsAttribute,
                              text_of(data, table_history::m_step_label)) +
            "/>";

    auto const* const seka_match = dynamic_cast<match const*>(table.get_match(0));
    std::set<std::uint32_t> const active = seka_match == nullptr
                                               ? std::set<std::uint32_t>()
                                               : history.get_active_player_ids(seka_match);
    std::vector<vantorin::database::table::seat> const& seats = *table.get_seats();
    for (std::size_t i = 0; i < seats.size(); ++i) {
        vantorin::database::player const* const player = seats[i].player;
        if (player == nullptr || active.count(player->get_id()) == 0) {
            continue;
        }
        std::string const key =
            table_history::m_player_id_label + globals::number_to_string(player->get_id()) + " ";
        game +=
            history_line(3) + "<" + table_history::m_playerLabel.toLatin1() +
            history_attribute(table_history::m_idLabel,
                              QString::fromStdString(globals::number_to_string(player->get_id()))) +
            history_attribute(table_history::m_cardsAttribute,
                              text_of(data, key + table_history::m_cards_label)) +
            history_attribute(table_history::m_balanceAttribute,
                              text_of(data, key + table_history::m_balance_label)) +
            history_attribute(table_history::m_posAttribute, QString::number(i + 1)) +
            history_attribute(
                table_history::m_seatAttribute,
                QString::fromStdString(seats[i].serialize(protocol::utilities::text).to_string())) +
            "/>";
    }
    return game + history_line(2) + "</" + table_history::m_gameLable.toLatin1() + ">";
}

void after(table_history::archive_hooks const& hooks, table_history::archive_step step) {
    if (hooks.after_step) {
        hooks.after_step(step);
    }
}

// "<file>.archiving-<stamp>.<digest>": the archive before it is named, the stamp its
// name's, the digest that of the file the move began from.
QString pending_archive(QString const& path, QString const& stamp, QByteArray const& digest) {
    return path + ".archiving-" + stamp + "." + QString::fromLatin1(digest);
}

// Names a pending archive "<file>.archived-<stamp>", or with the first free number after.
bool name_archive(QString const& path, QString const& pending, QString const& stamp) {
    return games::kit::rename_history_file(pending,
                                           games::kit::free_name_beside(path, "archived", stamp));
}

// Settles the pending archives beside the file, which a crash or a failure left: one
// whose file is still the one its move began from holds hands the file holds too and
// goes; any other holds hands the file no longer holds and is named. Each step is one
// rename or removal, so a crash leaves every archive settled or pending. False where one
// stays pending, or may be back to pending after a power cut as its folder's sync failed,
// or where the file could not be read, so that no verdict on it is known: the file must
// then not change, or the verdict on it would turn.
bool settle_pending_archives(QString const& path, games::kit::history_file_rules const& rules,
                             table_history::archive_hooks const& hooks) {
    QFileInfo const file(path);
    QRegularExpression const pending_name("^" + QRegularExpression::escape(file.fileName()) +
                                          R"(\.archiving-(\d{8}T\d{6}\.\d{3}Z)\.([0-9a-f]{64})$)");
    QDir const folder = file.absoluteDir();
    std::optional<QByteArray> file_digest;
    for (QString const& name :
         folder.entryList({file.fileName() + ".archiving-*"}, QDir::Files | QDir::NoSymLinks)) {
        QRegularExpressionMatch const pending = pending_name.match(name);
        if (!pending.hasMatch()) {
            continue;
        }
        if (!file_digest) {
            QByteArray bytes;
            history_reading const state = games::kit::read_history_file(path, rules, bytes);
            if (state == history_reading::unread) {
                return false;
            }
            // A damaged file keeps every archive: a hand twice before a hand lost.
            file_digest = state == history_reading::damaged ? QByteArray() : digest_of(bytes);
        }
        QString const archive = folder.filePath(name);
        bool const is_settled = *file_digest == pending.captured(2).toLatin1()
                                    ? games::kit::remove_history_file(archive)
                                    : name_archive(path, archive, pending.captured(1));
        if (!is_settled) {
            return false;
        }
        after(hooks, table_history::archive_step::pending_settled);
    }
    return true;
}

// A file that would pass its cap keeps its newest hands within half of it, so that the
// next move is far off; the others move into a new archive beside it. The archive is
// written whole under its pending name before the file changes, and named after: a crash
// at any point leaves every hand in the file or in the pending archive, which the next
// save settles. False where a step fails: with the file as it was, or, where only the
// folder's sync after its replacement failed, with the archive left for the next save to
// settle by the file it finds.
bool save_moving_oldest_hands(QString const& path, std::vector<QByteArray> const& parts,
                              QByteArray const& on_disk, std::int64_t max_file_size,
                              table_history::archive_hooks const& hooks) {
    using games::kit::history_replacement;
    using step = table_history::archive_step;
    QByteArray whole;
    whole.reserve(static_cast<int>(detail::size_of(parts)));
    for (QByteArray const& part : parts) {
        whole += part;
    }
    std::optional<detail::history_split> const split =
        detail::split_oldest_hands(whole, max_file_size / 2, table_history::max_restored_games);
    if (!split) {
        return false;
    }
    QString const stamp =
        games::kit::name_stamp(hooks.clock ? hooks.clock() : QDateTime::currentDateTimeUtc());
    QString const pending = pending_archive(path, stamp, digest_of(on_disk));
    if (!games::kit::replace_history_file(pending, {split->moved})) {
        // Where only the folder's sync failed, the archive lies beside the unchanged file,
        // and the next save drops it.
        return false;
    }
    after(hooks, step::pending_written);
    history_replacement const replaced = games::kit::try_replace_history_file(path, {split->kept});
    if (replaced == history_replacement::old_kept) {
        // Every hand of the archive is still in the file; where the archive stays, the
        // next save drops it.
        games::kit::remove_history_file(pending);
    }
    if (replaced != history_replacement::new_synced) {
        return false;
    }
    after(hooks, step::file_replaced);
    // The hand is saved either way: an archive left pending, or back to pending after a
    // power cut where the folder's sync failed, is named by the next save.
    if (name_archive(path, pending, stamp)) {
        after(hooks, step::archive_named);
    }
    return true;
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
    QString const own_id = QString::fromStdString(
        globals::number_to_string(static_cast<std::uint32_t>(m_self_player_id)));
    return games::kit::history_path(globals::data_folder(),
                                    {m_history_root_path, m_xml_path_template.arg(own_id)});
}

void table_history::save_history_xml() {
    auto const scope = table_history_trace.scope(__LINE__, "save_history_xml");
    vantorin::database::table* const table = get_table();
    QString const path = history_file_path();
    if (table == nullptr || path.isEmpty()) {
        return;
    }
    QString const folder = QFileInfo(path).absolutePath();
    if (!games::kit::make_history_folder(folder)) {
        table_history_trace.entry(__LINE__, "save_history_xml");
        return;
    }
    // Held from settling what a move left pending until the file is in place: another
    // client's save waits meanwhile.
    games::kit::history_save_lock const lock(folder);
    if (!lock.is_held()) {
        table_history_trace.entry(__LINE__, "save_history_xml");
        return;
    }
    games::kit::history_file_rules const rules = file_rules(m_max_file_size);
    if (!settle_pending_archives(path, rules, m_archive_hooks)) {
        table_history_trace.entry(__LINE__, "save_history_xml");
        return;
    }
    detail::saved_file file;
    history_reading const state = read_for_saving(path, rules, file);
    if (state == history_reading::unread) {
        // Its hands are unknown, not gone: the file stays as it is, this hand in memory.
        table_history_trace.entry(__LINE__, "save_history_xml");
        return;
    }
    if (state == history_reading::damaged) {
        // The file is kept aside whole; without that the hand is not saved.
        file.bytes.clear();
        file.on_disk.clear();
        if (!games::kit::set_history_file_aside(path)) {
            return;
        }
    }
    QString const table_id = text_of(m_current_match_data, m_table_id_label);
    std::vector<QByteArray> const parts =
        detail::with_game(file, table_id, game_text(*this, *table));
    // A failed write leaves the old file as it was.
    if (detail::size_of(parts) <= m_max_file_size) {
        games::kit::replace_history_file(path, parts);
    } else if (!save_moving_oldest_hands(path, parts, file.on_disk, m_max_file_size,
                                         m_archive_hooks)) {
        table_history_trace.entry(__LINE__, "save_history_xml");
    }
}

std::vector<table_history::restored_match> table_history::restore_matches() {
    std::vector<restored_match> restored;
    vantorin::database::table* const table = get_table();
    if (table == nullptr) {
        table_history_trace.entry(__LINE__, "restore_matches");
        return restored;
    }
    QString const path = history_file_path();
    QDomDocument document;
    if (path.isEmpty() || read_history_document(path, file_rules(m_max_file_size), document) !=
                              history_reading::read) {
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
