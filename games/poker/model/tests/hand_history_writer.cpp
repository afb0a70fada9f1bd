#include <cstdio>
#include <cstdlib>
#include <memory>

#include <QCoreApplication>

#include <holdem_ledger/table_history.h>

#include "poker_steps.h"
#include "poker_table.h"

// Plays a short hand at one cash table for own player 3 for each line read on standard
// input, from the match id given on the command line, and prints "hand <id>" once each
// hand's file is committed; it ends at the end of its input. The data folder and the key
// come from the settings in the environment. A test kills it while a hand is written and
// reads the file it leaves; the go-ahead lines keep the writer from running ahead of a
// test that reads its lines late.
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
    char go_ahead[16];
    for (; std::fgets(go_ahead, sizeof go_ahead, stdin) != nullptr; ++match_id) {
        tables.start(table, match_id);
        poker::holdem_ledger::testing::poker_session::board_of(table)->reset();
        raise_step(table, make_step(step::fold, {}, {}, 2));
        raise_step(table, make_step(step::win, {1, 0, 3}));
        tables.tables.end_match(table);
        std::printf("hand %d\n", match_id);
        std::fflush(stdout);
    }
    return 0;
}
