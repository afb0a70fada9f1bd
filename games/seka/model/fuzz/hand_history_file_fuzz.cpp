// The own player's hand-history file as it could lie on disk: the input is the file.
// Restoring the table's hands must leave the file byte for byte, and every restored
// hand must carry a game id, a finite total pot and its history. The next save must
// leave a readable file behind and keep an unreadable one aside, byte for byte.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QByteArray>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <fuzz_support/reading.h>
#include <game_kit/xml_depth.h>
#include <trinka_ledger/table_history.h>

#include "seka_fuzz_table.h"

namespace db = vantorin::database;
namespace trinka = seka::trinka_ledger;

namespace {

int const own_player = 17;

// The data folder of every run: the hand-history files land in it. In memory where the
// machine has it, as every save syncs the file to disk.
QString const& data_folder() {
    static QTemporaryDir const folder((QDir("/dev/shm").exists() ? "/dev/shm" : QDir::tempPath()) +
                                      "/seka_hand_history_fuzz-XXXXXX");
    static bool const is_set =
        (qputenv("TABLE_CLIENT_DATA_DIR", folder.path().toUtf8()), folder.isValid());
    if (!is_set) {
        fuzz_support::fail("no temporary data folder");
    }
    static QString const path = folder.path();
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

bool is_readable_history(QByteArray const& bytes) {
    QDomDocument document;
    return games::kit::is_shallow_xml(bytes) && document.setContent(bytes) &&
           document.documentElement().tagName() == "ROOT";
}

void check_restored(std::vector<trinka::table_history::restored_match> const& restored) {
    std::set<trinka::match_history*> histories;
    for (auto const& [game_id, cards, total_pot, history] : restored) {
        if (game_id == 0 || history == nullptr || !std::isfinite(total_pot) || total_pot == 0.0 ||
            cards.size() % 2 != 0) {
            fuzz_support::fail("a restored hand is incomplete");
        }
        histories.insert(history);
    }
    for (trinka::match_history* const history : histories) {
        history->get_steps(history->get_count_of_steps());
        delete history;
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    seka_fuzz::register_events();
    QDir(history_folder()).removeRecursively();
    QDir().mkpath(history_folder());
    QByteArray const input(reinterpret_cast<char const*>(data), static_cast<int>(size));
    {
        QFile file(history_file());
        if (!file.open(QIODevice::WriteOnly) || file.write(input) != input.size()) {
            fuzz_support::fail("the input could not be written");
        }
    }

    session::table_session tables;
    tables.use_models(4, seka_fuzz::models());
    session::table_setup setup;
    setup.product = 4;
    setup.seats = {{own_player, true, 0, 1500.0}, {0, false}, {18, true, 0, 800.0}};
    setup.game_type = {4, 0, 3, false};
    db::table* const table = tables.open_table(setup);
    auto* const history = tables.hold_history(std::make_unique<trinka::table_history>(table));
    history->set_self_player_id(own_player);

    check_restored(history->restore_matches());
    if (read_file(history_file()) != input) {
        fuzz_support::fail("restoring changed the file");
    }

    tables.start_match(table, 7);
    if (auto* const seka_board = dynamic_cast<trinka::board*>(table->get_board(0))) {
        seka_board->reset();
    }
    tables.end_match(table);
    check_saved(input);
    return 0;
}
