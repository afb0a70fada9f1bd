/*
 * Gives hand-history tests a cash table whose completed hands are saved under a temporary data
 * folder; a test plays hands by match id and then examines the saved file.
 */
#pragma once

#include <memory>

#include <QString>

#include <gtest/gtest.h>

#include <holdem_ledger/table_history.h>

#include "hand_history_files.h"
#include "poker_table.h"

namespace poker::holdem_ledger::testing {

// A cash table of six_players() whose own player's history writes into a temporary data
// folder.
class HandHistoryTable : public ::testing::Test {
protected:
    static constexpr int self_id = 3;

    HandHistoryTable() : m_table(m_session.open(six_players())) {
        m_history =
            m_session.tables.hold_history(std::make_unique<table_history>(m_table, self_id));
    }

    void play_hand(int match_id) { play_short_hand(m_session, m_table, match_id); }

    QString file() const { return m_folder.cash_file(self_id, m_table->get_id()); }

    // Declared first, so the settings point at the temporary folder before the session and history
    // exist, and are put back only after the session is destroyed.
    hand_history_folder m_folder;
    poker_session m_session;
    vantorin::database::table* m_table;
    table_history* m_history = nullptr;
};

}  // namespace poker::holdem_ledger::testing
