// The own player's hand-history file as it could lie on disk: the input is the file.
// Restoring the table's hands must leave the file byte for byte, and every restored
// hand must carry a game id, a finite total pot and its history. The next save must
// leave a readable file behind and keep an unreadable one aside, byte for byte. The save
// and the restore give one verdict on the file: the save sets aside exactly what Qt's DOM
// does not read, and adds its hand to the table the restore reads, so that the restore
// then gives the hands it gave before (but for the oldest, which leaves its window) and
// the saved hand last. The cap is a few hands here, so that a save often moves the oldest
// hands into an archive: the file then stays within the cap, and the file and the archive
// hold every GAME of the input and the saved one. Beside a third of the inputs lies a
// pending archive that a crashed move left: the save drops it where it names the input's
// digest (the move never replaced the file) and else names it, byte for byte, as an
// archive; the restore leaves it alone. The input played twice leaves the same files.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QDomDocument>
#include <QDomNodeList>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <events/registration.h>
#include <fuzz_support/memory_folder.h>
#include <fuzz_support/reading.h>
#include <fuzz_support/same_twice.h>
#include <fuzz_support/table_bench.h>
#include <game_kit/xml_depth.h>
#include <trinka_ledger/board.h>
#include <trinka_ledger/card.h>
#include <trinka_ledger/step.h>
#include <trinka_ledger/table_history.h>

#include "seka_fuzz_table.h"

namespace db = vantorin::database;
namespace trinka = seka::trinka_ledger;

namespace {

int const own_player = 17;
std::uint32_t const saved_game = 7;
std::int64_t const cap = 8 * 1024;

// The data folder of every run, in memory, as every save syncs the file: the
// hand-history files land in it.
QString const& data_folder() {
    static QString const path = [] {
        QString const made =
            QString::fromStdString(fuzz_support::memory_folder("seka_hand_history_fuzz").string());
        qputenv("TABLE_CLIENT_DATA_DIR", made.toUtf8());
        return made;
    }();
    return path;
}

QString history_folder() {
    return data_folder() + "/hand_history";
}

QString history_file() {
    return history_folder() + "/hand_history_" + QString::number(own_player) + ".xml";
}

QByteArray read_file(QString const& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write_file(QString const& path, QByteArray const& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        fuzz_support::fail("the input could not be written");
    }
}

// A pending archive a crashed move left: its name's stamp, and what it holds.
QString const pending_stamp = "20200101T000000.000Z";
QByteArray const pending_archive =
    "<ROOT>\n <TABLE id=\"9\">\n  <GAME id=\"99\"/>\n </TABLE>\n</ROOT>\n";

enum class pending { none, of_the_input, of_another_file };

// Which pending archive lies beside the input, by its length.
pending pending_of(QByteArray const& input) {
    return static_cast<pending>(input.size() % 3);
}

QString pending_path(QByteArray const& input) {
    QByteArray const file = pending_of(input) == pending::of_the_input ? input : input + "x";
    return history_file() + ".archiving-" + pending_stamp + "." +
           QCryptographicHash::hash(file, QCryptographicHash::Sha256).toHex();
}

QString named_pending_path() {
    return history_file() + ".archived-" + pending_stamp;
}

// The save drops the pending archive where the file is the one its move began from (read
// within the cap), else names it whole.
void check_settled(QByteArray const& input) {
    if (!QDir(history_folder()).entryList({"*.archiving-*"}, QDir::AllEntries).isEmpty()) {
        fuzz_support::fail("a pending archive was left");
    }
    bool const is_dropped = pending_of(input) == pending::of_the_input &&
                            input.size() <= cap + trinka::table_history::past_cap_allowance;
    bool const is_named = pending_of(input) != pending::none && !is_dropped;
    if (QFile::exists(named_pending_path()) != is_named) {
        fuzz_support::fail(is_named ? "a pending archive was dropped"
                                    : "a pending archive was named");
    }
    if (is_named && read_file(named_pending_path()) != pending_archive) {
        fuzz_support::fail("a pending archive was named with other bytes");
    }
}

bool is_readable_history(QByteArray const& bytes) {
    QDomDocument document;
    return games::kit::is_shallow_xml(bytes) && document.setContent(bytes) &&
           document.documentElement().tagName() == "ROOT";
}

// The game ids of the restored hands, oldest first.
std::vector<std::uint32_t> check_restored(
    std::vector<trinka::table_history::restored_match> const& restored) {
    std::set<trinka::match_history*> histories;
    std::vector<std::uint32_t> game_ids;
    for (auto const& [game_id, cards, total_pot, history] : restored) {
        if (game_id == 0 || history == nullptr || !std::isfinite(total_pot) || total_pot == 0.0 ||
            cards.size() % 2 != 0) {
            fuzz_support::fail("a restored hand is incomplete");
        }
        histories.insert(history);
        game_ids.push_back(game_id);
    }
    for (trinka::match_history* const history : histories) {
        history->get_steps(history->get_count_of_steps());
        delete history;
    }
    return game_ids;
}

// After the save the restore gives the newest of the hands it gave before, then the saved
// one: all of them but perhaps the oldest, unless older hands moved into an archive.
void check_restored_after_save(std::vector<std::uint32_t> const& before,
                               std::vector<std::uint32_t> after, bool is_moved) {
    if (after.empty() || after.back() != saved_game) {
        fuzz_support::fail("the restore does not read the saved hand");
    }
    after.pop_back();
    bool const is_newest = after.size() <= before.size() &&
                           std::equal(after.begin(), after.end(), before.end() - after.size());
    if (!is_newest || (!is_moved && after.size() + 1 < before.size())) {
        fuzz_support::fail("the save lost hands the restore read");
    }
}

// An element and the elements in it as one text, attributes sorted (Qt's DOM orders them
// as it likes): what a hand holds. Texts, comments and the like are left out, as a save
// may lay them out anew.
QString canonical(QDomElement const& element) {
    QStringList attributes;
    QDomNamedNodeMap const map = element.attributes();
    for (int i = 0; i < map.count(); ++i) {
        attributes.append(map.item(i).nodeName() + "=[" + map.item(i).nodeValue() + "]");
    }
    attributes.sort();
    QString text = "<" + element.tagName() + " " + attributes.join(' ') + ">";
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        text += canonical(child);
    }
    return text + "/";
}

// Every GAME element of the text, wherever it lies, as canonical texts.
std::multiset<QString> games_in(QByteArray const& bytes) {
    QDomDocument document;
    document.setContent(bytes);
    std::multiset<QString> games;
    QDomNodeList const found = document.elementsByTagName("GAME");
    for (int i = 0; i < found.count(); ++i) {
        games.insert(canonical(found.item(i).toElement()));
    }
    return games;
}

// Where the save moved hands into archives: the file stays within the cap, and it and
// the archives hold every GAME of the file before and the saved one.
void check_moved(QByteArray const& before, QStringList const& archives) {
    QByteArray const kept = read_file(history_file());
    if (kept.size() > cap) {
        fuzz_support::fail("the file passed its cap");
    }
    std::multiset<QString> after = games_in(kept);
    for (QString const& name : archives) {
        std::multiset<QString> const archived = games_in(read_file(history_folder() + "/" + name));
        after.insert(archived.begin(), archived.end());
    }
    std::multiset<QString> const earlier = games_in(before);
    if (after.size() != earlier.size() + 1 ||
        !std::includes(after.begin(), after.end(), earlier.begin(), earlier.end())) {
        fuzz_support::fail("hands were lost in moving them into an archive");
    }
}

// The files the save left: the history file and what was set aside.
void check_saved(QByteArray const& before) {
    if (!is_readable_history(read_file(history_file()))) {
        fuzz_support::fail("the save left no readable file");
    }
    QStringList const aside =
        QDir(history_folder()).entryList({"hand_history_17.xml.damaged-*"}, QDir::Files);
    if (is_readable_history(before) != aside.isEmpty()) {
        fuzz_support::fail("an unreadable file was not set aside, or a readable one was");
    }
    for (QString const& name : aside) {
        if (read_file(history_folder() + "/" + name) != before) {
            fuzz_support::fail("the file set aside is not the file as it was");
        }
    }
}

// The seka step events and models, as the seka director registers and builds them.
fuzz_support::table_bench& bench() {
    static auto* const made = new fuzz_support::table_bench([](session::table_session& tables) {
        seka_fuzz::register_events();
        tables.use_models(4, seka_fuzz::models());
    });
    return *made;
}

// The file after the save, and what was set aside.
std::string play(QByteArray const& input) {
    QDir(history_folder()).removeRecursively();
    QDir().mkpath(history_folder());
    write_file(history_file(), input);
    if (pending_of(input) != pending::none) {
        write_file(pending_path(input), pending_archive);
    }

    session::table_setup setup;
    setup.product = 4;
    setup.seats = {{own_player, true, 0, 1500.0}, {0, false}, {18, true, 0, 800.0}};
    setup.game_type = {4, 0, 3, false};
    db::table* const table = bench().renew(setup);
    auto* const history = bench().follow(std::make_unique<trinka::table_history>(table));
    history->set_self_player_id(own_player);
    history->set_max_file_size(cap);

    std::vector<std::uint32_t> const restored = check_restored(history->restore_matches());
    if (read_file(history_file()) != input ||
        (pending_of(input) != pending::none && read_file(pending_path(input)) != pending_archive)) {
        fuzz_support::fail("restoring changed the file");
    }

    // A hand the restore reads back: a step, and cards for both players.
    bench().start_match(static_cast<int>(saved_game));
    if (auto* const seka_board = dynamic_cast<trinka::board*>(table->get_board(0))) {
        seka_board->reset();
        trinka::step fold;
        fold.set_type(trinka::step::fold);
        fold.set_current_player(3);
        events::utilities::raise<db::table const*, trinka::step>("e_seka_step", table, fold);
        *seka_board->get_cards(1) = {trinka::card(trinka::card::heart, trinka::card::ace)};
        *seka_board->get_cards(3) = {trinka::card(trinka::card::spade, trinka::card::king)};
    }
    bench().finish();
    check_saved(input);
    check_settled(input);
    QStringList archives =
        QDir(history_folder()).entryList({"hand_history_17.xml.archived-*"}, QDir::Files);
    archives.removeAll(QFileInfo(named_pending_path()).fileName());
    if (!archives.isEmpty()) {
        check_moved(input, archives);
    }
    trinka::table_history reader(table);
    reader.set_self_player_id(own_player);
    reader.set_max_file_size(cap);
    check_restored_after_save(restored, check_restored(reader.restore_matches()),
                              !archives.isEmpty());
    std::string saved = read_file(history_file()).toStdString();
    for (QString const& name : QDir(history_folder()).entryList(QDir::Files, QDir::Name)) {
        saved += "\n" + name.section('-', 0, 0).toStdString();
    }
    return fuzz_support::without_dates(saved);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    data_folder();
    QByteArray const input(reinterpret_cast<char const*>(data), static_cast<int>(size));
    fuzz_support::check_same_twice([&] { return play(input); });
    return 0;
}
