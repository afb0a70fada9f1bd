#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

namespace {

using namespace std::string_literals;

// What the client wrote while it played a script.
struct played {
    int exit_code = -1;
    std::vector<QJsonObject> ended;  // one per "end" line, in order
    std::string errors;
};

// Runs the built client (or `program`) in a folder of its own, which is also its
// runtime and cache folder, with its own instance key (by `name`) and data folder, with
// `input` on standard input. The time-out only keeps a hung
// client from stalling the suite.
played play_input(char const* name, QByteArray const& input,
                  QString const& program = TABLE_CLIENT_PROGRAM) {
    QTemporaryDir folder;
    QProcess client;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", folder.path());
    environment.insert("XDG_CACHE_HOME", folder.path());
    environment.insert("TABLE_CLIENT_DATA_DIR", folder.path());
    environment.insert("TABLE_CLIENT_PARTNER_ID", "directors-test");
    environment.insert("TABLE_CLIENT_PACKAGE_ID", name);
    client.setProcessEnvironment(environment);
    client.setWorkingDirectory(folder.path());
    client.start(program, QStringList());
    played result;
    if (!client.waitForStarted()) {
        ADD_FAILURE() << "the client did not start";
        return result;
    }
    client.write(input);
    client.closeWriteChannel();
    if (!client.waitForFinished(120000)) {
        client.kill();
        ADD_FAILURE() << "the client did not end";
    }
    result.exit_code = client.exitStatus() == QProcess::NormalExit ? client.exitCode() : -1;
    for (QByteArray const& line : client.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty()) {
            result.ended.push_back(QJsonDocument::fromJson(line).object());
        }
    }
    result.errors = client.readAllStandardError().toStdString();
    return result;
}

// The committed script of that name, played by the client.
played play_script(char const* name) {
    QFile script(QString(SCRIPT_FOLDER) + "/" + name);
    EXPECT_TRUE(script.open(QIODevice::ReadOnly)) << name;
    return play_input(name, script.readAll());
}

// A script the client must play through: exit 0 and nothing on standard error.
played play_cleanly(char const* name) {
    played result = play_script(name);
    EXPECT_EQ(result.exit_code, 0) << name;
    EXPECT_EQ(result.errors, "") << name;
    return result;
}

std::vector<std::string> texts(QJsonArray const& values) {
    std::vector<std::string> found;
    for (QJsonValue const& value : values) {
        found.push_back(value.toString().toStdString());
    }
    return found;
}

std::vector<double> balances(QJsonObject const& ended) {
    std::vector<double> found;
    for (QJsonValue const& value : ended["balances"].toArray()) {
        found.push_back(value.toDouble());
    }
    return found;
}

// The step types of a list of serialized steps.
std::vector<std::string> step_types(QJsonArray const& steps) {
    std::vector<std::string> found;
    for (QJsonValue const& step : steps) {
        found.push_back(step.toObject()["step_type"].toString().toStdString());
    }
    return found;
}

// A card as "<suit>:<rank>".
std::vector<std::string> cards_of(QJsonArray const& cards) {
    std::vector<std::string> found;
    for (QJsonValue const& card : cards) {
        QJsonObject const held = card.toObject();
        found.push_back((held["suit"].toString() + ":" + held["rank"].toString()).toStdString());
    }
    return found;
}

// Hold'em from the blinds to the showdown: each seat put 24 into pot 1, and seat 1
// won the 48: 124 and 76. The poker match holds the hand's money, and the end line's
// balances are its seats'.
TEST(Scripts, PokerPlaysAHoldemHandToTheShowdown) {
    played const result = play_cleanly("poker.script");
    ASSERT_EQ(result.ended.size(), 1u);
    QJsonObject const& ended = result.ended[0];
    EXPECT_EQ(ended["table"].toInt(), 1);
    EXPECT_EQ(ended["product"].toInt(), 3);

    QJsonArray const match_seats = ended["match"].toObject()["seats"].toArray();
    ASSERT_EQ(match_seats.size(), 2);
    EXPECT_EQ(match_seats[0].toObject()["balance"].toString(), "124");
    EXPECT_EQ(match_seats[1].toObject()["balance"].toString(), "76");
    EXPECT_EQ(balances(ended), (std::vector<double>{124.0, 76.0}));

    QJsonObject const board = ended["board"].toObject();
    EXPECT_EQ(board["dealer"].toString(), "1");
    QJsonArray const pots = board["pots"].toArray();
    ASSERT_EQ(pots.size(), 2);
    EXPECT_EQ(pots[0].toObject()["value"].toString(), "0");
    EXPECT_EQ(texts(pots[0].toObject()["positions"].toArray()),
              (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(texts(pots[0].toObject()["bets"].toArray()), (std::vector<std::string>{"24", "24"}));
    EXPECT_EQ(pots[1].toObject()["value"].toString(), "0");
    for (QJsonValue const& seat : board["seats"].toArray()) {
        EXPECT_EQ(seat.toObject()["bet"].toString(), "0");
    }
    EXPECT_EQ(cards_of(board["flop"].toArray()),
              (std::vector<std::string>{"2:5", "3:11", "1:0", "0:7", "3:2"}));
    // The five community cards and the four shown.
    EXPECT_EQ(board["outside_of_deck"].toArray().size(), 9);

    // Deal, blinds, call, check, collection; three streets with their actions and
    // collections; show and win.
    EXPECT_EQ(step_types(ended["match"].toObject()["steps"].toArray()),
              (std::vector<std::string>{"0", "3", "3", "3", "2", "5", "4", "3", "3", "3",
                                        "5", "4", "2", "2", "4", "3", "3", "5", "6", "9"}));
}

// Hyper backgammon from the start to seat 1's last checker off: seat 1's three
// checkers are out on place 0, seat 2's stand on 4, 9 and 11 (51 pips); the match
// to 3 ends 3 to 0, and the tournament table pays 2 to seat 1 and 0 to seat 2.
TEST(Scripts, BackgammonPlaysAHyperGameToTheMatchsEnd) {
    played const result = play_cleanly("backgammon.script");
    ASSERT_EQ(result.ended.size(), 1u);
    QJsonObject const& ended = result.ended[0];
    EXPECT_EQ(ended["table"].toInt(), 1);
    EXPECT_EQ(ended["product"].toInt(), 2);

    QJsonObject const board = ended["board"].toObject();
    QJsonArray const points = board["points"].toArray();
    ASSERT_EQ(points.size(), 28);
    for (int place = 0; place < 28; ++place) {
        SCOPED_TRACE(place);
        std::vector<std::string> expected;
        if (place == 0) {
            expected = {"1", "1", "1"};
        } else if (place == 4 || place == 9 || place == 11) {
            expected = {"2"};
        }
        EXPECT_EQ(texts(points[place].toObject()["checkers"].toArray()), expected);
    }
    EXPECT_EQ(board["pips_1"].toString(), "0");
    EXPECT_EQ(board["pips_2"].toString(), "51");
    // The last roll, 6-5, with both dice played.
    QJsonObject const dice = board["dice"].toObject();
    EXPECT_EQ(dice["cube_1"].toString(), "6");
    EXPECT_EQ(dice["cube_2"].toString(), "5");
    EXPECT_EQ(texts(dice["dices"].toArray()), (std::vector<std::string>{"0", "0", "0", "0"}));

    // Arrange, then per turn a roll and its moves, with two pip counts.
    EXPECT_EQ(step_types(ended["game"].toObject()["steps"].toArray()),
              (std::vector<std::string>{"0", "1", "3", "3", "3", "3", "2", "1", "3", "3",
                                        "1", "3", "3", "1", "3", "3", "1", "3", "3", "3",
                                        "3", "1", "3", "3", "1", "3", "3", "2"}));
    QJsonArray const game_seats = ended["game"].toObject()["seats"].toArray();
    ASSERT_EQ(game_seats.size(), 2);
    EXPECT_EQ(game_seats[0].toObject()["score"].toString(), "3");
    EXPECT_EQ(game_seats[1].toObject()["score"].toString(), "0");
    QJsonArray const match_seats = ended["match"].toObject()["seats"].toArray();
    ASSERT_EQ(match_seats.size(), 2);
    EXPECT_EQ(match_seats[0].toObject()["score"].toString(), "3");
    EXPECT_EQ(match_seats[1].toObject()["score"].toString(), "0");
    EXPECT_EQ(balances(ended), (std::vector<double>{2.0, 0.0}));
}

// Two seka tables at once: each keeps the money it started with, in the table's
// accounts.
TEST(Scripts, SekaPlaysTwoTablesAtOnce) {
    played const result = play_cleanly("seka.script");
    ASSERT_EQ(result.ended.size(), 2u);

    QJsonObject const& first = result.ended[0];
    EXPECT_EQ(first["table"].toInt(), 1);
    EXPECT_EQ(first["product"].toInt(), 4);
    EXPECT_EQ(balances(first), (std::vector<double>{70.0, 130.0}));
    QJsonArray const first_pots = first["board"].toObject()["pots"].toArray();
    ASSERT_EQ(first_pots.size(), 2);
    EXPECT_EQ(first_pots[0].toObject()["value"].toString(), "0");
    EXPECT_EQ(texts(first_pots[0].toObject()["positions"].toArray()),
              (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(texts(first_pots[0].toObject()["bets"].toArray()),
              (std::vector<std::string>{"30", "30"}));
    // Deal, four wagers, the collection, the show and the win.
    EXPECT_EQ(first["match"].toObject()["steps"].toArray().size(), 8);

    QJsonObject const& second = result.ended[1];
    EXPECT_EQ(second["table"].toInt(), 2);
    EXPECT_EQ(balances(second), (std::vector<double>{70.0, 35.0, 45.0}));
    QJsonArray const second_pots = second["board"].toObject()["pots"].toArray();
    ASSERT_EQ(second_pots.size(), 3);
    EXPECT_EQ(texts(second_pots[0].toObject()["bets"].toArray()),
              (std::vector<std::string>{"15", "15", "5"}));
    QJsonArray const second_seats = second["board"].toObject()["seats"].toArray();
    ASSERT_EQ(second_seats.size(), 3);
    for (QJsonValue const& seat : second_seats) {
        EXPECT_EQ(seat.toObject()["bet"].toString(), "0");
    }
    EXPECT_EQ(second["match"].toObject()["steps"].toArray().size(), 13);
}

// A card place as "<suit>:<rank>", or "-" while it holds no card.
std::vector<std::string> row_of(QJsonObject const& seat, char const* row) {
    std::vector<std::string> found;
    for (QJsonValue const& place : seat[row].toArray()) {
        QJsonObject const held = place.toObject();
        QJsonObject const card = held["card"].toObject();
        found.push_back(
            held["has_card"].toString() == "1"
                ? (card["suit"].toString() + ":" + card["rank"].toString()).toStdString()
                : "-");
    }
    return found;
}

// Five cards and four times three to each seat: thirteen places each, the four
// third cards left dealt, a refused move changing nothing, and the scores the
// server sent. No money moves: the table's accounts stay as the seats came.
TEST(Scripts, OpenFaceFillsEverySeatsThirteenPlaces) {
    played const result = play_cleanly("open_face.script");
    ASSERT_EQ(result.ended.size(), 1u);
    QJsonObject const& ended = result.ended[0];
    EXPECT_EQ(ended["product"].toInt(), 1);

    QJsonArray const seats = ended["board"].toObject()["seats"].toArray();
    ASSERT_EQ(seats.size(), 2);
    QJsonObject const first = seats[0].toObject();
    EXPECT_EQ(row_of(first, "front_cards"), (std::vector<std::string>{"1:10", "2:10", "3:1"}));
    EXPECT_EQ(row_of(first, "middle_cards"),
              (std::vector<std::string>{"1:7", "2:7", "1:3", "2:3", "0:0"}));
    EXPECT_EQ(row_of(first, "back_cards"),
              (std::vector<std::string>{"0:12", "3:12", "2:12", "0:11", "3:11"}));
    // The seven of hearts of the refused move is still dealt at place 6.
    EXPECT_EQ(row_of(first, "dealt_cards"),
              (std::vector<std::string>{"-", "-", "-", "-", "-", "-", "3:5", "-", "-", "-", "2:4",
                                        "-", "2:9", "-", "-", "-", "1:8"}));
    QJsonObject const second = seats[1].toObject();
    EXPECT_EQ(row_of(second, "front_cards"), (std::vector<std::string>{"3:8", "2:8", "3:0"}));
    EXPECT_EQ(row_of(second, "middle_cards"),
              (std::vector<std::string>{"0:9", "3:9", "2:5", "1:4", "0:1"}));
    EXPECT_EQ(row_of(second, "back_cards"),
              (std::vector<std::string>{"0:6", "3:6", "1:6", "0:2", "3:2"}));
    EXPECT_EQ(row_of(second, "dealt_cards"),
              (std::vector<std::string>{"-", "-", "-", "-", "-", "2:11", "-", "-", "-", "3:10", "-",
                                        "-", "-", "0:7", "3:3", "-", "-"}));
    EXPECT_EQ(ended["board"].toObject()["dealer"].toString(), "2");
    EXPECT_EQ(balances(ended), (std::vector<double>{0.0, 0.0}));

    // Deal and move by turns, the refused move kept as the seventh step.
    QJsonObject const game = ended["game"].toObject();
    EXPECT_EQ(step_types(game["steps"].toArray()),
              (std::vector<std::string>{"0", "1", "0", "1", "0", "1", "1", "0", "1", "0", "1",
                                        "0", "1", "0", "1", "0", "1", "0", "1", "0", "1"}));
    QJsonObject const won = game["seats"].toArray()[0].toObject()["scores"].toArray()[1].toObject();
    EXPECT_EQ(won["front_point"].toString(), "1");
    EXPECT_EQ(won["front_royalty"].toString(), "2");
    EXPECT_EQ(won["scoop"].toString(), "3");
    QJsonObject const lost =
        game["seats"].toArray()[1].toObject()["scores"].toArray()[0].toObject();
    EXPECT_EQ(lost["scoop"].toString(), "-3");
}

// A script saved with the byte-order mark some editors write plays as without it,
// its first line included, whether that is a comment or opens a table.
TEST(Scripts, AByteOrderMarkBeforeTheFirstLineIsSkipped) {
    QFile script(QString(SCRIPT_FOLDER) + "/seka.script");
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    QByteArray const text = script.readAll();
    ASSERT_TRUE(text.startsWith("#"));
    QByteArray const from_the_first_table = text.mid(text.indexOf("\ntable ") + 1);
    std::vector<QJsonObject> const ended = play_cleanly("seka.script").ended;
    for (QByteArray const& marked : {text, from_the_first_table}) {
        SCOPED_TRACE(marked.left(marked.indexOf('\n')).toStdString());
        played const result = play_input("byte-order-mark", "\xEF\xBB\xBF" + marked);
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(result.errors, "");
        EXPECT_EQ(result.ended, ended);
    }
}

// Outside text a refusal quotes, from the script line or from the JSON it holds, as the
// user meets it on standard error: each refused line gives exactly one line there,
// which says why, with every byte a terminal could obey or a reader could misread
// escaped and a long part cut between characters.
TEST(Scripts, ARefusedLineShowsItsOutsideTextEscapedOnOneLine) {
    struct raw_case {
        char const* name;
        std::string line;
        std::string reason;
    };
    std::string const euro = "\xe2\x82\xac";
    raw_case const cases[] = {
        {"a NUL byte inside a token", "table 3 8\0 6 11 41"s,
         R"(table id "8\x00" is not a number from 1 to 4294967295)"},
        {"a terminal escape in the verb", "sit\x1b[2J 7", R"(unknown verb "sit\x1b[2J")"},
        {"a terminal escape in a slave name", "command table_7\x1b[31m {}",
         R"(no slave "table_7\x1b[31m")"},
        {"control bytes past the line's end", "end 7 \x1b]0;title\x07",
         R"(more than the line takes: "\x1b]0;title\x07")"},
        {"a line ending in CRLF", "end 7x\r",
         R"(table id "7x" is not a number from 1 to 4294967295)"},
        {"a carriage return JSON escapes inside a value", R"(update 7 board {"pips_1":"a\rb"})",
         R"(table 7 refused the data: pips_1 takes a whole number from -2147483648 to )"
         R"(2147483647, not "a\rb")"},
        {"DEL", "end 7\x7f", R"(table id "7\x7f" is not a number from 1 to 4294967295)"},
        {"a byte that is no UTF-8", "table 2:lobby\xff 8 2 1 11",
         R"(unknown table owner "lobby\xff")"},
        {"a bell in a balance", "table 2 8 2 1 11:5\x07",
         R"(balance "5\x07" is not a finite number)"},
        {"a backslash reads one way", R"(end 7\x1b)",
         R"(table id "7\\x1b" is not a number from 1 to 4294967295)"},
        {"a character across the 64-byte cut", "update 7 " + std::string(63, 'b') + euro + " {}",
         "unknown object \"" + std::string(63, 'b') + "...\" (66 bytes)"},
        {"a member named twice with an escaped line end",
         R"(update 7 board {"a\nScript line 99 refused: x":1,"a\nScript line 99 refused: x":2})",
         R"(the data is no JSON: member "a\nScript line 99 refused: x" named twice)"},
        {"a member named twice with an escaped terminal escape",
         R"(command table_7 {"\u001b[2J":1,"\u001b[2J":2})",
         R"(the command is no JSON: member "\x1b[2J" named twice)"},
        {"a member named twice with an escaped NUL",
         R"(update 7 match {"a\u0000b":1,"a\u0000b":2})",
         R"(the data is no JSON: member "a\x00b" named twice)"},
    };
    std::string input = "table 2 7 2 1 11:100 12:100\n";
    std::string expected;
    std::size_t line_number = 1;
    for (raw_case const& c : cases) {
        input += c.line + "\n";
        expected += "Script line " + std::to_string(++line_number) + " refused: " + c.reason + "\n";
    }
    input += "end 7\n";

    played const result = play_input("raw-bytes", QByteArray::fromStdString(input));
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.ended.size(), 1u);
    EXPECT_EQ(result.errors, expected);
}

// A copy of the built client in a folder of its own, beside the director libraries it
// loads but the open-face one.
class client_without_open_face {
public:
    client_without_open_face() {
        QFileInfo const built(TABLE_CLIENT_PROGRAM);
        EXPECT_TRUE(QFile::copy(built.filePath(), program()));
        for (char const* director : {"holdem_director", "tavla_director", "trinka_director"}) {
            QString const file = QString("lib%1.so").arg(director);
            EXPECT_TRUE(QFile::link(built.path() + "/" + file, m_folder.filePath(file)));
        }
    }
    QString program() const { return m_folder.filePath("table_client"); }

private:
    QTemporaryDir m_folder;
};

// The exit status tells a script that did not play as written, as a build or a test
// that runs one needs: 2 after a line refused, a director library that did not load
// or a table never ended, whether the input ends or says "quit"; else 0.
TEST(Scripts, TheExitStatusTellsAScriptThatDidNotPlayAsWritten) {
    client_without_open_face const three_directors;
    struct status_case {
        char const* name;
        QString program;
        QByteArray input;
        int exit_code;
        char const* first_error;  // "": none
    };
    status_case const cases[] = {
        {"every line played", TABLE_CLIENT_PROGRAM, "table 2 7 2 1 11 12\nend 7\nquit\n", 0, ""},
        {"a line refused", TABLE_CLIENT_PROGRAM, "table 2 7 2 1 11 12\nend 8\nend 7\n", 2,
         "Script line 2 refused: table 8 is not open"},
        {"a table never ended", TABLE_CLIENT_PROGRAM, "table 2 7 2 1 11 12\n", 2,
         "table 7, opened on script line 1, was never ended and printed no end line"},
        {"a table never ended before quit", TABLE_CLIENT_PROGRAM,
         "table 2 7 2 1 11 12\nquit\nend 7\n", 2,
         "table 7, opened on script line 1, was never ended and printed no end line"},
        {"a director library missing", three_directors.program(), "table 2 7 2 1 11 12\nend 7\n", 2,
         "Director pineapple_director not bound: "},
    };
    for (status_case const& c : cases) {
        SCOPED_TRACE(c.name);
        played const result = play_input("exit-status", c.input, c.program);
        EXPECT_EQ(result.exit_code, c.exit_code);
        EXPECT_EQ(result.errors.substr(0, std::strlen(c.first_error)), c.first_error);
        EXPECT_EQ(result.errors.empty(), *c.first_error == '\0') << result.errors;
    }
}

}  // namespace
