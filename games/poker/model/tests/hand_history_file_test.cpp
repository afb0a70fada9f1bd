/*
 * Checks how a table's history keeps played hands in an encrypted XML file and reads them back.
 * Most tests open a table with a history, play short hands, and then decrypt the file or ask
 * restore_matches for its hands. Others put a crafted, damaged or cut file in place first, and
 * check that reading leaves its bytes alone and what the next played hand makes of it. The key
 * setting is looked up when a hand is saved or restored, so tests can change it under an open
 * table. Failing writes and unusable keys must leave the stored hands as they were.
 */
#include <holdem_ledger/table_history.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <database/seat.h>
#include <database/store.h>
#include <game_kit/xml_depth.h>
#include <holdem_ledger/board.h>
#include <holdem_ledger/match.h>
#include <test_support/captured_log.h>
#include <test_support/file_size_limit.h>

#include "hand_history_files.h"
#include "poker_steps.h"
#include "poker_table_test.h"

namespace {

namespace db = vantorin::database;
using poker::holdem_ledger::hand_info;
using poker::holdem_ledger::match_history;
using poker::holdem_ledger::step;
using poker::holdem_ledger::table_history;
using poker::holdem_ledger::testing::decrypt;
using poker::holdem_ledger::testing::document_of;
using poker::holdem_ledger::testing::encrypt;
using poker::holdem_ledger::testing::game_ids;
using poker::holdem_ledger::testing::hand_history_folder;
using poker::holdem_ledger::testing::make_step;
using poker::holdem_ledger::testing::read_bytes;
using poker::holdem_ledger::testing::restored_hands;
using poker::holdem_ledger::testing::six_players;
using poker::holdem_ledger::testing::write_bytes;
using session::container_kind;

// Serves as the player's id and as the seat number counted from 1, so the own seat is at index 2.
// The crafted PLAYER elements spell out the same 3 and have to change with it.
constexpr int self_id = 3;

// ROOT holding `depth - 1` nested elements.
QString nested_xml(int depth) {
    // ROOT counts as the first level, so a depth of 3 gives ROOT, GAME, GAME. The depth must be at
    // least 1.
    return "<ROOT>" + QString("<GAME>").repeated(depth - 1) +
           QString("</GAME>").repeated(depth - 1) + "</ROOT>";
}

// Hands at a table whose history writes the own player's hands into a temporary data
// folder.
class HandHistoryFile : public poker::holdem_ledger::testing::poker_table_test {
protected:
    HandHistoryFile() : poker_table_test("table_history") {}

    // The tables take ownership of the history; the pointer returned is for looking at it and is
    // not to be deleted.
    table_history* follow(db::table* table, int self = self_id) {
        return m_session.tables.hold_history(std::make_unique<table_history>(table, self));
    }

    // Points m_history at the new table's history, so a second call in one test replaces the
    // pointer to the first.
    db::table* open_followed(container_kind container = container_kind::cash_game) {
        db::table* const table = m_session.open(six_players(), container);
        m_history = follow(table);
        return table;
    }

    void play_hand(db::table* table, int match_id) {
        poker::holdem_ledger::testing::play_short_hand(m_session, table, match_id);
    }

    // The path depends on the player and the table id alone, so a later table that gets the same
    // id also gets the same file.
    QString cash_file(db::table const* table) const {
        return m_folder.cash_file(self_id, table->get_id());
    }

    static std::vector<int> table_game_ids(QString const& file) {
        return poker::holdem_ledger::testing::game_ids_in(file, "TABLE");
    }

    // A crafted file: ROOT with one TABLE of that id holding the games given as XML.
    static void write_games(QString const& file, unsigned table_id, QString const& games) {
        // Goes round the history's own writer, so a test can store ids, orders and attributes that
        // played hands would not give.
        write_bytes(file, encrypt("<ROOT><TABLE id=\"" + QString::number(table_id) +
                                  "\" parentId=\"1\" parentType=\"CashGamesType\">" + games +
                                  "</TABLE></ROOT>"));
    }

    // A GAME element for crafted files: the own player's PLAYER with a seat at pos 3.
    QString game_xml(int id, QString const& extra_attributes = "",
                     QString const& players = QString()) const {
        QString const steps = QString::fromStdString(
            make_step(step::fold, {}, {}, 2).serialize(protocol::utilities::text).to_string());
        QString const seat = QString::fromStdString(
            db::table::seat().serialize(protocol::utilities::text).to_string());
        // A null string asks for the own player's element, while an empty but non-null one would
        // give a game without players. The test is therefore isNull and not isEmpty.
        QString const own = players.isNull()
                                ? "<PLAYER id=\"3\" cards=\"0 12\" balance=\"\" bounty=\"\" "
                                  "pos=\"3\" seat=\"" +
                                      seat.toHtmlEscaped() + "\"/>"
                                : players;
        // The serialized step and seat are escaped because a quote or an angle bracket in them
        // would end the attribute. The step is followed by a comma and a space, the separator that
        // insert_steps splits at.
        return "<GAME id=\"" + QString::number(id) + "\" " + extra_attributes + "><STEP steps=\"" +
               steps.toHtmlEscaped() + ", \"/><FLOP cards=\"1 2\"/>" + own + "</GAME>";
    }

    hand_history_folder m_folder;
    // Null until open_followed has run; tests that call follow themselves keep their own pointers.
    table_history* m_history = nullptr;
};

}  // namespace

TEST_F(HandHistoryFile, TheFirstHandCreatesTheFoldersAndTheTree) {
    db::table* const table = open_followed();
    play_hand(table, 11);
    QString const file = cash_file(table);
    ASSERT_TRUE(QFileInfo::exists(file));
    QDomDocument const document = document_of(file);
    QDomElement const root = document.documentElement();
    EXPECT_EQ(root.tagName(), "ROOT");
    EXPECT_EQ(root.childNodes().count(), 1);
    EXPECT_EQ(game_ids(root.firstChildElement("TABLE")), (std::vector<int>{11}));
    // No indentation, no line breaks.
    EXPECT_FALSE(decrypt(read_bytes(file)).contains('\n'));

    restored_hands const restored(m_history->restore_matches());
    ASSERT_EQ(restored.hands.size(), 1u);
    EXPECT_EQ(restored.hands[0].match_id, 11);
    EXPECT_EQ(restored.hands[0].history->get_count_of_steps(), 3u);
    // The same 1.0 comes back for a crafted game with no total pot and for one that stores zero.
    EXPECT_EQ(restored.hands[0].total_pot, 1.0);
}

TEST_F(HandHistoryFile, ACycloneEntryPlayedAtTwoTablesSharesOneFile) {
    db::table* const first = m_session.open(six_players(), container_kind::cyclone);
    session::table_setup setup;
    setup.container = container_kind::cyclone;
    // The second table is given the first one's container id, so both belong to one cyclone entry
    // and differ in their table id.
    setup.container_id = first->get_owner()->get_id();
    setup.table_id = 77;
    setup.seats = six_players();
    db::table* const second = m_session.tables.open_table(setup);
    // The entry transaction names the file, so it has to be set at both tables before a hand is
    // played.
    for (db::table* table : {first, second}) {
        (*table->get_seats())[self_id - 1].entry_transaction_id = 501;
    }
    table_history* const first_history = follow(first);
    table_history* const second_history = follow(second);
    play_hand(first, 1);
    play_hand(second, 2);
    // The path is made of the container's id and then the transaction, not of a table id. This is
    // why both tables reach the same file.
    QString const file = m_folder.kind_folder(self_id, "GaleType") + "/" +
                         QString::number(first->get_owner()->get_id()) + "/501.xml";
    QDomDocument const document = document_of(file);
    // A cyclone file groups its hands under GAMES, marked with the transaction, instead of TABLE.
    // Since the tables share that element, each GAME names its own table.
    QDomElement const games = document.documentElement().firstChildElement("GAMES");
    ASSERT_FALSE(games.isNull());
    EXPECT_EQ(games.attribute("TR_ID"), "501");
    EXPECT_EQ(games.attribute("parentId"), QString::number(first->get_owner()->get_id()));
    EXPECT_EQ(game_ids(games), (std::vector<int>{1, 2}));
    EXPECT_EQ(games.firstChildElement("GAME").attribute("table_id"),
              QString::number(first->get_id()));
    EXPECT_EQ(games.lastChildElement("GAME").attribute("table_id"), "77");
    // The first table's history also gives the hand played at the second, as it reads the whole
    // shared file.
    EXPECT_EQ(restored_hands(first_history->restore_matches()).match_ids(),
              (std::vector<int>{1, 2}));

    // Without an entry transaction a cyclone table reads nothing.
    (*second->get_seats())[self_id - 1].entry_transaction_id = 0;
    // The file with both hands is still there; without the transaction the table has no way to it.
    EXPECT_TRUE(second_history->restore_matches().empty());
}

// More than 20 hands: the oldest fifth goes before the next hand is added.
TEST_F(HandHistoryFile, KeepsAtMostTwentyOneHands) {
    db::table* const table = open_followed();
    // With 20 hands stored the limit is not yet exceeded, so hand 21 is added and nothing goes.
    for (int id = 1; id <= 21; ++id) {
        play_hand(table, id);
    }
    EXPECT_EQ(table_game_ids(cash_file(table)).size(), 21u);
    // Now 21 hands are stored, and a fifth of 21 in whole numbers is 4. Hands 1 to 4 go, 17 stay,
    // and hand 22 makes 18, which are 5 to 22.
    play_hand(table, 22);
    std::vector<int> expected;
    for (int id = 5; id <= 22; ++id) {
        expected.push_back(id);
    }
    EXPECT_EQ(table_game_ids(cash_file(table)), expected);
    EXPECT_EQ(restored_hands(m_history->restore_matches()).hands.size(), 18u);
}

TEST_F(HandHistoryFile, AnotherTablesEntryGetsASibling) {
    db::table* const table = open_followed();
    // The file has this table's name but holds an entry for table 999. Entries are matched by id,
    // so the foreign one must be kept and not added to.
    write_games(cash_file(table), 999, game_xml(5));
    play_hand(table, 6);
    QDomDocument const document = document_of(cash_file(table));
    QDomElement const root = document.documentElement();
    QDomElement const foreign = root.firstChildElement("TABLE");
    EXPECT_EQ(foreign.attribute("id"), "999");
    EXPECT_EQ(game_ids(foreign), (std::vector<int>{5}));
    QDomElement const own = foreign.nextSiblingElement("TABLE");
    EXPECT_EQ(own.attribute("id"), QString::number(table->get_id()));
    EXPECT_EQ(game_ids(own), (std::vector<int>{6}));
}

TEST_F(HandHistoryFile, ReadsBackTheNewestTwentyGamesInOrder) {
    db::table* const table = open_followed();
    QString games;
    for (int position = 0; position < 30; ++position) {
        // The ids fall from 100 to 71 through the file, so that the place in the file and the id
        // disagree about which games are newest.
        games += game_xml(100 - position);
    }
    write_games(cash_file(table), table->get_id(), games);
    std::vector<int> expected;
    // The place decides: the last twenty, at positions 10 to 29, have the ids 90 down to 71. They
    // come back in rising order, and the ten highest ids are left out.
    for (int id = 71; id <= 90; ++id) {
        expected.push_back(id);
    }
    EXPECT_EQ(restored_hands(m_history->restore_matches()).match_ids(), expected);
}

TEST_F(HandHistoryFile, ReadsEachGameAsOutsideInput) {
    db::table* const table = open_followed();
    QString const seat =
        QString::fromStdString(db::table::seat().serialize(protocol::utilities::text).to_string());
    // The own player comes first and is valid; the fault is in the second player, whose position 0
    // lies before the first seat. It must drop the whole game even though it is found late.
    QString const late_bad_pos =
        "<PLAYER id=\"3\" cards=\"0 12\" pos=\"3\" seat=\"" + seat.toHtmlEscaped() +
        "\"/><PLAYER id=\"4\" cards=\"0 1\" pos=\"0\" seat=\"" + seat.toHtmlEscaped() + "\"/>";
    // The own player is not in this game, so it is no hand to show, but the other player's bounty
    // can still be noted.
    QString const others_only =
        "<PLAYER id=\"4\" cards=\"0 1\" pos=\"4\" bounty=\"2.5\" seat=\"" +
        QString::fromStdString(
            (*table->get_seats())[3].serialize(protocol::utilities::text).to_string())
            .toHtmlEscaped() +
        "\"/>";
    // Games 1 to 3 are sound and differ in their total pot. The rest fall out for a bad position,
    // a missing own player, an id of 0, and a game with neither steps nor players.
    write_games(cash_file(table), table->get_id(),
                game_xml(1) + game_xml(2, "TOTALPOT=\"0.000000\"") +
                    game_xml(3, "TOTALPOT=\"42.500000\"") + game_xml(4, "", late_bad_pos) +
                    game_xml(5, "", others_only) + game_xml(0) +
                    "<GAME id=\"6\"><FLOP cards=\"\"/></GAME>");
    // Counts the stored players and tables, because reading a file must not leave new objects of
    // either kind behind.
    std::vector<std::uint64_t> const players_before = {db::store::count(db::kind::player),
                                                       db::store::count(db::kind::table)};
    restored_hands const restored(m_history->restore_matches());
    EXPECT_EQ(restored.match_ids(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(restored.hands[0].total_pot, 1.0);
    EXPECT_EQ(restored.hands[1].total_pot, 1.0);
    EXPECT_EQ(restored.hands[2].total_pot, 42.5);
    // The two cards of a pair come back in reverse: "0 12" gives 12 and then 0, and the flop "1 2"
    // gives 2 and then 1.
    EXPECT_EQ(restored.hands[0].player_cards, (QList<QVariant>{12, 0}));
    EXPECT_EQ(restored.hands[0].flop_cards, (QList<QVariant>{2, 1}));
    // Game 5 is not among the restored hands, yet its bounty is kept under its match id.
    EXPECT_EQ(m_history->get_tournament_bounty_by_match_id(5),
              (table_history::bounty_map{{4, 2.5}}));
    EXPECT_TRUE(m_history->get_tournament_bounty_by_match_id(4).empty());
    // The crafted game names one player, but the restored hand still has all six seats of the
    // table.
    EXPECT_EQ(restored.hands[0].history->get_seats()->size(), 6u);
    EXPECT_EQ((std::vector<std::uint64_t>{db::store::count(db::kind::player),
                                          db::store::count(db::kind::table)}),
              players_before);
}

// As in seka's files: "inf" and "nan" are no numbers. A total pot that is none reads 1, a
// balance or a bounty that is none, or not above 0, is left unread.
TEST_F(HandHistoryFile, ReadsOnlyFiniteNumbers) {
    // One text is written as total pot, balance and bounty alike; the other fields say what each
    // of the three must then read as.
    struct number_case {
        char const* text;
        double total_pot;
        double balance;
        table_history::bounty_map bounties;
    };
    // The balance in the seat's own text, which remains when the balance attribute is left unread.
    // The assertion below makes sure that the session really deals this amount.
    double const seat_balance = 300.0;
    // The text -3 tells the two rules apart: the total pot takes any finite number, while balance
    // and bounty need one above 0. The text 1e400 is too large for a double, so it counts as no
    // number.
    number_case const cases[] = {
        {"42.5", 42.5, 42.5, {{self_id, 42.5}}}, {"0.000000", 1.0, seat_balance, {}},
        {"-3", -3.0, seat_balance, {}},          {"", 1.0, seat_balance, {}},
        {"not a number", 1.0, seat_balance, {}}, {"inf", 1.0, seat_balance, {}},
        {"-inf", 1.0, seat_balance, {}},         {"nan", 1.0, seat_balance, {}},
        {"1e400", 1.0, seat_balance, {}},
    };
    db::table* const table = open_followed();
    db::table::seat const& own_seat = (*table->get_seats())[self_id - 1];
    ASSERT_EQ(own_seat.balance, seat_balance);
    QString const seat_text =
        QString::fromStdString(own_seat.serialize(protocol::utilities::text).to_string());
    int match_id = 0;
    for (number_case const& c : cases) {
        SCOPED_TRACE(c.text);
        ++match_id;  // bounties stay noted by match id
        QString const number = QString(c.text).toHtmlEscaped();
        write_games(
            cash_file(table), table->get_id(),
            game_xml(match_id, "TOTALPOT=\"" + number + "\"",
                     "<PLAYER id=\"3\" cards=\"0 12\" balance=\"" + number + "\" bounty=\"" +
                         number + "\" pos=\"3\" seat=\"" + seat_text.toHtmlEscaped() + "\"/>"));
        restored_hands const restored(m_history->restore_matches());
        ASSERT_EQ(restored.hands.size(), 1u);
        EXPECT_EQ(restored.hands[0].total_pot, c.total_pot);
        EXPECT_EQ(restored.hands[0].history->get_seats()->at(self_id - 1).balance, c.balance);
        EXPECT_EQ(m_history->get_tournament_bounty_by_match_id(match_id), c.bounties);
    }
}

TEST_F(HandHistoryFile, SplitsStepsAndCardsAsWritten) {
    db::table* const table = open_followed();
    QString const a = QString::fromStdString(
        make_step(step::fold, {}, {}, 2).serialize(protocol::utilities::text).to_string());
    QString const b = QString::fromStdString(
        make_step(step::win, {1, 5, 3}).serialize(protocol::utilities::text).to_string());
    match_history history(1);
    // The list ends in a separator, as in a stored file, and the empty part behind it must not
    // become a third step.
    m_history->insert_steps(a + ", " + b + ", ", history);
    ASSERT_EQ(history.get_count_of_steps(), 2u);
    EXPECT_EQ(history.get_steps(2)[1]->main_step.get_type(), step::win);
    // Neither the unreadable part nor the blank one adds a step. The last part does, behind the
    // two already in the history, which makes three.
    m_history->insert_steps("not a step, , " + a, history);
    EXPECT_EQ(history.get_count_of_steps(), 3u);

    struct cards_case {
        char const* text;
        QList<QVariant> expected;
    };
    // Groups are split at commas, and each gives its last number and then its first. A lone 7 is
    // both, so it appears twice. Empty groups give nothing, and a word that is no number reads 0,
    // so "1 x" gives 0 and 1.
    cards_case const cases[] = {
        {"0 12,2 3", {12, 0, 3, 2}}, {"", {}}, {"7", {7, 7}}, {",1 x,", {0, 1}}, {"a b", {0, 0}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(m_history->get_cards(c.text), c.expected);
    }
    EXPECT_EQ(table_history::get_table_parentType(*table), table_history::m_cashType);
}

// A file whose content cannot be read back is kept whole beside itself, and the hand starts a new
// file; reading it gives nothing and changes nothing.
TEST_F(HandHistoryFile, SetsADamagedFileAsideWhole) {
    // The function gets the bytes of a valid file and returns what to put in its place; cases that
    // need no valid file ignore the argument.
    struct damaged_case {
        char const* name;
        std::function<QByteArray(QByteArray const&)> damage;
    };
    // The cases fail at different stages: decryption, parsing, the name of the root element, the
    // size of the file and the depth of its nesting.
    damaged_case const cases[] = {
        {"another key",
         [](QByteArray const& valid) { return encrypt(decrypt(valid), 0x0badcafe0badcafeULL); }},
        {"one changed byte",
         [](QByteArray const& valid) {
             QByteArray changed = valid;
             // Swaps in B where the byte is already A, so the file is certain to differ from the
             // valid one.
             changed[changed.size() / 2] = changed[changed.size() / 2] == 'A' ? 'B' : 'A';
             return changed;
         }},
        {"no XML", [](QByteArray const&) { return encrypt("this is no <xml"); }},
        {"another element", [](QByteArray const&) { return encrypt("<OTHER><GAME/></OTHER>"); }},
        {"oversized",
         [](QByteArray const& valid) {
             // The valid bytes are still at the front, so it is the length alone, now past the
             // maximum, that can rule the file out.
             return valid + QByteArray(table_history::max_file_size, 'A');
         }},
        {"nested one past the bound",
         [](QByteArray const&) { return encrypt(nested_xml(games::kit::max_xml_depth + 1)); }},
        // Overflowed the DOM parser's stack.
        {"nested 40,000 deep", [](QByteArray const&) { return encrypt(nested_xml(40000)); }},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case opens its own table, and m_history then points at the new history.
        db::table* const table = open_followed();
        play_hand(table, 1);
        QString const file = cash_file(table);
        QByteArray const damaged = c.damage(read_bytes(file));
        write_bytes(file, damaged);
        // Reading alone sets nothing aside: there is still one file in the folder until the next
        // hand is saved.
        EXPECT_TRUE(m_history->restore_matches().empty());
        EXPECT_EQ(poker::holdem_ledger::testing::hand_history_folder::files_beside(file).size(),
                  1u);
        play_hand(table, 2);
        QStringList const files =
            poker::holdem_ledger::testing::hand_history_folder::files_beside(file);
        // Fatal, because the second entry is used right below.
        ASSERT_EQ(files.size(), 2u);
        QString const aside = QFileInfo(file).absolutePath() + "/" + files[1];
        EXPECT_TRUE(files[1].startsWith(QFileInfo(file).fileName() + ".damaged-"))
            << files[1].toStdString();
        EXPECT_TRUE(read_bytes(aside) == damaged);
        // Hand 1 is now in the file set aside and no longer in the new one, which starts with hand
        // 2.
        EXPECT_EQ(table_game_ids(file), (std::vector<int>{2}));
        m_session.tables.close_table(table);
        // The next case's table may take the same id, and so the same file.
        QDir(QFileInfo(file).absolutePath()).removeRecursively();
    }
}

TEST_F(HandHistoryFile, AReadOnlyFolderKeepsTheFileAsItWas) {
    // Access rights do not hold root back, so the save would succeed and the test would prove
    // nothing.
    if (geteuid() == 0) {
        GTEST_SKIP() << "root writes into every folder";
    }
    db::table* const table = open_followed();
    play_hand(table, 1);
    QString const file = cash_file(table);
    QByteArray const before = read_bytes(file);
    QString const folder = QFileInfo(file).absolutePath();
    // Without the write right on the folder no file can be created or renamed in it, while the
    // rights of the history file itself are unchanged.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    play_hand(table, 2);
    // The rights come back before the check, because the temporary folder could not be cleared
    // away without them.
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(read_bytes(file) == before);
}

TEST_F(HandHistoryFile, OpensOnlyUnderTheKeyItWasWrittenWith) {
    // Captures from the start, so the lines of the save, of the good restore and of the failed one
    // are all searched for the key.
    test_support::captured_log log;
    db::table* const table = open_followed();
    play_hand(table, 1);
    EXPECT_EQ(restored_hands(m_history->restore_matches()).hands.size(), 1u);
    hand_history_folder::use_default_key();
    EXPECT_TRUE(m_history->restore_matches().empty());
    hand_history_folder::use_key(poker::holdem_ledger::testing::test_hand_history_key);
    // The decimal spelling of the key is what is searched for.
    std::string const digits = std::to_string(poker::holdem_ledger::testing::test_hand_history_key);
    for (auto const& line : log.lines()) {
        EXPECT_EQ(line.text.find(digits), std::string::npos) << line.text;
    }
}

// Templates hold the key setting empty, and such installations wrote their files under
// the built-in key: an empty or blank setting counts as absent and opens them.
TEST_F(HandHistoryFile, AnEmptyOrBlankKeySettingOpensFilesOfTheBuiltInKey) {
    // The file has to be written under the built-in key before the setting is varied, so that
    // opening it shows which key a blank value stands for.
    hand_history_folder::use_default_key();
    db::table* const table = open_followed();
    play_hand(table, 1);
    for (char const* value : {"", "  ", " \t\n"}) {
        SCOPED_TRACE(::testing::PrintToString(value));
        test_support::captured_log log;
        // The table stays open while the variable changes; the next restore already goes by the
        // new value.
        qputenv("TABLE_CLIENT_HAND_HISTORY_KEY", value);
        EXPECT_EQ(restored_hands(m_history->restore_matches()).match_ids(), (std::vector<int>{1}));
        // A blank setting is a normal state, so nothing at all may be logged about it.
        EXPECT_EQ(log.text(), "");
    }
    hand_history_folder::use_key(poker::holdem_ledger::testing::test_hand_history_key);
    // The counter-check: under another key the same file gives nothing, so the restores above did
    // depend on the built-in one.
    EXPECT_TRUE(m_history->restore_matches().empty());
}

// The settings file may change while the client runs: a key setting that holds no key
// then leaves the file as it is, neither read, nor written under another key, nor set
// aside as damaged, and the log says why without the value.
TEST_F(HandHistoryFile, AKeySettingThatHoldsNoKeyLeavesTheFileAlone) {
    db::table* const table = open_followed();
    play_hand(table, 1);
    QString const file = cash_file(table);
    QByteArray const before = read_bytes(file);
    {
        test_support::captured_log log;
        // The last character is the letter O and not a zero. It is the 18th character counting the
        // 0x, which is the place named in the message.
        qputenv("TABLE_CLIENT_HAND_HISTORY_KEY", "0x1234abcd5678ef9O");
        EXPECT_TRUE(m_history->restore_matches().empty());
        // This hand is not saved at all, and the restore at the end of the test shows hand 1
        // alone.
        play_hand(table, 2);
        EXPECT_TRUE(read_bytes(file) == before);
        EXPECT_EQ(hand_history_folder::files_beside(file).join(' '), QFileInfo(file).fileName());
        std::string const reason =
            "critical Hand histories are neither read nor saved: The setting "
            "TABLE_CLIENT_HAND_HISTORY_KEY holds a character that is no hexadecimal digit at "
            "place 18; it takes a number from 0 to 18446744073709551615: decimal digits, or 0x "
            "and hexadecimal digits, or 0 and octal digits\n";
        // The message comes twice, once for the restore and once for the save.
        EXPECT_EQ(log.text(), reason + reason);
    }
    // With a usable key back in the setting the untouched file opens again, without opening the
    // table anew.
    hand_history_folder::use_key(poker::holdem_ledger::testing::test_hand_history_key);
    EXPECT_EQ(restored_hands(m_history->restore_matches()).match_ids(), (std::vector<int>{1}));
}

// Flipped bytes and cuts of a valid file, as cipher text and as XML encrypted again:
// the reader neither crashes nor makes objects nor changes the file.
TEST_F(HandHistoryFile, SurvivesMutatedFiles) {
    db::table* const table = open_followed();
    for (int id = 1; id <= 3; ++id) {
        play_hand(table, id);
    }
    QString const file = cash_file(table);
    QByteArray const valid = read_bytes(file);
    // The XML is kept beside the cipher text because damage to the cipher text may already be
    // stopped at decryption. Damaged XML that is encrypted again gets as far as the parser.
    QByteArray const plain = decrypt(valid).toUtf8();
    std::size_t const players = db::store::count(db::kind::player);
    std::size_t const tables = db::store::count(db::kind::table);
    // The fixed seed gives the same damage in each run, so a failing round can be repeated.
    std::mt19937 random(97);
    for (int round = 0; round < 300; ++round) {
        bool const is_plain = round % 2 == 0;
        QByteArray mutated = is_plain ? plain : valid;
        std::uniform_int_distribution<int> position(0, mutated.size() - 1);
        // Every third round cuts the text to a length from 0 to one byte short of the whole. The
        // other rounds overwrite one to four bytes: round 7 gives 1 + 7 % 4 = 4.
        if (round % 3 == 0) {
            mutated.truncate(position(random));
        } else {
            for (int flips = 0; flips < 1 + round % 4; ++flips) {
                mutated[position(random)] = static_cast<char>(random() & 0xff);
            }
        }
        // Overwritten bytes may no longer be valid UTF-8; the conversion replaces such sequences,
        // so the encrypted text is always a proper string.
        QByteArray const written = is_plain ? encrypt(QString::fromUtf8(mutated)) : mutated;
        write_bytes(file, written);
        restored_hands const restored(m_history->restore_matches());
        // The comparison is with the damaged bytes just written, since a restore must not repair
        // or replace them.
        EXPECT_TRUE(read_bytes(file) == written);
    }
    // Compared after all 300 rounds, so an object left behind by any one of them would show.
    EXPECT_EQ(db::store::count(db::kind::player), players);
    EXPECT_EQ(db::store::count(db::kind::table), tables);
}

// The disk fills up while the encrypted file is written, a file small enough to wait in a
// write buffer whole: it keeps every byte of its ten hands, the failure is logged, and the
// next hand is added to them.
TEST_F(HandHistoryFile, AFullDiskKeepsTheOldFile) {
    db::table* const table = open_followed();
    for (int id = 1; id <= 10; ++id) {
        play_hand(table, id);
    }
    QString const file = cash_file(table);
    QByteArray const before = read_bytes(file);
    // Hand 11 is played only to learn how large the new file gets. The old bytes are then put
    // back, so it is missing from the hands at the end.
    play_hand(table, 11);
    qint64 const new_size = read_bytes(file).size();
    write_bytes(file, before);
    struct limit_case {
        char const* name;
        qint64 limit;
    };
    // All three limits are below the size of the new file, so each save must fail, only at a
    // different point: after 4 bytes, halfway, or with 3 bytes to go.
    limit_case const cases[] = {
        {"at the start", 4},
        {"in the middle", new_size / 2},
        {"at the end", new_size - 3},
    };
    for (limit_case const& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::captured_log log;
        {
            // The limit holds for the inner block alone and is gone before the file is read and
            // checked.
            test_support::file_size_limit const full_disk(static_cast<rlim_t>(c.limit));
            play_hand(table, 12);
        }
        EXPECT_TRUE(read_bytes(file) == before);
        // Nothing may be left beside the old file, neither a half-written new one nor a copy set
        // aside as damaged.
        EXPECT_EQ(hand_history_folder::files_beside(file), QStringList{"1.xml"});
        EXPECT_EQ(log.critical_lines().size(), 1u);
    }
    // With the limit gone a save works again and adds to the ten old hands; hand 12 failed in all
    // three cases and does not appear.
    play_hand(table, 13);
    EXPECT_EQ(restored_hands(m_history->restore_matches()).match_ids(),
              (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13}));
}
