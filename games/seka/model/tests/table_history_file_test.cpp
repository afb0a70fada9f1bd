/*
 * Plays hands at a seka table, then checks the XML file they leave in the history folder and the
 * hands read back from it. The fixture's hand helper drives the board and ends the match, which
 * writes the file; the tests then parse it, change it through its document or overwrite it, and
 * restore from it. The own player is 17, so the file is hand_history_17.xml, and it can hold more
 * than one table. Loops over altered files put the original bytes back or empty the folder before
 * each case, because an earlier case would otherwise decide a later one.
 */
#include <trinka_ledger/table_history.h>

#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QDir>
#include <QDomDocument>
#include <QFile>

#include <gtest/gtest.h>

#include <database/seat.h>
#include <game_kit/xml_depth.h>
#include <test_support/captured_log.h>
#include <test_support/file_size_limit.h>

#include "seka_cards.h"
#include "seka_history.h"

using seka::trinka_ledger::card;
using seka::trinka_ledger::match_history;
using seka::trinka_ledger::step;
using seka::trinka_ledger::table_history;
using seka::trinka_ledger::testing::card_of;
using seka::trinka_ledger::testing::cards_of;
using seka::trinka_ledger::testing::open_card;
using seka::trinka_ledger::testing::raise_step;
using seka::trinka_ledger::testing::restored_hands;
using seka::trinka_ledger::testing::step_of;
using seka::trinka_ledger::testing::text_of;
using seka::trinka_ledger::testing::two_players;

namespace {

QList<QVariant> numbers(std::vector<int> const& values) {
    QList<QVariant> list;
    for (int value : values) {
        list.append(value);
    }
    return list;
}

class SekaHandHistoryFile : public seka::trinka_ledger::testing::SekaOwnHistory {
protected:
    // A hand whose total pot is `total`: own cards heart ace, spade ten, club jack. A game
    // without steps is not read back.
    void hand(int match_id, double total = 0.0,
              std::vector<step> const& steps = {step_of(step::fold, {}, 3)}) {
        start_match(m_table, match_id);
        seka::trinka_ledger::board* const seka_board = board_of(m_table);
        seka_board->reset();
        for (step const& raised : steps) {
            raise_step(m_table, raised);
        }
        // Assigned after the steps, so it replaces whatever they left in this pot. Bets still on
        // the table are counted on top: a wager of 25 with 1475 here is saved as 1500.
        seka_board->get_pots()->at(0).value = total;
        *seka_board->get_cards(1) = cards_of("Ah Ts Jc");
        *seka_board->get_cards(3) = {card(), card_of("Kd")};
        m_session->end_match(m_table);
    }

    QDomDocument saved() const {
        QDomDocument document;
        EXPECT_TRUE(document.setContent(read_file(history_file())));
        return document;
    }

    // Changes the saved file through its document.
    void edit(std::function<void(QDomDocument&)> const& change) {
        // The document is written back with one blank of indent per level, as a save does, but its
        // attributes may change order. A test of exact bytes should read the file before this
        // runs.
        QDomDocument document = saved();
        change(document);
        write_file(history_file(), document.toByteArray(1));
    }

    // Counts GAME elements from zero within the first TABLE only. Past the last one it returns a
    // null element, which tests use to show that no further hand was saved.
    static QDomElement game_of(QDomDocument const& document, int index = 0) {
        QDomElement game =
            document.documentElement().firstChildElement("TABLE").firstChildElement("GAME");
        for (int i = 0; i < index; ++i) {
            game = game.nextSiblingElement("GAME");
        }
        return game;
    }
};

bool is_root() {
    return geteuid() == 0;
}

// ROOT holding `depth - 1` nested elements.
QByteArray nested_xml(int depth) {
    // ROOT itself is the first level: depth 3 gives two TABLE elements, one within the other,
    // inside ROOT. The result is well-formed, so only its depth can make a reader refuse it.
    return "<ROOT>" + QByteArray("<TABLE>").repeated(depth - 1) +
           QByteArray("</TABLE>").repeated(depth - 1) + "</ROOT>";
}

}  // namespace

TEST_F(SekaHandHistoryFile, TheFirstSaveLaysTheFileOut) {
    // The wager's bet counts in the total pot.
    step const wager = step_of(step::wager, {1, 25}, 1);
    hand(1, 1475.0, {wager});
    hand(2, 12.5);
    hand(3, 1.5e6);

    QByteArray const bytes = read_file(history_file());
    // These checks work on bytes because parsing would hide what they are about: one blank of
    // indent per level, and no XML declaration.
    EXPECT_TRUE(bytes.startsWith("<ROOT>\n <TABLE id=\"1\">\n  <GAME ")) << bytes.left(80).data();
    EXPECT_FALSE(bytes.contains("<?xml"));

    QDomDocument const document = saved();
    QDomElement const table_node = document.documentElement().firstChildElement("TABLE");
    EXPECT_TRUE(table_node.nextSiblingElement().isNull());
    // The totals cover three number forms: 1475 in the pot plus the bet of 25 gives 1500, 12.5
    // keeps its fraction, and 1.5e6 has seven digits, more than the six significant ones written,
    // so it takes an exponent.
    char const* const totals[] = {"1500", "12.5", "1.5e+06"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        QDomElement const game = game_of(document, i);
        EXPECT_EQ(game.attribute("id"), QString::number(i + 1));
        EXPECT_EQ(game.attribute("TOTALPOT"), totals[i]);
        EXPECT_EQ(game.firstChildElement().tagName(), "STEP");
    }
    QDomElement const first = game_of(document);
    // A separator follows the last step too, so a single step is saved as its text plus a comma
    // and a blank.
    EXPECT_EQ(first.firstChildElement("STEP").attribute("steps").toStdString(),
              text_of(wager) + ", ");
    QDomElement const own = first.firstChildElement("PLAYER");
    EXPECT_EQ(own.attribute("id"), "17");
    // Each card is saved as suit, blank, rank: the heart ace is 3 12, the spade ten 0 8, the club
    // jack 1 9.
    EXPECT_EQ(own.attribute("cards"), "3 12,0 8,1 9");
    EXPECT_EQ(own.attribute("balance"), "1500.000000");
    EXPECT_EQ(own.attribute("pos"), "1");
    EXPECT_EQ(own.attribute("seat").toStdString(),
              m_table->get_seats()->at(0).serialize(protocol::utilities::text).to_string());
    QDomElement const other = own.nextSiblingElement("PLAYER");
    EXPECT_EQ(other.attribute("id"), "18");
    EXPECT_EQ(other.attribute("cards"), "4 14,2 11");
    EXPECT_EQ(other.attribute("balance"), "800.000000");
    EXPECT_EQ(other.attribute("pos"), "3");
    EXPECT_TRUE(other.nextSiblingElement("PLAYER").isNull());
}

TEST_F(SekaHandHistoryFile, TheTableSavedLastComesLast) {
    vantorin::database::table* const second = open_table(two_players(), 2);
    table_history second_history(second);
    second_history.set_self_player_id(17);
    hand(1);
    play_hand(second, 7, {step_of(step::fold, {}, 3)},
              {cards_of("Qd Qc Qh"), {}, cards_of("Kh Ks")});
    // The second save of table 1 has to move its TABLE behind table 2, taking hand 1 along.
    hand(2);

    QDomElement const root = saved().documentElement();
    QDomElement const first_table = root.firstChildElement("TABLE");
    EXPECT_EQ(first_table.attribute("id"), "2");
    QDomElement const last_table = first_table.nextSiblingElement("TABLE");
    EXPECT_EQ(last_table.attribute("id"), "1");
    EXPECT_EQ(last_table.firstChildElement("GAME").attribute("id"), "1");
    EXPECT_EQ(last_table.lastChildElement("GAME").attribute("id"), "2");

    // The history of table 2 must return hand 7 alone although table 1 is in the same file. The
    // queens come back as rank 10 with suits 2, 1 and 3.
    restored_hands const restored(second_history.restore_matches());
    ASSERT_EQ(restored.game_ids(), std::vector<std::uint32_t>{7});
    EXPECT_EQ(std::get<1>(restored.hands[0]), numbers({10, 2, 10, 1, 10, 3}));
}

TEST_F(SekaHandHistoryFile, RestoresTheLastFiftyHandsOldestFirst) {
    for (int id = 1; id <= 60; ++id) {
        hand(id, id, {step_of(step::fold, {}, 3)});
    }
    // Index 54 is hand 55, as ids start at 1. Position 0 is no seat, so this hand is refused.
    edit([](QDomDocument& document) {
        game_of(document, 54).firstChildElement("PLAYER").setAttribute("pos", "0");
    });

    restored_hands const restored(m_history->restore_matches());
    // The fifty are counted before bad hands are dropped: hands 11 to 60 are taken, 55 falls out,
    // and 49 remain. Hand 10 does not move up to fill the gap.
    std::vector<std::uint32_t> expected;
    for (std::uint32_t id = 11; id <= 60; ++id) {
        if (id != 55) {
            expected.push_back(id);
        }
    }
    EXPECT_EQ(restored.game_ids(), expected);
    for (auto const& [id, cards, total, history] : restored.hands) {
        SCOPED_TRACE(id);
        EXPECT_EQ(cards, numbers({12, 3, 8, 0, 9, 1}));
        EXPECT_EQ(total, static_cast<double>(id));
        EXPECT_EQ(history->get_id(), id);
        EXPECT_EQ(history->get_table_name(), "table_1");
        EXPECT_EQ(history->get_count_of_steps(), 1u);
        // There are three seats though two players sat down: the empty middle seat is kept, which
        // leaves player 18 at index 2.
        ASSERT_EQ(history->get_seats().size(), 3u);
        EXPECT_EQ(history->get_seats()[0].player, m_session->get_player(17));
        EXPECT_EQ(history->get_seats()[2].balance, 800.0);
    }
}

TEST_F(SekaHandHistoryFile, StepsAndTotalsComeBackAsSaved) {
    step dealt = step_of(step::deal);
    dealt.add_cards_recipient(1, 3);
    dealt.add_cards_recipient(3, 3);
    dealt.set_dealer(3);
    step shown = step_of(step::show_cards);
    shown.add_showing_cards(1, {open_card("Ah"), open_card("Ts"), open_card("Jc")}, false);
    shown.add_showing_cards(3, {card(), open_card("Kd")}, false);
    std::vector<step> const steps = {dealt, step_of(step::wager, {4, 12.75}, 1),
                                     step_of(step::collect_pot), shown,
                                     step_of(step::win, {1, 25.5, 1})};
    hand(1, 0.0, steps);
    hand(2, 12.5);
    hand(3, 30.0);
    hand(4, 0.0);
    edit([](QDomDocument& document) {
        game_of(document, 1).removeAttribute("TOTALPOT");
        game_of(document, 2).setAttribute("TOTALPOT", "not a number");
    });
    // Hand 4 really is saved with 0, so the 1 expected for it below is put in by the restore, as
    // it is for the missing total of hand 2 and the unreadable one of hand 3.
    EXPECT_EQ(game_of(saved(), 3).attribute("TOTALPOT"), "0");

    restored_hands const restored(m_history->restore_matches());
    ASSERT_EQ(restored.game_ids(), (std::vector<std::uint32_t>{1, 2, 3, 4}));
    // The first hand's total is the wager still on the table.
    std::vector<double> const totals = {12.75, 1.0, 1.0, 1.0};
    for (std::size_t i = 0; i < totals.size(); ++i) {
        EXPECT_EQ(std::get<2>(restored.hands[i]), totals[i]) << i;
    }
    match_history* const first = std::get<3>(restored.hands[0]);
    std::vector<step*> const replayed = first->get_steps(4);
    ASSERT_EQ(replayed.size(), 4u);
    // Four of the five steps come back: collect_pot, at index 2, is left out, so replayed step 2
    // is compared with saved step 3.
    std::vector<std::size_t> const kept = {0, 1, 3, 4};
    for (std::size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(text_of(*replayed[i]), text_of(steps[kept[i]]));
    }
}

TEST_F(SekaHandHistoryFile, CardTextsGiveRankThenSuit) {
    // The text has the suit first, but the list gives the rank first: 3 12 becomes 12, 3.
    EXPECT_EQ(m_history->get_cards("3 12,0 8"), numbers({12, 3, 8, 0}));
    // Empty parts, between two commas or after the last, add no card, while a part whose words are
    // not numbers still adds one, as 0, 0.
    EXPECT_EQ(m_history->get_cards("0 12,,3 13,"), numbers({12, 0, 13, 3}));
    EXPECT_EQ(m_history->get_cards("x y"), numbers({0, 0}));
    EXPECT_TRUE(m_history->get_cards("").isEmpty());
}

TEST_F(SekaHandHistoryFile, OnlyDecimalIdsAndWholeGamesAreRead) {
    struct game_case {
        char const* name;
        std::function<void(QDomElement&)> change;
        bool accepted;
    };
    // Each case changes one thing in a hand that is otherwise restored, so a refusal comes from
    // that change. Ids must be plain decimal digits, at least 1 and at most 4294967295, the
    // largest unsigned 32-bit value. A sign, a blank, hex or a trailing letter drops the whole
    // game, and so does 4294967296, which would wrap to 0.
    game_case const cases[] = {
        {"as saved", [](QDomElement&) {}, true},
        {"game id 4294967295", [](QDomElement& g) { g.setAttribute("id", "4294967295"); }, true},
        {"other id 4294967295",
         [](QDomElement& g) {
             g.firstChildElement("PLAYER").nextSiblingElement("PLAYER").setAttribute("id",
                                                                                     "4294967295");
         },
         true},
        {"game id +5", [](QDomElement& g) { g.setAttribute("id", "+5"); }, false},
        {"game id with a blank", [](QDomElement& g) { g.setAttribute("id", " 5"); }, false},
        {"game id 0x5", [](QDomElement& g) { g.setAttribute("id", "0x5"); }, false},
        {"game id 5a", [](QDomElement& g) { g.setAttribute("id", "5a"); }, false},
        {"game id -1", [](QDomElement& g) { g.setAttribute("id", "-1"); }, false},
        {"game id 4294967296", [](QDomElement& g) { g.setAttribute("id", "4294967296"); }, false},
        {"game id 0", [](QDomElement& g) { g.setAttribute("id", "0"); }, false},
        {"own id +17",
         [](QDomElement& g) { g.firstChildElement("PLAYER").setAttribute("id", "+17"); }, false},
        {"pos 1a", [](QDomElement& g) { g.firstChildElement("PLAYER").setAttribute("pos", "1a"); },
         false},
        {"pos 4", [](QDomElement& g) { g.firstChildElement("PLAYER").setAttribute("pos", "4"); },
         false},
        {"the own player twice",
         [](QDomElement& g) {
             // Position 2 is the empty seat, so the copy clashes with nothing but the player's id.
             QDomElement twice = g.firstChildElement("PLAYER").cloneNode().toElement();
             twice.setAttribute("pos", "2");
             g.appendChild(twice);
         },
         false},
        {"one pos twice",
         [](QDomElement& g) {
             // The other player sat at position 3; moved to 1, it lands on the own player's seat.
             g.firstChildElement("PLAYER").nextSiblingElement("PLAYER").setAttribute("pos", "1");
         },
         false},
        {"a seat the serializer refuses",
         [](QDomElement& g) { g.firstChildElement("PLAYER").setAttribute("seat", "{\"bal"); },
         false},
        {"a step the serializer refuses",
         [](QDomElement& g) {
             g.firstChildElement("STEP").setAttribute("steps", "{\"step_type\":\"x\"}, ");
         },
         false},
        {"no steps", [](QDomElement& g) { g.firstChildElement("STEP").setAttribute("steps", ""); },
         false},
        {"empty cards",
         [](QDomElement& g) { g.firstChildElement("PLAYER").setAttribute("cards", ""); }, false},
    };
    hand(9, 40.0, {step_of(step::fold, {}, 3)});
    QByteArray const original = read_file(history_file());
    for (game_case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Changes would otherwise pile up, and each case would carry the faults of those before
        // it.
        write_file(history_file(), original);
        edit([&c](QDomDocument& document) {
            QDomElement game = game_of(document);
            c.change(game);
        });
        restored_hands const restored(m_history->restore_matches());
        EXPECT_EQ(restored.hands.size(), c.accepted ? 1u : 0u);
    }
}

TEST_F(SekaHandHistoryFile, OnlyAPositiveFiniteBalanceIsRestored) {
    struct balance_case {
        char const* balance;
        double restored;
    };
    // 1500 is the balance the own player was saved with. Zero, a negative value, nan and inf do
    // not replace it, and unlike a bad id or position they do not cost the hand: it is restored
    // with 1500.
    balance_case const cases[] = {
        {"250.5", 250.5}, {"0", 1500.0}, {"-3", 1500.0}, {"nan", 1500.0}, {"inf", 1500.0}};
    hand(9);
    QByteArray const original = read_file(history_file());
    for (balance_case const& c : cases) {
        SCOPED_TRACE(c.balance);
        write_file(history_file(), original);
        edit([&c](QDomDocument& document) {
            game_of(document).firstChildElement("PLAYER").setAttribute("balance", c.balance);
        });
        restored_hands const restored(m_history->restore_matches());
        ASSERT_EQ(restored.hands.size(), 1u);
        EXPECT_EQ(std::get<3>(restored.hands[0])->get_seats()[0].balance, c.restored);
    }
}

TEST_F(SekaHandHistoryFile, ADamagedFileIsSetAsideWhole) {
    struct damaged_case {
        char const* name;
        std::function<QByteArray()> bytes;
    };
    damaged_case const cases[] = {
        {"not XML", [] { return QByteArray("this is not <xml"); }},
        {"another top element", [] { return QByteArray("<OTHER><TABLE id=\"1\"/></OTHER>"); }},
        {"past 65 MiB, the cap and what an earlier version could add to it",
         [] {
             // Filled with blanks inside a comment, the document stays well-formed. Its tags put
             // it 20 bytes over the limit, so size alone rules it out.
             QByteArray big("<ROOT><!--");
             big.append(
                 QByteArray(table_history::max_file_size + table_history::past_cap_allowance, ' '));
             big.append("--></ROOT>");
             return big;
         }},
        {"nested one past the bound", [] { return nested_xml(games::kit::max_xml_depth + 1); }},
        // Overflowed the DOM parser's stack.
        {"nested 40,000 deep", [] { return nested_xml(40000); }},
    };
    for (damaged_case const& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(history_folder()).removeRecursively();
        QByteArray const damaged = c.bytes();
        write_file(history_file(), damaged);
        // Restoring only reads: the damaged file stays under its name until a save needs the
        // place.
        EXPECT_TRUE(m_history->restore_matches().empty());
        ASSERT_EQ(history_files(), QStringList{"hand_history_17.xml"});

        hand(5);
        QStringList const files = history_files();
        ASSERT_EQ(files.size(), 2) << files.join(" ").toStdString();
        EXPECT_EQ(files[0], "hand_history_17.xml");
        EXPECT_TRUE(files[1].startsWith("hand_history_17.xml.damaged-")) << files[1].toStdString();
        QString const aside = history_folder() + "/" + files[1];
        // Compared inside EXPECT_TRUE so that a failure does not print both files, one of which
        // can be over 65 MiB.
        EXPECT_TRUE(read_file(aside) == damaged);
        EXPECT_EQ(game_of(saved()).attribute("id"), "5");
        EXPECT_TRUE(game_of(saved(), 1).isNull());
    }
}

TEST_F(SekaHandHistoryFile, AReadOnlyFolderKeepsTheFile) {
    if (is_root()) {
        GTEST_SKIP() << "root writes into read-only folders";
    }
    hand(1);
    QByteArray const before = read_file(history_file());
    // Without write permission on the folder no file can be created or renamed in it, though the
    // history file's own permissions are unchanged.
    QFile::setPermissions(history_folder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    hand(2);
    // Write permission comes back at once: without it the folder's files could not be deleted
    // afterwards.
    QFile::setPermissions(history_folder(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(read_file(history_file()) == before);
    EXPECT_EQ(history_files(), QStringList{"hand_history_17.xml"});
    // The hand whose save failed is still held in memory.
    EXPECT_EQ(m_history->matches().size(), 2u);
}

// The disk fills up while a save writes: in the part copied before the table's games, in
// the middle of the copy, in the new hand, or in the closing tags that wait in a write
// buffer. The file keeps every byte of its ten hands, the failure is logged, and the next
// save adds its hand to them.
TEST_F(SekaHandHistoryFile, AFullDiskKeepsTheOldFile) {
    for (int id = 1; id <= 10; ++id) {
        hand(id);
    }
    QByteArray const before = read_file(history_file());
    // Hand 11 is saved only to measure the file, and its bytes are then undone. Hand 12 is played
    // the same way and its id also has two digits, so limits taken from this size fall at the same
    // places in its file.
    hand(11);
    qint64 const new_size = read_file(history_file()).size();
    write_file(history_file(), before);
    struct limit_case {
        char const* name;
        qint64 limit;
    };
    limit_case const cases[] = {
        {"in the first part", 4},
        {"in the middle", new_size / 2},
        {"in the new hand", new_size - 100},
        {"in the last small part", new_size - 3},
    };
    for (limit_case const& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::captured_log log;
        {
            test_support::file_size_limit const full_disk(static_cast<rlim_t>(c.limit));
            hand(12);
        }
        EXPECT_TRUE(read_file(history_file()) == before);
        EXPECT_EQ(history_files(), QStringList{"hand_history_17.xml"});
        EXPECT_EQ(log.critical_lines().size(), 1u);
    }
    hand(13);
    // Hands 11 and 12 are missing: 11 went when the old bytes were put back, and none of the saves
    // of 12 got through.
    std::vector<std::uint32_t> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13};
    EXPECT_EQ(restored_hands(m_history->restore_matches()).game_ids(), expected);
}
