#include <cstdio>
#include <cstdlib>
#include <memory>

#include <QCoreApplication>

#include <holdem_ledger/table_history.h>

#include "poker_steps.h"
#include "poker_table.h"

// Plays short hands at one cash table for own player 3, forever, from the match id given
// on the command line, and prints "hand <id>" once each hand's file is committed. The
// data folder and the key come from the settings in the environment. A test kills it at
// random moments and reads the file it leaves.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    int match_id = argc > 1 ? std::atoi(argv[1]) : 1;
    using poker::holdem_ledger::step;
    using poker::holdem_ledger::testing::make_step;
    using poker::holdem_ledger::testing::raise_step;
    poker::holdem_ledger::testing::poker_session tables;
    vantorin::database::table* const table =
        tables.open(poker::holdem_ledger::testing::six_players());
    tables.tables.hold_history(std::make_unique<poker::holdem_ledger::table_history>(table, 3));
    for (;; ++match_id) {
        tables.start(table, match_id);
        poker::holdem_ledger::testing::poker_session::board_of(table)->reset();
        raise_step(table, make_step(step::fold, {}, {}, 2));
        raise_step(table, make_step(step::win, {1, 0, 3}));
        tables.tables.end_match(table);
        std::printf("hand %d\n", match_id);
        std::fflush(stdout);
    }
}
