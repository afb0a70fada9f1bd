/*
 * Plays numbered hands into a hand history file and reads back which game ids ended up in that
 * file and its archives. Ids are gathered per table from the XML, so a test can compare them with
 * the ids it played and see a lost or doubled hand.
 */
#include "seka_archive.h"

#include <algorithm>

#include <QDomDocument>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "seka_cards.h"

namespace seka::trinka_ledger::testing {

void add_games(QByteArray const& bytes, games_by_table& games) {
    QDomDocument document;
    // Unreadable XML fails the test but returns from this function alone, leaving games as it was.
    ASSERT_TRUE(document.setContent(bytes));
    for (QDomElement table = document.documentElement().firstChildElement("TABLE"); !table.isNull();
         table = table.nextSiblingElement("TABLE")) {
        // The lookup adds the table even when it holds no GAME, so such a table shows up with an
        // empty list.
        std::vector<std::uint32_t>& ids = games[table.attribute("id")];
        for (QDomElement game = table.firstChildElement("GAME"); !game.isNull();
             game = game.nextSiblingElement("GAME")) {
            ids.push_back(game.attribute("id").toUInt());
        }
    }
}

std::vector<std::uint32_t> ids_from(std::uint32_t first, std::uint32_t last) {
    std::vector<std::uint32_t> ids;
    for (std::uint32_t id = first; id <= last; ++id) {
        ids.push_back(id);
    }
    return ids;
}

void SekaHandHistoryArchive::hand(vantorin::database::table* table, int match_id) {
    play_hand(table, match_id, {step_of(step::fold, {}, 3)},
              {cards_of("Ah Ts Jc"), {}, cards_of("Kd Qd Jd")});
}

qint64 SekaHandHistoryArchive::file_size() const {
    return QFileInfo(history_file()).size();
}

QStringList SekaHandHistoryArchive::archives() const {
    return history_files().filter(QRegularExpression(R"(^hand_history_17\.xml\.archived-)"));
}

QStringList SekaHandHistoryArchive::pending_archives() const {
    return history_files().filter(QRegularExpression(R"(^hand_history_17\.xml\.archiving-)"));
}

games_by_table SekaHandHistoryArchive::every_game() const {
    games_by_table games;
    add_games(read_file(history_file()), games);
    for (QString const& archive : archives()) {
        add_games(read_file(history_folder() + "/" + archive), games);
    }
    // Archived ids are appended after those of the current file, so they need sorting to compare
    // with ids_from.
    for (auto& [table_id, ids] : games) {
        std::sort(ids.begin(), ids.end());
    }
    return games;
}

void SekaHandHistoryArchive::fill_to_the_cap() {
    for (int id = 1; id <= 129; ++id) {
        hand(m_table, id);
    }
    // The size is read after hand 129 is played, so the cap equals what is on disk.
    m_history->set_max_file_size(file_size());
}

}  // namespace seka::trinka_ledger::testing
