#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QByteArray>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <globals/simple_crypt.h>
#include <holdem_ledger/table_history.h>

#include "poker_steps.h"
#include "poker_table.h"

namespace poker::holdem_ledger::testing {

// The key the tests write and read hand histories under, set through the setting.
constexpr quint64 test_hand_history_key = 0x1234abcd5678ef90ULL;

// A temporary data folder and the hand-history key for the time of a test: the
// settings DATA_DIR and HAND_HISTORY_KEY point at them and are put back afterwards.
class hand_history_folder {
public:
    hand_history_folder()
        : m_saved_folder(qgetenv("TABLE_CLIENT_DATA_DIR")),
          m_saved_key(qgetenv("TABLE_CLIENT_HAND_HISTORY_KEY")) {
        qputenv("TABLE_CLIENT_DATA_DIR", m_folder.path().toUtf8());
        use_key(test_hand_history_key);
    }
    ~hand_history_folder() {
        restore("TABLE_CLIENT_DATA_DIR", m_saved_folder);
        restore("TABLE_CLIENT_HAND_HISTORY_KEY", m_saved_key);
    }
    hand_history_folder(hand_history_folder const&) = delete;
    hand_history_folder& operator=(hand_history_folder const&) = delete;

    static void use_key(quint64 key) {
        qputenv("TABLE_CLIENT_HAND_HISTORY_KEY", QByteArray::number(key));
    }
    static void use_default_key() { qunsetenv("TABLE_CLIENT_HAND_HISTORY_KEY"); }

    QString path() const { return m_folder.path(); }
    // The folder of the own player's files of a kind ("CashGamesType", ...).
    QString kind_folder(int self_player_id, QString const& kind) const {
        return m_folder.path() + "/hand_history/hand_history_" + QString::number(self_player_id) +
               "/" + kind;
    }
    QString cash_file(int self_player_id, unsigned table_id) const {
        return kind_folder(self_player_id, "CashGamesType") + "/" + QString::number(table_id) +
               ".xml";
    }
    // Every file name in the folder of that file, sorted.
    static QStringList files_beside(QString const& file) {
        return QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files, QDir::Name);
    }

private:
    static void restore(char const* name, QByteArray const& saved) {
        if (saved.isNull()) {
            qunsetenv(name);
        } else {
            qputenv(name, saved);
        }
    }

    QTemporaryDir m_folder;
    QByteArray m_saved_folder;
    QByteArray m_saved_key;
};

// One short hand of that match id at a table of six_players(): two hidden cards each,
// seat 2 folds and seat 3 wins the pot.
inline void play_short_hand(poker_session& session, vantorin::database::table* table,
                            int match_id) {
    session.start(table, match_id);
    poker_session::board_of(table)->reset();
    raise_step(table, make_step(step::deal, {1, 6, 1, 2, 2, 2, 3, 2, 4, 2, 5, 2, 6, 2}));
    raise_step(table, make_step(step::fold, {}, {}, 2));
    raise_step(table, make_step(step::win, {1, 0, 3}));
    session.tables.end_match(table);
}

inline QByteArray read_bytes(QString const& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void write_bytes(QString const& path, QByteArray const& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(bytes);
    }
}

inline QString decrypt(QByteArray const& bytes, quint64 key = test_hand_history_key) {
    SimpleCrypt crypt(key);
    QString const plain = crypt.decryptToString(QString::fromLatin1(bytes));
    return crypt.lastError() == 0 ? plain : QString();
}

inline QByteArray encrypt(QString const& text, quint64 key = test_hand_history_key) {
    SimpleCrypt crypt(key);
    return crypt.encryptToString(text).toLatin1();
}

// The document of a hand-history file; a null document when it does not decrypt or
// parse.
inline QDomDocument document_of(QString const& path) {
    QDomDocument document;
    if (!document.setContent(decrypt(read_bytes(path)))) {
        return QDomDocument();
    }
    return document;
}

// The ids of the GAME elements of the first container of that tag in a file, in order.
// The document is kept while its elements are read: an element outlives no document.
inline std::vector<int> game_ids_in(QString const& path, QString const& container_tag) {
    QDomDocument const document = document_of(path);
    std::vector<int> ids;
    QDomElement const container = document.documentElement().firstChildElement(container_tag);
    for (QDomElement game = container.firstChildElement("GAME"); !game.isNull();
         game = game.nextSiblingElement("GAME")) {
        ids.push_back(game.attribute("id").toInt());
    }
    return ids;
}

// The ids of the GAME elements of a container, in order.
inline std::vector<int> game_ids(QDomElement const& container) {
    std::vector<int> ids;
    for (QDomElement game = container.firstChildElement("GAME"); !game.isNull();
         game = game.nextSiblingElement("GAME")) {
        ids.push_back(game.attribute("id").toInt());
    }
    return ids;
}

// Frees the match histories of restored records, which belong to the caller.
struct restored_hands {
    explicit restored_hands(std::vector<hand_info> records) : hands(std::move(records)) {}
    ~restored_hands() {
        for (hand_info const& hand : hands) {
            delete hand.history;
        }
    }
    restored_hands(restored_hands const&) = delete;
    restored_hands& operator=(restored_hands const&) = delete;

    std::vector<int> match_ids() const {
        std::vector<int> ids;
        for (hand_info const& hand : hands) {
            ids.push_back(hand.match_id);
        }
        return ids;
    }

    std::vector<hand_info> hands;
};

}  // namespace poker::holdem_ledger::testing
