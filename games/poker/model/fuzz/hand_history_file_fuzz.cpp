// The hand-history file as a reader finds it on disk: the first input byte picks the
// table (cash game or cyclone entry) and whether the rest is the file's bytes as they
// stand or an XML text the target encrypts under the key first, so that the reader's
// XML walk is reached too.
//
// Reading must change no file and make no object in the store. Every restored hand
// replays on a reset board, step by step within the poker table's rules
// (poker_checks.h), and a second replay on a board reset again ends as the first.
// Then a hand is played and saved over the file: a readable file keeps the bytes of
// every other table's element and of every hand but those the trim of the oldest
// drops; a damaged one is set aside byte for byte, and the new file holds this hand
// alone. The input played twice leaves the same file.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QByteArray>
#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QDomNamedNodeMap>
#include <QDomNode>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QString>

#include <database/framework_events.h>
#include <database/kinds.h>
#include <database/store.h>
#include <fuzz_support/memory_folder.h>
#include <fuzz_support/reading.h>
#include <fuzz_support/same_twice.h>
#include <fuzz_support/table_bench.h>
#include <game_kit/xml_depth.h>
#include <globals/simple_crypt.h>
#include <holdem_ledger/board.h>
#include <holdem_ledger/match.h>
#include <holdem_ledger/match_history.h>
#include <holdem_ledger/step.h>
#include <holdem_ledger/table_history.h>
#include <holdem_ledger/table_options.h>

#include "../tests/poker_events.h"
#include "poker_checks.h"

namespace db = vantorin::database;
namespace poker_model = poker::holdem_ledger;

namespace {

using fuzz_support::fail;

constexpr int own_player = 13;
constexpr unsigned table_id = 5;
constexpr unsigned container_id = 7;
constexpr int entry_transaction = 501;
constexpr quint64 key = 0x5eed5eed5eed5eedULL;
// The most hands a file keeps before the oldest fifth goes.
constexpr int kept_hands = 20;

// The data folder and the key, as settings, for the whole run.
QString const& data_folder() {
    static QString const path = [] {
        QString const made =
            QString::fromStdString(fuzz_support::memory_folder("poker_hand_history_fuzz").string());
        qputenv("TABLE_CLIENT_DATA_DIR", made.toUtf8());
        qputenv("TABLE_CLIENT_HAND_HISTORY_KEY", QByteArray::number(key));
        return made;
    }();
    return path;
}

QString file_of(bool is_cyclone) {
    QString const kind =
        is_cyclone ? "GaleType/" + QString::number(container_id) + "/" : QString("CashGamesType/");
    QString const name = QString::number(is_cyclone ? entry_transaction : int{table_id});
    return data_folder() + "/hand_history/hand_history_" + QString::number(own_player) + "/" +
           kind + name + ".xml";
}

QByteArray file_bytes(bool is_plain, std::uint8_t const* data, std::size_t size) {
    QByteArray const input(reinterpret_cast<char const*>(data), static_cast<int>(size));
    if (!is_plain) {
        return input;
    }
    SimpleCrypt crypt(key);
    return crypt.encryptToString(QString::fromUtf8(input)).toLatin1();
}

QByteArray read_all(QString const& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file as the history reads it: its text up to the first zero byte, decrypted; XML
// only when shallow enough for the DOM parser.
struct decrypted {
    bool is_decrypted = false;
    bool is_xml = false;
    QString text;
    QDomDocument document;
};

decrypted decrypt(QByteArray const& bytes) {
    decrypted read;
    int const end = bytes.indexOf('\0');
    SimpleCrypt crypt(key);
    read.text = crypt.decryptToString(QString::fromLatin1(end < 0 ? bytes : bytes.left(end)));
    read.is_decrypted = crypt.lastError() == 0;
    read.is_xml = read.is_decrypted && games::kit::is_shallow_xml(read.text) &&
                  read.document.setContent(read.text);
    return read;
}

std::vector<QDomNode> children_of(QDomNode const& parent) {
    std::vector<QDomNode> children;
    for (QDomNode child = parent.firstChild(); !child.isNull(); child = child.nextSibling()) {
        children.push_back(child);
    }
    return children;
}

bool is_same(std::vector<QDomNode> const& nodes, std::vector<QDomNode> const& others);

// Whether two nodes print the same: their kind, name, value, attributes and children.
bool is_same(QDomNode const& one, QDomNode const& other) {
    if (one.nodeType() != other.nodeType() || one.nodeName() != other.nodeName() ||
        one.nodeValue() != other.nodeValue()) {
        return false;
    }
    QDomNamedNodeMap const attributes = one.attributes();
    QDomNamedNodeMap const other_attributes = other.attributes();
    if (attributes.count() != other_attributes.count()) {
        return false;
    }
    for (int index = 0; index < attributes.count(); ++index) {
        QDomNode const attribute = attributes.item(index);
        if (other_attributes.namedItem(attribute.nodeName()).nodeValue() != attribute.nodeValue()) {
            return false;
        }
    }
    std::vector<QDomNode> const children = children_of(one);
    std::vector<QDomNode> const other_children = children_of(other);
    return is_same(children, other_children);
}

bool is_same(std::vector<QDomNode> const& nodes, std::vector<QDomNode> const& others) {
    if (nodes.size() != others.size()) {
        return false;
    }
    for (std::size_t index = 0; index < nodes.size(); ++index) {
        if (!is_same(nodes[index], others[index])) {
            return false;
        }
    }
    return true;
}

// The container of this table's hands in ROOT: a cyclone entry's GAMES, else the
// TABLE of this table's id.
QDomElement container_in(QDomElement const& root, bool is_cyclone) {
    if (is_cyclone) {
        return root.firstChildElement("GAMES");
    }
    for (QDomElement table = root.firstChildElement("TABLE"); !table.isNull();
         table = table.nextSiblingElement()) {
        if (table.tagName() == "TABLE" && table.attribute("id") == QString::number(table_id)) {
            return table;
        }
    }
    return {};
}

// A readable file keeps ROOT's other children in their order, the container last, and
// in it the hands that stood there (less the oldest fifth beyond 20 nodes) and then
// the new one.
void check_kept(QDomDocument const& before, QDomDocument const& after, bool is_cyclone) {
    QDomElement const old_root = before.documentElement();
    QDomElement const new_root = after.documentElement();
    QDomElement const old_container = container_in(old_root, is_cyclone);
    QDomElement const new_container = container_in(new_root, is_cyclone);
    if (new_container.isNull() || new_container != new_root.lastChild()) {
        fail("the saved hand's table is not the last in the file");
    }
    std::vector<QDomNode> others;
    for (QDomNode const& child : children_of(old_root)) {
        if (child != old_container) {
            others.push_back(child);
        }
    }
    std::vector<QDomNode> new_others = children_of(new_root);
    new_others.pop_back();
    if (!is_same(new_others, others)) {
        fail("saving a hand changed another table's bytes");
    }
    std::vector<QDomNode> hands = children_of(old_container);
    if (hands.size() > static_cast<std::size_t>(kept_hands)) {
        hands.erase(hands.begin(), hands.begin() + static_cast<long>(hands.size() / 5));
    }
    std::vector<QDomNode> new_hands = children_of(new_container);
    if (new_hands.empty() || new_container.lastChild().nodeName() != "GAME") {
        fail("the saved hand is not the last of its table");
    }
    new_hands.pop_back();
    if (!is_same(new_hands, hands)) {
        fail("saving a hand changed the bytes of the hands kept");
    }
}

// The hand saved over the file: a readable file keeps what it held; a damaged one (it
// does not decrypt, holds no XML or no ROOT) is set aside byte for byte, and the new
// file, as one that was empty, holds this hand alone.
void check_saved(QString const& path, QByteArray const& before, decrypted const& saved,
                 bool is_cyclone) {
    if (!saved.is_xml || saved.document.documentElement().tagName() != "ROOT") {
        fail("saving a hand left no readable file");
    }
    decrypted const old_file = decrypt(before);
    bool const is_empty = before.isEmpty() || before.front() == '\0';
    bool const is_readable =
        !is_empty && old_file.is_xml && old_file.document.documentElement().tagName() == "ROOT";
    QFileInfo const file(path);
    QStringList const aside =
        file.dir().entryList({file.fileName() + ".damaged-*"}, QDir::Files | QDir::Hidden);
    if (aside.isEmpty() != (is_readable || is_empty)) {
        fail("a damaged file was not set aside, or a readable one was");
    }
    for (QString const& name : aside) {
        if (read_all(file.dir().filePath(name)) != before) {
            fail("the file set aside is not the file as it was");
        }
    }
    if (is_readable) {
        check_kept(old_file.document, saved.document, is_cyclone);
        return;
    }
    QDomElement const root = saved.document.documentElement();
    if (children_of(root).size() != 1 || children_of(container_in(root, is_cyclone)).size() != 1) {
        fail("a hand saved over a damaged or empty file is not alone in it");
    }
}

// Replays a restored hand on a reset board, checked step by step; gives the board.
std::string replayed(db::table const& table, poker_model::board& board,
                     poker_model::match_history& history) {
    board.reset();
    poker_fuzz::table_watch watch(table);
    for (poker_model::match_history::history_step* const step :
         history.get_steps(history.get_count_of_steps())) {
        if (step == nullptr) {
            fail("a restored hand replays a step it does not have");
        }
        std::vector<poker_model::step const*> steps{&step->main_step};
        for (poker_model::step const& attached : step->attached_steps) {
            steps.push_back(&attached);
        }
        watch.before(steps);
        board.history_step(step);
        watch.after(steps);
    }
    return board.serialize(protocol::utilities::json).to_string();
}

void check_restored(db::table const& table, std::vector<poker_model::hand_info>& restored) {
    auto* const board = dynamic_cast<poker_model::board*>(table.get_board(0));
    for (poker_model::hand_info& hand : restored) {
        std::unique_ptr<poker_model::match_history> const history(hand.history);
        if (hand.match_id == 0 || history == nullptr || !std::isfinite(hand.total_pot) ||
            hand.total_pot == 0.0 || hand.player_cards.size() % 2 != 0 ||
            hand.flop_cards.size() % 2 != 0) {
            fail("a restored hand is incomplete");
        }
        if (board != nullptr &&
            replayed(table, *board, *history) != replayed(table, *board, *history)) {
            fail("a restored hand replays otherwise on a board reset again");
        }
    }
}

// The file after the input's hand was saved over it.
std::string play(std::uint8_t const* data, std::size_t size) {
    bool const is_cyclone = (data[0] & 1) != 0;
    bool const is_plain = (data[0] & 2) != 0;
    QString const path = file_of(is_cyclone);
    QDir(data_folder() + "/hand_history").removeRecursively();
    QDir().mkpath(path.section('/', 0, -2));
    QByteArray const written = file_bytes(is_plain, data + 1, size - 1);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(written) != written.size()) {
            fail("the input could not be written");
        }
    }

    session::table_setup setup;
    setup.container =
        is_cyclone ? session::container_kind::cyclone : session::container_kind::cash_game;
    setup.container_id = container_id;
    setup.table_id = table_id;
    for (unsigned id = 11; id <= 16; ++id) {
        setup.seats.push_back({id, true, 0, 100.0});
    }
    db::table* const table = poker_fuzz::bench().renew(setup);
    (*table->get_seats())[own_player - 11].entry_transaction_id = entry_transaction;
    auto* const history =
        poker_fuzz::bench().follow(std::make_unique<poker_model::table_history>(table, own_player));

    std::size_t const players = db::store::count(db::kind::player);
    std::size_t const stored_tables = db::store::count(db::kind::table);
    std::vector<poker_model::hand_info> restored = history->restore_matches();
    if (db::store::count(db::kind::player) != players ||
        db::store::count(db::kind::table) != stored_tables) {
        fail("reading the file made objects in the store");
    }
    if (read_all(path) != written) {
        fail("reading the file changed it");
    }
    poker_fuzz::bench().start_match(9);
    poker_fuzz::bench().tables().start_game(table, 1);
    check_restored(*table, restored);
    if (auto* const board = dynamic_cast<poker_model::board*>(table->get_board(0))) {
        board->reset();
    }
    poker_fuzz::bench().finish();
    decrypted const saved = decrypt(read_all(path));
    check_saved(path, written, saved, is_cyclone);
    // The cipher text differs at each save: the plain text is what the save left.
    return saved.text.toStdString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    return fuzz_support::play_each_input_twice(data, size, play);
}
