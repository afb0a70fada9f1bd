#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <trinka_ledger/table_history.h>

#include "seka_table.h"

namespace seka::trinka_ledger::testing {

// A seka table session whose data folder is a temporary folder, so that hand-history
// files land there.
class SekaHistory : public SekaTable {
protected:
    void SetUp() override;
    void TearDown() override;

    // The own player's hand-history file.
    QString history_file(int own_id = 17) const;
    QString history_folder() const;
    static QByteArray read_file(QString const& path);
    static void write_file(QString const& path, QByteArray const& bytes);
    // The files of the history folder, by name.
    QStringList history_files() const;

    // A hand at the table: "e_match_create" with that id, the steps, the cards each seat
    // holds at the end, then "e_match_delete".
    void play_hand(vantorin::database::table* table, int match_id, std::vector<step> const& steps,
                   std::vector<std::vector<card>> const& final_cards);

    QTemporaryDir m_folder;
};

// Table 1 with two_players() and the own player 17's table history of it.
class SekaOwnHistory : public SekaHistory {
protected:
    void SetUp() override;
    void TearDown() override;

    vantorin::database::table* m_table = nullptr;
    std::unique_ptr<table_history> m_history;
};

// Frees the histories that restore_matches hands over, one per game.
struct restored_hands {
    explicit restored_hands(std::vector<table_history::restored_match> taken)
        : hands(std::move(taken)) {}
    ~restored_hands();
    restored_hands(restored_hands const&) = delete;
    restored_hands& operator=(restored_hands const&) = delete;

    std::vector<std::uint32_t> game_ids() const;

    std::vector<table_history::restored_match> hands;
};

// Player 17 on seat 1 with 1500, player 18 on seat 3 with 800, seat 2 empty.
std::vector<session::seat_setup> two_players();

}  // namespace seka::trinka_ledger::testing
