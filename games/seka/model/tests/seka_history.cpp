/*
 * Runs a table session against a temporary data folder and plays whole hands in it, so that tests
 * can examine the history files there. An environment variable names the folder from before the
 * session starts until after it ends. The own-player fixture adds a table and its history on top,
 * taken down in reverse order.
 */
#include "seka_history.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>

#include <gtest/gtest.h>

#include <database/seat.h>

namespace seka::trinka_ledger::testing {

void SekaHistory::SetUp() {
    ASSERT_TRUE(m_folder.isValid());
    qputenv("TABLE_CLIENT_DATA_DIR", m_folder.path().toUtf8());
    SekaTable::SetUp();
}

void SekaHistory::TearDown() {
    SekaTable::TearDown();
    qunsetenv("TABLE_CLIENT_DATA_DIR");
}

QString SekaHistory::history_folder() const {
    return m_folder.path() + "/hand_history";
}

QString SekaHistory::history_file(int own_id) const {
    return history_folder() + "/hand_history_" + QString::number(own_id) + ".xml";
}

// A file that cannot be opened reads the same as an empty one.
QByteArray SekaHistory::read_file(QString const& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QByteArray();
    }
    return file.readAll();
}

void SekaHistory::write_file(QString const& path, QByteArray const& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QStringList SekaHistory::history_files() const {
    return QDir(history_folder()).entryList(QDir::Files, QDir::Name);
}

void SekaHistory::play_hand(vantorin::database::table* table, int match_id,
                            std::vector<step> const& steps,
                            std::vector<std::vector<card>> const& final_cards) {
    // The board is cleared before the steps, and the final cards go in after them, just before
    // end_match, so no step can overwrite them.
    start_match(table, match_id);
    board* const seka_board = board_of(table);
    seka_board->reset();
    for (step const& raised : steps) {
        raise_step(table, raised);
    }
    // Seats count from 1: final_cards[0] goes to seat 1, and an empty entry leaves that seat
    // without cards.
    for (std::size_t seat = 0; seat < final_cards.size(); ++seat) {
        *seka_board->get_cards(static_cast<unsigned>(seat + 1)) = final_cards[seat];
    }
    m_session->end_match(table);
}

void SekaOwnHistory::SetUp() {
    SekaHistory::SetUp();
    m_table = open_table(two_players());
    m_history = std::make_unique<table_history>(m_table);
    m_history->set_self_player_id(17);
}

void SekaOwnHistory::TearDown() {
    // The history was built on a table of the session, so it goes before the session does.
    m_history.reset();
    SekaHistory::TearDown();
}

restored_hands::~restored_hands() {
    match_history* last = nullptr;
    for (auto const& hand : hands) {
        // Several rows may share one history, and comparing with the previous row frees it once:
        // rows A, A, B delete A and B. This needs the rows of one history to be adjacent.
        if (std::get<3>(hand) != last) {
            last = std::get<3>(hand);
            delete last;
        }
    }
}

std::vector<std::uint32_t> restored_hands::game_ids() const {
    std::vector<std::uint32_t> ids;
    for (auto const& hand : hands) {
        ids.push_back(std::get<0>(hand));
    }
    return ids;
}

std::vector<session::seat_setup> two_players() {
    return {{17, true, 0, 1500.0}, {0, false, 0, 0.0}, {18, true, 0, 800.0}};
}

}  // namespace seka::trinka_ledger::testing
