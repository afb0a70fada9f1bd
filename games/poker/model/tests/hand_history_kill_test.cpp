#include <csignal>
#include <random>
#include <vector>

#include <QCoreApplication>
#include <QDomDocument>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include "hand_history_files.h"

namespace {

using poker::holdem_ledger::testing::document_of;
using poker::holdem_ledger::testing::game_ids;
using poker::holdem_ledger::testing::hand_history_folder;

// Lets the writer play one more hand.
void go_ahead(QProcess& writer) {
    writer.write("\n");
    writer.waitForBytesWritten(60000);
}

// Waits for the writer's next "hand <id>" line: the id, or 0 when it ended first.
int next_hand(QProcess& writer) {
    while (!writer.canReadLine()) {
        if (!writer.waitForReadyRead(60000)) {
            return 0;
        }
    }
    QByteArray const line = writer.readLine().trimmed();
    return line.startsWith("hand ") ? line.mid(5).toInt() : 0;
}

}  // namespace

// A writer killed while it writes a hand leaves the file of its last commit: it always
// decrypts and parses, and its newest hand is the last one reported or the one after it.
TEST(HandHistoryKill, AKilledWriterLeavesTheLastCommittedFile) {
    hand_history_folder folder;
    QString const program =
        QCoreApplication::applicationDirPath() + "/holdem_ledger_hand_history_writer";
    QString const file = folder.cash_file(3, 1);
    std::mt19937 random(5);
    int next_id = 1;
    for (int run = 0; run < 12; ++run) {
        SCOPED_TRACE(run);
        QProcess writer;
        writer.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        writer.start(program, {QString::number(next_id)});
        ASSERT_TRUE(writer.waitForStarted(60000));
        int const wanted = std::uniform_int_distribution<int>(1, 4)(random);
        int reported = 0;
        for (int hand = 0; hand < wanted; ++hand) {
            go_ahead(writer);
            reported = next_hand(writer);
            ASSERT_NE(reported, 0) << writer.readAllStandardError().toStdString();
        }
        go_ahead(writer);
        writer.kill();  // SIGKILL
        writer.waitForFinished(60000);

        QDomDocument const document = document_of(file);
        ASSERT_EQ(document.documentElement().tagName(), "ROOT");
        std::vector<int> const ids =
            game_ids(document.documentElement().firstChildElement("TABLE"));
        ASSERT_FALSE(ids.empty());
        EXPECT_LE(ids.size(), 21u);
        EXPECT_TRUE(ids.back() == reported || ids.back() == reported + 1) << ids.back();
        next_id = ids.back() + 1;
    }
}
