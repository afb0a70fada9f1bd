#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "seka_history.h"

namespace seka::trinka_ledger::testing {

// The GAME ids of a file per TABLE id, in the file's order.
using games_by_table = std::map<QString, std::vector<std::uint32_t>>;

void add_games(QByteArray const& bytes, games_by_table& games);

std::vector<std::uint32_t> ids_from(std::uint32_t first, std::uint32_t last);

// Hands of the own player 17 at table 1 (and table 2), saved into a file whose cap the
// test makes small.
class SekaHandHistoryArchive : public SekaOwnHistory {
protected:
    void hand(vantorin::database::table* table, int match_id);

    qint64 file_size() const;

    // The names of the archives and of the pending ones.
    QStringList archives() const;
    QStringList pending_archives() const;

    // Every GAME id of the file and its archives per TABLE id, sorted: a hand twice shows
    // twice.
    games_by_table every_game() const;

    // Hands 1 to 129 at table 1, the cap the size of their file: hand 130 moves hands
    // 1 to 80 into an archive.
    void fill_to_the_cap();
};

}  // namespace seka::trinka_ledger::testing
