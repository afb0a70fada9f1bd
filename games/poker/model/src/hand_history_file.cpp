/*
 * Saves the played hand to an encrypted XML file and reads stored hands back as records with
 * replayable histories. A save takes the path from the hand's text data, locks the folder, reads
 * the present document, drops the oldest hands if there are too many, adds one GAME element and
 * replaces the file whole. Restoring takes the path from the table instead and turns the newest
 * GAME elements into histories. Both directions share the labels, the attribute formats and the
 * cipher key, so a change to one must be made to the other.
 */
#include <holdem_ledger/table_history.h>

#include <algorithm>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QDir>
#include <QDomDocument>
#include <QDomNodeList>
#include <QFileInfo>
#include <QStringList>

#include <database/kinds.h>
#include <database/seat.h>
#include <game_kit/history_store.h>
#include <game_kit/number_text.h>
#include <game_kit/trace.h>
#include <game_kit/xml_depth.h>
#include <globals/config.h>
#include <globals/logger.h>
#include <globals/simple_crypt.h>
#include <holdem_ledger/board.h>
#include <holdem_ledger/match.h>

#include "hand_history_text.h"
#include "source_traces.h"

// The hand-history file: where it lies, its XML tree, its encryption, the limit on its
// hands, and reading it back into records with replayable match histories.
namespace poker::holdem_ledger {

// These pieces build a path below the data folder, such as
// hand_history/hand_history_7/CashGamesType/512.xml for player 7 at table 512.
QString const table_history::m_history_root_path = "hand_history";
QString const table_history::m_history_player_id_dir_path_template = "hand_history_%1";
QString const table_history::m_final_xml_path_template = "%1.xml";
QString const table_history::m_xml_path_template = "hand_history_%1.xml";
// These words serve both as the stored parentType and as folder names, so changing one cuts off
// the files saved under it.
globals::byte_array const table_history::m_galeType = std::string("GaleType");
globals::byte_array const table_history::m_tournamentType = std::string("TournamentType");
globals::byte_array const table_history::m_cashType = std::string("CashGamesType");
// The tree is ROOT, then TABLE or GAMES, then GAME with STEP, FLOP and PLAYER children. Stored
// files are read by the same names, so a renamed label makes their content impossible to find.
QString const table_history::m_rootLabel = "ROOT";
QString const table_history::m_tableLabel = "TABLE";
QString const table_history::m_gamesLabel = "GAMES";
QString const table_history::m_gameLable = "GAME";
QString const table_history::m_stepLabel = "STEP";
QString const table_history::m_flopLabel = "FLOP";
QString const table_history::m_playerLabel = "PLAYER";
QString const table_history::m_idLabel = "id";
QString const table_history::m_tableIdLabel = "table_id";
QString const table_history::m_stepsAttribute = "steps";
QString const table_history::m_cardsAttribute = "cards";
QString const table_history::m_balanceAttribute = "balance";
QString const table_history::m_bountyAttribute = "bounty";
QString const table_history::m_posAttribute = "pos";
QString const table_history::m_seatAttribute = "seat";
QString const table_history::m_totalPotLabel = "TOTALPOT";
QString const table_history::m_parentType = "parentType";
QString const table_history::m_parentId = "parentId";
QString const table_history::m_transactionId = "TR_ID";
QString const table_history::m_nameAttribute = "name";
QString const table_history::m_ownerNameAttribute = "ownerName";
QString const table_history::m_ownerIDAttribute = "ownerID";
QString const table_history::m_productIDAttribute = "productID";
QString const table_history::m_boardAttribute = "board";
// Keys to the current hand's text data, some of them only parts of a key: the board cards are
// found under FLOP CARDS, joined from two labels.
globals::byte_array const table_history::m_table_id_label = std::string("TABLE ID");
globals::byte_array const table_history::m_game_id_label = std::string("GAME ID");
globals::byte_array const table_history::m_player_id_label = std::string("PLAYER ");
globals::byte_array const table_history::m_cards_label = std::string("CARDS");
globals::byte_array const table_history::m_flop_label = std::string("FLOP");
globals::byte_array const table_history::m_step_label = std::string("STEPS");
globals::byte_array const table_history::m_balance_label = std::string("BALANCE");
globals::byte_array const table_history::m_bounty_label = std::string("BOUNTY");
globals::byte_array const table_history::m_bet_label = std::string(" BET ");
globals::byte_array const table_history::m_check_label = std::string(" CHECK ");
globals::byte_array const table_history::m_fold_label = std::string(" FOLD ");
globals::byte_array const table_history::m_deal_label = std::string("DEAL");
globals::byte_array const table_history::m_open_flop_label = std::string("OPEN_FLOP");
globals::byte_array const table_history::m_collect_pot_label = std::string("COLLECT_POT");
globals::byte_array const table_history::m_show_cards_label = std::string("SHOW_CARDS");
globals::byte_array const table_history::m_show_raised_cards_label =
    std::string("SHOW_RAISED_CARDS");
globals::byte_array const table_history::m_player_show_card_label = std::string("PLAYER_SHOW_CARD");
globals::byte_array const table_history::m_win_label = std::string("WIN");
globals::byte_array const table_history::m_win_second_flop_label = std::string("WIN_SECOND_FLOP");
globals::byte_array const table_history::m_open_second_flop_label = std::string("OPEN_SECOND_FLOP");

namespace {

namespace db = vantorin::database;
using detail::qt_text;
using games::kit::trace_entry;
using games::kit::trace_scope;

// The cipher's key when the setting HAND_HISTORY_KEY is absent, as an empty or blank one
// counts. Stored files can only be read under the key they were written with: it never
// changes.
constexpr quint64 default_hand_history_key = 0x7c4e1a93d05b26f8ULL;

// None when the setting holds no key: the client refuses to start with one, but the
// settings file may change while it runs. Files are then neither read nor written, so
// none is taken for damaged or written under a key the user did not choose.
std::optional<quint64> hand_history_key() {
    std::optional<quint64> const key =
        SimpleCrypt::key_setting(globals::hand_history_key_setting, default_hand_history_key);
    if (!key) {
        globals::logger->critical(
            "Hand histories are neither read nor saved: {}",
            SimpleCrypt::key_setting_problem(globals::hand_history_key_setting));
    }
    return key;
}

// The word becomes a folder name, so only the three known ones are let through.
bool is_kind_word(QString const& text) {
    return text == qt_text(table_history::m_galeType) ||
           text == qt_text(table_history::m_tournamentType) ||
           text == qt_text(table_history::m_cashType);
}

using games::kit::history_reading;

games::kit::history_file_rules const file_rules{table_history::max_file_size};

// Reads and decrypts the document of a file without changing it. A file that cannot be
// opened or read is unread (and logged); one past the size limit, that does not decrypt,
// is no XML, nests deeper than the DOM can take or whose element is not ROOT is damaged;
// an empty file holds no document.
history_reading read_document(QString const& path, quint64 key, QDomDocument& document) {
    QByteArray bytes;
    // Anything but a full read is passed on as it is, so that a save can tell an absent file from
    // one it must not overwrite.
    history_reading const state = games::kit::read_history_file(path, file_rules, bytes);
    if (state != history_reading::read) {
        return state;
    }
    // The cipher text ends at the first zero byte and what follows is ignored. A file that starts
    // with one is left with nothing and counts as missing, so a save starts it afresh.
    int const end = bytes.indexOf('\0');
    if (end >= 0) {
        bytes.truncate(end);
    }
    if (bytes.isEmpty()) {
        return history_reading::missing;
    }
    SimpleCrypt crypt(key);
    QString const plain = crypt.decryptToString(QString::fromLatin1(bytes));
    // The order matters: the depth is tested before setContent, so a text nested too deeply does
    // not reach the DOM parser.
    if (crypt.lastError() != SimpleCrypt::no_error || !games::kit::is_shallow_xml(plain) ||
        !document.setContent(plain) ||
        document.documentElement().tagName() != table_history::m_rootLabel) {
        return history_reading::damaged;
    }
    return history_reading::read;
}

// Replaces the file's content whole: the old one stays unless every byte of the new one
// was written.
bool write_document(QString const& path, quint64 key, QDomDocument const& document) {
    SimpleCrypt crypt(key);
    // The reverse of read_document: the cipher text is stored as one byte per character, as
    // fromLatin1 expects it. An indent of -1 adds no whitespace between the elements.
    QByteArray const cipher =
        crypt.encryptToString(QString::fromUtf8(document.toByteArray(-1))).toLatin1();
    return games::kit::replace_history_file(path, {cipher});
}

// The TABLE element of that id, among the first TABLE child and the elements after it.
QDomElement table_element(QDomElement const& root, QString const& table_id) {
    for (QDomElement candidate = root.firstChildElement(table_history::m_tableLabel);
         !candidate.isNull(); candidate = candidate.nextSiblingElement()) {
        if (candidate.attribute(table_history::m_idLabel) == table_id) {
            return candidate;
        }
    }
    return QDomElement();
}

}  // namespace

// Builds the path for a save from the text data of the hand. An ordinary table names the file
// after itself. A cyclone table adds a folder for its owner and names the file after the
// transaction: owner 31 and transaction 9004 give 31/9004.xml below the kind. An empty result
// means that nothing can be saved.
QString table_history::writable_file() {
    auto scope = trace_scope(__LINE__, table_history_source, "writable_file");
    db::table const* const table = get_table();
    QString const own_id = QString::number(m_self_player_id);
    QString const kind = qt_text(data_text(detail::key_of(m_parentType)));
    bool const is_cyclone = table != nullptr && table->is_cyclone_table();
    QString const owner_id = qt_text(data_text(detail::key_of(m_parentId)));
    QString const file_id = is_cyclone ? qt_text(data_text(detail::key_of(m_transactionId)))
                                       : qt_text(data_text(m_table_id_label));
    using games::kit::is_decimal_name;
    QStringList folders{
        m_history_root_path,
        m_history_player_id_dir_path_template.arg(static_cast<qint64>(m_self_player_id)), kind};
    if (is_cyclone) {
        folders.append(owner_id);
    }
    QString const folder =
        table == nullptr ? QString() : games::kit::history_path(globals::data_folder(), folders);
    // The ids and the kind come from text and become folder and file names, so one failed check
    // refuses the whole path; otherwise odd text could lead to a place outside the history
    // folders.
    if (folder.isEmpty() || !is_decimal_name(own_id, true) || !is_kind_word(kind) ||
        (is_cyclone && !is_decimal_name(owner_id, false)) ||
        !is_decimal_name(file_id, is_cyclone)) {
        trace_entry(__LINE__, table_history_source, "writable_file");
        return QString();
    }
    return QDir(folder).filePath(m_final_xml_path_template.arg(file_id));
}

// Works from the table's own fields, while writable_file uses the hand's text data; both must lead
// to the same names, or saved hands are not found. Folders that do not exist give an empty path,
// but whether the file itself exists is not checked here.
QString table_history::readable_file() const {
    auto scope = trace_scope(__LINE__, table_history_source, "readable_file");
    db::table const* const table = get_table();
    if (table == nullptr) {
        return QString();
    }
    QString folder = games::kit::history_path(
        globals::data_folder(),
        {m_history_root_path,
         m_history_player_id_dir_path_template.arg(static_cast<qint64>(m_self_player_id)),
         qt_text(get_table_parentType(*table))});
    if (folder.isEmpty() || !QDir(folder).exists()) {
        return QString();
    }
    if (!table->is_cyclone_table()) {
        return QDir(folder).filePath(m_final_xml_path_template.arg(table->get_id()));
    }
    int const transaction = get_entry_transaction_id();
    // Without an entry transaction there is no file name to look for, so this ends quietly, with
    // no trace entry.
    if (transaction == 0) {
        return QString();
    }
    db::cyclone_distributor const* const distributor = table->get_cyclone_distributor();
    if (distributor == nullptr) {
        trace_entry(__LINE__, table_history_source, "readable_file");
        return QString();
    }
    // The distributor's id takes the place that parentId has in the path of a save.
    folder = QDir(folder).filePath(QString::number(distributor->get_id()));
    if (!QDir(folder).exists()) {
        return QString();
    }
    return QDir(folder).filePath(m_final_xml_path_template.arg(transaction));
}

void table_history::save_history_xml() {
    auto scope = trace_scope(__LINE__, table_history_source, "save_history_xml");
    db::table* const table = get_table();
    QString const path = writable_file();
    if (table == nullptr || path.isEmpty()) {
        return;
    }
    // Asked for before the folder is made, so nothing is created on disk when there is no key.
    std::optional<quint64> const key = hand_history_key();
    if (!key) {
        trace_entry(__LINE__, table_history_source, "save_history_xml");
        return;
    }
    QString const folder = QFileInfo(path).path();
    if (!games::kit::make_history_folder(folder)) {
        trace_entry(__LINE__, table_history_source, "save_history_xml");
        return;
    }
    // Held until the new file is in place: another client's save waits meanwhile.
    games::kit::history_save_lock const lock(folder);
    if (!lock.is_held()) {
        trace_entry(__LINE__, table_history_source, "save_history_xml");
        return;
    }
    QDomDocument document;
    // Read only under the lock: a hand that another client added between this read and the write
    // would be lost.
    history_reading const state = read_document(path, *key, document);
    if (state == history_reading::unread) {
        // Its hands are unknown, not gone: the file stays as it is, this hand in memory.
        trace_entry(__LINE__, table_history_source, "save_history_xml");
        return;
    }
    if (state == history_reading::damaged) {
        // Kept aside whole; where that fails the hand stays in memory only.
        if (!games::kit::set_history_file_aside(path)) {
            trace_entry(__LINE__, table_history_source, "save_history_xml");
            return;
        }
        // The rejected text may have parsed well under another root element; a fresh document
        // keeps that tree from being extended.
        document = QDomDocument();
    }
    QDomElement root = document.documentElement();
    if (root.isNull()) {
        root = document.createElement(m_rootLabel);
        document.appendChild(root);
    }

    // A cyclone file belongs to one transaction and uses a single GAMES container, with the table
    // id kept in each GAME; in other files the TABLE is found by its id.
    bool const is_cyclone = table->is_cyclone_table();
    QString const table_id = qt_text(data_text(m_table_id_label));
    QDomElement container =
        is_cyclone ? root.firstChildElement(m_gamesLabel) : table_element(root, table_id);
    if (container.isNull()) {
        container = document.createElement(is_cyclone ? m_gamesLabel : m_tableLabel);
        if (is_cyclone) {
            container.setAttribute(m_parentId, qt_text(data_text(detail::key_of(m_parentId))));
            container.setAttribute(m_transactionId,
                                   qt_text(data_text(detail::key_of(m_transactionId))));
        } else {
            container.setAttribute(m_idLabel, table_id);
            container.setAttribute(m_parentId, qt_text(data_text(detail::key_of(m_parentId))));
            container.setAttribute(m_parentType, qt_text(data_text(detail::key_of(m_parentType))));
        }
    }

    QDomElement game = document.createElement(m_gameLable);
    game.setAttribute(m_idLabel, qt_text(data_text(m_game_id_label)));
    if (is_cyclone) {
        game.setAttribute(m_tableIdLabel, table_id);
    }
    if (dynamic_cast<board const*>(table->get_board(0)) != nullptr) {
        game.setAttribute(m_totalPotLabel, qt_text(data_text(detail::key_of(m_totalPotLabel))));
    }
    QDomElement steps = document.createElement(m_stepLabel);
    steps.setAttribute(m_stepsAttribute, qt_text(data_text(m_step_label)));
    game.appendChild(steps);
    QDomElement flop = document.createElement(m_flopLabel);
    globals::byte_array board_key = m_flop_label;
    board_key += globals::byte_array(" ");
    board_key += m_cards_label;
    flop.setAttribute(m_cardsAttribute, qt_text(data_text(board_key)));
    game.appendChild(flop);

    std::set<int> const players =
        get_active_player_ids(dynamic_cast<match const*>(table->get_match(0)));
    std::vector<db::table::seat> const& seats = *table->get_seats();
    for (std::size_t index = 0; index < seats.size(); ++index) {
        db::player const* const player = seats[index].player;
        // Empty seats and players who are not active in the match get no element, so the order of
        // the elements does not give the seat and the position has to be stored.
        if (player == nullptr || players.count(static_cast<int>(player->get_id())) == 0) {
            continue;
        }
        QDomElement played = document.createElement(m_playerLabel);
        played.setAttribute(m_idLabel, QString::number(player->get_id()));
        played.setAttribute(
            m_cardsAttribute,
            qt_text(data_text(detail::player_key(player->get_id(), m_cards_label))));
        played.setAttribute(
            m_balanceAttribute,
            qt_text(data_text(detail::player_key(player->get_id(), m_balance_label))));
        played.setAttribute(
            m_bountyAttribute,
            qt_text(data_text(detail::player_key(player->get_id(), m_bounty_label))));
        // Counted from 1, so that 0, the result of a missing or unreadable attribute, can be
        // refused by read_match, which takes the 1 off again.
        played.setAttribute(m_posAttribute, QString::number(index + 1));
        // Holds the seat as a whole; read_match restores it first and then puts the stored balance
        // over it.
        played.setAttribute(m_seatAttribute,
                            qt_text(seats[index].serialize(protocol::utilities::text)));
        game.appendChild(played);
    }

    // The oldest fifth goes before a 22nd hand would be added: at most 21 a file.
    int const held = container.childNodes().count();
    if (held > m_max_number_of_hands_per_file) {
        // Children are in the order of saving, so the first ones are the oldest. With 21 hands
        // held, 21 / 5 = 4 are removed, and 18 remain once this one is added.
        for (int removed = 0; removed < held / 5; ++removed) {
            container.removeChild(container.firstChild());
        }
    }
    container.appendChild(game);
    // Appending moves an existing container to the end of ROOT.
    root.appendChild(container);
    if (!write_document(path, *key, document)) {
        trace_entry(__LINE__, table_history_source, "save_history_xml");
    }
}

// Returns the stored hands by ascending match id, or none when the path, the key, the file or the
// table's entry is missing. The records hold raw pointers to their histories, so copying a record
// does not copy its history.
std::vector<hand_info> table_history::restore_matches() {
    auto scope = trace_scope(__LINE__, table_history_source, "restore_matches");
    std::vector<hand_info> records;
    QString const path = readable_file();
    if (path.isEmpty()) {
        return records;
    }
    std::optional<quint64> const key = hand_history_key();
    QDomDocument document;
    // A damaged file is left where it is; only a save sets it aside.
    if (!key || read_document(path, *key, document) != history_reading::read) {
        return records;
    }
    QDomElement const root = document.documentElement();
    // Not null here, as readable_file gives an empty path without a table.
    db::table const* const table = get_table();
    QDomElement const container = table->is_cyclone_table()
                                      ? root.firstChildElement(m_gamesLabel)
                                      : table_element(root, QString::number(table->get_id()));
    if (container.isNull()) {
        return records;
    }
    int read = 0;
    // Goes back from the newest hand. Refused hands count towards the limit of 20 as well, so with
    // 21 stored the oldest is not looked at.
    for (QDomElement game = container.lastChildElement(m_gameLable);
         !game.isNull() && read < m_max_number_of_hands_per_file;
         game = game.previousSiblingElement(), ++read) {
        read_match(game, records);
    }
    // Reading went from new to old; sorting puts the hands in order of id, and hands with the same
    // id stay newest first.
    std::stable_sort(records.begin(), records.end(), [](hand_info const& a, hand_info const& b) {
        return a.match_id < b.match_id;
    });
    return records;
}

// True means that the hand was read whole, not that a record was added: if m_self_player_id is not
// among its players, no record is made and the history is freed.
bool table_history::read_match(QDomElement const& game, std::vector<hand_info>& records) {
    auto scope = trace_scope(__LINE__, table_history_source, "read_match");
    db::table const* const table = get_table();
    if (table == nullptr) {
        trace_entry(__LINE__, table_history_source, "read_match");
        return false;
    }
    // toInt gives 0 for text that is no number, so the test below refuses that and a real 0 alike.
    int const match_id = game.attribute(m_idLabel).toInt();
    QDomElement const steps = game.firstChildElement(m_stepLabel);
    QDomElement const flop = game.firstChildElement(m_flopLabel);
    if (match_id == 0 || steps.isNull() || steps.attribute(m_stepsAttribute).isEmpty() ||
        flop.isNull()) {
        return false;
    }
    QList<QVariant> const flop_cards = get_cards(flop.attribute(m_cardsAttribute));
    double const total_pot = games::kit::total_pot_of(game.attribute(m_totalPotLabel));

    // Owned here until the very end, so each early return frees it.
    auto history = std::make_unique<match_history>(static_cast<unsigned int>(match_id));
    history->set_table_name(table->get_name());
    // Sized like the table's seats, since the position check below uses the table's count as the
    // bound for this vector.
    history->get_seats()->resize(table->get_seats()->size());
    insert_steps(steps.attribute(m_stepsAttribute), *history);

    std::size_t const records_before = records.size();
    bounty_map bounties;
    auto const reject = [&] {
        records.resize(records_before);
        return false;
    };
    // Takes whatever element follows the first PLAYER, so a GAME must keep its players last, as
    // save_history_xml writes them; a FLOP or STEP there would fail the checks and refuse the
    // hand.
    for (QDomElement played = game.firstChildElement(m_playerLabel); !played.isNull();
         played = played.nextSiblingElement()) {
        int const player_id = played.attribute(m_idLabel).toInt();
        int const position = played.attribute(m_posAttribute).toInt();
        QString const seat_text = played.attribute(m_seatAttribute);
        QString const cards_text = played.attribute(m_cardsAttribute);
        // The position is compared with 1 before the cast, which would turn a negative number into
        // a huge one. One unusable player refuses the whole hand.
        if (player_id == 0 || position < 1 ||
            static_cast<std::size_t>(position) > table->get_seats()->size() ||
            seat_text.isEmpty() || cards_text.isEmpty()) {
            return reject();
        }
        db::table::seat& seat = (*history->get_seats())[static_cast<std::size_t>(position) - 1];
        globals::byte_array seat_bytes(seat_text.toUtf8().toStdString());
        seat.deserialize(seat_bytes);
        std::optional<double> const balance =
            games::kit::positive_number(played.attribute(m_balanceAttribute));
        // Without a positive number the balance from the seat text stays.
        if (balance) {
            seat.balance = *balance;
        }
        std::optional<double> const bounty =
            games::kit::positive_number(played.attribute(m_bountyAttribute));
        if (bounty && seat.player != nullptr) {
            bounties.emplace(seat.player->get_id(), *bounty);
        }
        QList<QVariant> const player_cards = get_cards(cards_text);
        // One record a game: two records would share, and free, one history.
        if (player_id == m_self_player_id && records.size() == records_before) {
            // The record points to a history that is still owned here; a later refusal removes the
            // record before the history is freed.
            records.push_back({match_id, player_cards, flop_cards, total_pot, history.get()});
        }
    }
    // Handed over only after the last player was accepted, so a refused hand leaves no bounties
    // behind.
    if (!bounties.empty()) {
        set_bounty(match_id, bounties);
    }
    if (records.size() > records_before) {
        // The record's history now belongs to whoever receives the records.
        history.release();
    }
    return true;
}

void table_history::insert_steps(QString const& steps, match_history& history) {
    auto scope = trace_scope(__LINE__, table_history_source, "insert_steps");
    // The separator is a comma and a space. A piece that does not deserialize is left out, and the
    // remaining steps are still added in the order of the text.
    for (QString const& piece : steps.split(", ", Qt::KeepEmptyParts, Qt::CaseSensitive)) {
        if (piece.isEmpty()) {
            continue;
        }
        holdem_ledger::step read;
        globals::byte_array bytes(piece.toLatin1().toStdString());
        if (read.deserialize(bytes)) {
            history.add_step(read);
        }
    }
}

QList<QVariant> table_history::get_cards(QString const& text) {
    auto scope = trace_scope(__LINE__, table_history_source, "get_cards");
    QList<QVariant> cards;
    for (QString const& piece : text.split(",", Qt::KeepEmptyParts)) {
        if (piece.isEmpty()) {
            continue;
        }
        // A card is two numbers with a space between, and they are stored in reverse: the text 10
        // 2,5 1 becomes 2, 10, 1, 5. A piece with one number gives it twice, and text that is no
        // number gives 0. The comma must not be followed by a space, as the first part would then
        // be empty and read as 0.
        QStringList const parts = piece.split(" ", Qt::KeepEmptyParts);
        cards.append(parts.last().toInt());
        cards.append(parts.first().toInt());
    }
    return cards;
}

}  // namespace poker::holdem_ledger
