// The hand-history file as a reader finds it on disk: the first input byte picks the
// table (cash game or cyclone entry) and whether the rest is the file's bytes as they
// stand or an XML text the target encrypts under the key first, so that the reader's
// XML walk is reached too. Reading must change no file and make no object in the store;
// the records' histories are the caller's and are freed here.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <database/framework_events.h>
#include <database/kinds.h>
#include <database/store.h>
#include <fuzz_support/reading.h>
#include <globals/simple_crypt.h>
#include <holdem_ledger/board.h>
#include <holdem_ledger/match.h>
#include <holdem_ledger/step.h>
#include <holdem_ledger/table_history.h>
#include <holdem_ledger/table_options.h>
#include <session/table_session.h>

#include "../tests/poker_events.h"
#include "../tests/poker_table.h"

namespace db = vantorin::database;
namespace poker_model = poker::holdem_ledger;

namespace {

constexpr int own_player = 13;
constexpr unsigned table_id = 5;
constexpr unsigned container_id = 7;
constexpr int entry_transaction = 501;
constexpr quint64 key = 0x5eed5eed5eed5eedULL;

// The data folder and the key, as settings, for the whole run.
QString const& data_folder() {
    static QTemporaryDir const folder;
    static bool const is_set = [] {
        qputenv("TABLE_CLIENT_DATA_DIR", folder.path().toUtf8());
        qputenv("TABLE_CLIENT_HAND_HISTORY_KEY", QByteArray::number(key));
        db::register_framework_events();
        poker_model::testing::register_poker_events();
        return true;
    }();
    (void)is_set;
    static QString const path = folder.path();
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    bool const is_cyclone = (data[0] & 1) != 0;
    bool const is_plain = (data[0] & 2) != 0;
    QString const path = file_of(is_cyclone);
    QDir().mkpath(path.section('/', 0, -2));
    QByteArray const written = file_bytes(is_plain, data + 1, size - 1);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(written) != written.size()) {
            std::abort();  // the target's own folder, not the reader
        }
    }

    // Poker's models built on the creation events, as the director builds them.
    poker_model::testing::poker_session poker;
    session::table_session& tables = poker.tables;
    session::table_setup setup;
    setup.container =
        is_cyclone ? session::container_kind::cyclone : session::container_kind::cash_game;
    setup.container_id = container_id;
    setup.table_id = table_id;
    for (unsigned id = 11; id <= 16; ++id) {
        setup.seats.push_back({id, true, 0, 100.0});
    }
    db::table* const table = tables.open_table(setup);
    (*table->get_seats())[own_player - 11].entry_transaction_id = entry_transaction;
    auto* const history =
        tables.hold_history(std::make_unique<poker_model::table_history>(table, own_player));

    std::size_t const players = db::store::count(db::kind::player);
    std::size_t const stored_tables = db::store::count(db::kind::table);
    for (poker_model::hand_info const& hand : history->restore_matches()) {
        delete hand.history;
    }
    if (db::store::count(db::kind::player) != players ||
        db::store::count(db::kind::table) != stored_tables) {
        fuzz_support::fail("reading the file made objects in the store");
    }
    if (read_all(path) != written) {
        fuzz_support::fail("reading the file changed it");
    }
    return 0;
}
