/*
 * Saves a hand in progress with save_history_xml and holds the result against two yardsticks: a
 * model that makes the same edit on a parsed DOM, and the restore's own verdict on the same bytes.
 * The fixture makes one table history for player 17 on first use; hand_in_progress fills its
 * board, and the running match feeds both the save and the model. Ending the match saves as well,
 * which the tests use to make earlier hands. Contents are compared as normalised text, except
 * where the bytes themselves are the point.
 */
#include <trinka_ledger/table_history.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QDir>
#include <QDomDocument>
#include <QStringList>

#include <gtest/gtest.h>

#include <database/seat.h>
#include <trinka_ledger/board.h>

#include "seka_cards.h"
#include "seka_history.h"

using seka::trinka_ledger::step;
using seka::trinka_ledger::table_history;
using seka::trinka_ledger::testing::cards_of;
using seka::trinka_ledger::testing::raise_step;
using seka::trinka_ledger::testing::restored_hands;
using seka::trinka_ledger::testing::step_of;
using seka::trinka_ledger::testing::two_players;

namespace {

// A missing key gives an empty text instead of failing, so a gap in the match data shows up as an
// empty attribute in the comparison.
std::string text_in(std::map<std::string, std::string> const& data, std::string const& key) {
    auto const found = data.find(key);
    return found == data.end() ? std::string() : found->second;
}

// A node and everything under it as one text, attributes sorted by name (Qt's DOM prints
// them in any order) and blank-only texts left out (the layout is not content).
QString parsed(QDomNode const& node) {
    // Each node kept ends with a slash after its children, which tells nesting from neighbours:
    // GAME inside TABLE ends in two slashes, GAME after TABLE has one behind each. A node that is
    // neither element nor character data, such as a processing instruction, leaves just its slash.
    QString text;
    if (node.isElement()) {
        QDomElement const element = node.toElement();
        QStringList attributes;
        QDomNamedNodeMap const map = element.attributes();
        for (int i = 0; i < map.count(); ++i) {
            QDomAttr const attribute = map.item(i).toAttr();
            attributes.append(attribute.name() + "=[" + attribute.value() + "]");
        }
        attributes.sort();
        text = "<" + element.tagName() + " " + attributes.join(' ') + ">";
    } else if (node.isCharacterData()) {
        QString const data = node.toCharacterData().data();
        if (data.trimmed().isEmpty() && !node.isComment()) {
            return QString();
        }
        text = (node.isComment() ? "comment[" : "text[") + data + "]";
    }
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
        text += parsed(child);
    }
    return text + "/";
}

class SekaHandHistorySave : public seka::trinka_ledger::testing::SekaHistory {
protected:
    // The own player's table history, made on first use and gone before the session.
    table_history& history() {
        // The table is opened here too, so whatever uses m_table has to call this first;
        // hand_in_progress does so and ignores the result.
        if (m_history == nullptr) {
            m_table = open_table(two_players());
            m_history = std::make_unique<table_history>(m_table);
            m_history->set_self_player_id(17);
        }
        return *m_history;
    }

    void TearDown() override {
        m_history.reset();
        SekaHistory::TearDown();
    }

    // A hand in progress at the table, with a pot, a step and both players' cards: a hand
    // the restore reads back.
    void hand_in_progress(int match_id) {
        history();
        start_match(m_table, match_id);
        seka::trinka_ledger::board* const seka_board = board_of(m_table);
        seka_board->reset();
        raise_step(m_table, step_of(step::wager, {1, 25}, 1));
        // With the bet of 25 on the table the total is 125 plus the id, 134 for hand 9. A
        // different pot for each id keeps one hand from passing for another.
        seka_board->get_pots()->at(0).value = 100.0 + match_id;
        *seka_board->get_cards(1) = cards_of("Ah Ts Jc");
        *seka_board->get_cards(3) = cards_of("Kd Qd Jd");
    }

    // What the DOM writer made of the file for the hand in progress: the file parsed, the
    // hand added as the last GAME of the first TABLE of its id, that TABLE moved to the end
    // of ROOT, and the later TABLEs of its id after it, so that it stays the first.
    QDomDocument written_through_a_dom(QByteArray const& before) {
        std::map<std::string, std::string> const& data = history().get_current_match_data();
        QDomDocument document;
        document.setContent(before);
        QDomElement root = document.documentElement();
        // An empty input does not parse and leaves no root, which is how the case without a file
        // gets its ROOT.
        if (root.isNull()) {
            root = document.createElement("ROOT");
            document.appendChild(root);
        }
        QString const table_id = QString::fromStdString(text_in(data, "TABLE ID"));
        QDomElement table_node = root.firstChildElement("TABLE");
        // Ids are compared as text after parsing: a character reference for 1 matches, 01 does
        // not. The first match wins.
        while (!table_node.isNull() && table_node.attribute("id") != table_id) {
            table_node = table_node.nextSiblingElement("TABLE");
        }
        if (table_node.isNull()) {
            table_node = document.createElement("TABLE");
            table_node.setAttribute("id", table_id);
        }
        QDomElement game = document.createElement("GAME");
        game.setAttribute("id", QString::fromStdString(text_in(data, "GAME ID")));
        game.setAttribute("TOTALPOT", QString::number(board_of(m_table)->get_total_pot(), 'g', 6));
        QDomElement steps = document.createElement("STEP");
        steps.setAttribute("steps", QString::fromStdString(text_in(data, "STEPS")));
        game.appendChild(steps);
        std::set<std::uint32_t> const active = history().get_active_player_ids(
            dynamic_cast<seka::trinka_ledger::match const*>(m_table->get_match(0)));
        std::vector<vantorin::database::table::seat> const& seats = *m_table->get_seats();
        for (std::size_t i = 0; i < seats.size(); ++i) {
            // Empty seats and players not active in the match get no PLAYER element, yet the index
            // still counts them, so the third seat keeps pos 3 when the second is empty.
            if (seats[i].player == nullptr || active.count(seats[i].player->get_id()) == 0) {
                continue;
            }
            std::string const key = "PLAYER " + std::to_string(seats[i].player->get_id()) + " ";
            QDomElement player = document.createElement("PLAYER");
            player.setAttribute("id", QString::number(seats[i].player->get_id()));
            player.setAttribute("cards", QString::fromStdString(text_in(data, key + "CARDS")));
            player.setAttribute("balance", QString::fromStdString(text_in(data, key + "BALANCE")));
            player.setAttribute("pos", QString::number(i + 1));
            player.setAttribute(
                "seat",
                QString::fromStdString(seats[i].serialize(protocol::utilities::text).to_string()));
            game.appendChild(player);
        }
        table_node.appendChild(game);
        // Gathered before the table moves: once it is the last child of ROOT, nothing follows it
        // and these would not be found.
        std::vector<QDomElement> same_id;
        for (QDomElement later = table_node.nextSiblingElement("TABLE"); !later.isNull();
             later = later.nextSiblingElement("TABLE")) {
            if (later.attribute("id") == table_id) {
                same_id.push_back(later);
            }
        }
        // Appending a node that is already in the tree moves it. TABLEs with ids 1, 2, 1, 3 become
        // 2, 1, 3, 1 here, and the loop then moves the later 1 to the end: 2, 3, 1, 1, with the
        // one that got the hand in front.
        root.appendChild(table_node);
        for (QDomElement& later : same_id) {
            root.appendChild(later);
        }
        return document;
    }

    vantorin::database::table* m_table = nullptr;
    std::unique_ptr<table_history> m_history;
};

}  // namespace

// Each case writes a file, then saves hand 9 of table 1 into it both ways.
TEST_F(SekaHandHistorySave, HoldsWhatTheDomWriterWrote) {
    struct file_case {
        char const* name;
        std::function<QByteArray()> before;
    };
    // Runs real saves into the history file, so the file must be gone when this is called;
    // otherwise the hands of the case before would be in the result too.
    auto const earlier_hands = [this] {
        for (int id = 1; id <= 3; ++id) {
            hand_in_progress(id);
            m_session->end_match(m_table);
        }
        return read_file(history_file());
    };
    file_case const cases[] = {
        {"no file", [] { return QByteArray(); }},
        {"earlier hands of the table", earlier_hands},
        {"the table first of two",
         [&] {
             QByteArray bytes = earlier_hands();
             return bytes.replace("</ROOT>",
                                  " <TABLE id=\"2\">\n  <GAME id=\"5\"/>\n </TABLE>\n"
                                  "</ROOT>");
         }},
        {"the table between two",
         [] {
             return QByteArray(
                 "<ROOT>\n <TABLE id=\"3\"/>\n <TABLE id=\"1\">\n  <GAME id=\"4\"/>\n"
                 " </TABLE>\n <TABLE id=\"2\"><GAME id=\"5\"/></TABLE>\n</ROOT>\n");
         }},
        {"another table only",
         [] {
             return QByteArray(
                 "<ROOT>\n <TABLE id=\"2\">\n  <GAME id=\"5\"/>\n </TABLE>\n</ROOT>\n");
         }},
        {"an empty ROOT", [] { return QByteArray("<ROOT/>"); }},
        {"ROOT without content", [] { return QByteArray("<ROOT></ROOT>"); }},
        {"the table empty",
         [] { return QByteArray("<ROOT><TABLE id=\"1\" /><TABLE id=\"2\"/></ROOT>"); }},
        {"an id the same only once read",
         [] {
             // Character reference 49 is the digit 1, so the second TABLE is the first with id 1
             // and gets the hand. A search for the bytes of id 1 in double quotes would pick the
             // third.
             return QByteArray(
                 "<ROOT><TABLE id=\"01\"/><TABLE id='&#49;'><GAME id='2'/></TABLE>"
                 "<TABLE id=\"1\"><GAME id='3'/></TABLE></ROOT>");
         }},
        {"the table's id on two tables, another between",
         [] {
             return QByteArray(
                 "<ROOT>\n <TABLE id=\"1\">\n  <GAME id=\"4\"/>\n </TABLE>\n <TABLE id=\"2\"/>\n"
                 " <TABLE id=\"1\"><GAME id=\"5\"/></TABLE>\n <TABLE id=\"3\"/>\n</ROOT>\n");
         }},
        {"markup a writer of our own never makes",
         [] {
             // The hand belongs in the one TABLE that is a direct child of ROOT. Its look-alikes
             // sit in a processing instruction, in a comment and below OTHER, the closing tag in
             // CDATA is text, and the greater-than sign within a quoted attribute does not end its
             // tag.
             return QByteArray(
                 "\xEF\xBB\xBF<?xml version='1.0' encoding='utf-8'?>\r\n<!-- a <b> c -->\r\n"
                 "<ROOT kept=\"a &gt; b\"><?note <TABLE id=\"1\">?><!-- <TABLE id=\"1\"> -->\r\n"
                 "<OTHER><TABLE id=\"1\"/></OTHER>"
                 "<TABLE id=\"1\" note='x > y &amp; \"z\"'><GAME id=\"2\">"
                 "<![CDATA[</TABLE><GAME>]]>text &lt; more</GAME></TABLE>\r\n"
                 "<!-- last --></ROOT>\r\n<!-- after -->\r\n");
         }},
        {"a document type",
         [] {
             return QByteArray(
                 "<!DOCTYPE ROOT [<!ENTITY one \"1\">]><ROOT><TABLE id=\"&one;\">"
                 "<GAME id=\"2\"/></TABLE></ROOT>");
         }},
    };
    for (file_case const& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(history_file());
        QByteArray const before = c.before();
        if (!before.isEmpty()) {
            write_file(history_file(), before);
        }
        hand_in_progress(9);
        // The model needs the bytes as they were and the match still running, so it comes before
        // the save and before the match ends.
        QDomDocument const expected = written_through_a_dom(before);
        history().save_history_xml();
        QDomDocument saved;
        ASSERT_TRUE(saved.setContent(read_file(history_file())));
        // Covers ROOT and what is below it; a declaration, document type or comment outside ROOT
        // is not compared.
        EXPECT_EQ(parsed(saved.documentElement()), parsed(expected.documentElement()))
            << read_file(history_file()).toStdString();
        EXPECT_EQ(history_files(), QStringList({"hand_history_17.xml"}));
        // Ends the hand after the checks, because ending it saves once more; the next case starts
        // by removing that file.
        m_session->end_match(m_table);
    }
}

TEST_F(SekaHandHistorySave, CopiesTheOtherTablesByteForByte) {
    // Single quotes, CR LF, a tab and a double blank between attributes mean nothing to a parser,
    // so they show whether the bytes are copied or written anew.
    QByteArray const other =
        "<TABLE id='2'>\r\n\t<GAME id=\"5\"  TOTALPOT='1'><STEP steps=\"a&#xa;\"/>"
        "</GAME></TABLE>";
    write_file(history_file(), "<ROOT>\n " + other + "\n</ROOT>\n");
    hand_in_progress(9);
    history().save_history_xml();
    QByteArray const saved = read_file(history_file());
    EXPECT_TRUE(saved.startsWith("<ROOT>\n " + other + "\n <TABLE id=\"1\">\n  <GAME id=\"9\" "))
        << saved.toStdString();
    EXPECT_TRUE(saved.endsWith("\n  </GAME>\n </TABLE>\n</ROOT>\n")) << saved.toStdString();
    m_session->end_match(m_table);
}

// The save and the restore give one verdict on a file: the save sets aside exactly the
// files the restore cannot read, and adds its hand to the table the restore reads. Each
// case holds hand 1 of table 1; the restore gives it back where the file is readable,
// and after the save hand 9 with it, or hand 9 alone beside the file set aside.
TEST_F(SekaHandHistorySave, JudgesAFileAsTheRestoreDoes) {
    hand_in_progress(1);
    m_session->end_match(m_table);
    QByteArray const saved = read_file(history_file());
    // Works on a copy, since replace changes its object, and replaces all occurrences: the
    // line-end case turns every line feed in the file into CR LF.
    auto const changed = [&saved](char const* from, QByteArray const& to) {
        return QByteArray(saved).replace(from, to);
    };
    auto const other_table = [&changed](QByteArray const& other) {
        return changed("</ROOT>", " " + other + "\n</ROOT>");
    };
    struct file_case {
        char const* name;
        QByteArray bytes;
        bool is_readable;
    };
    // The refused files break rules of XML itself: blanks must separate the parts of a
    // declaration, the multiplication sign U+00D7 is not allowed in a name, U+FFFE is no
    // character, a comment may not hold two hyphens, and a reference needs a declaration. The
    // reference to outside passes because the document type names an external file that may
    // declare it. A second TABLE with id 1 is readable, but its hand 5 is not expected back, as
    // the restore takes the first.
    file_case const cases[] = {
        {"as saved", saved, true},
        {"a declaration", "<?xml version='1.0' encoding='UTF-8' standalone='no'?>\n" + saved, true},
        {"no blank between version and encoding",
         "<?xml version=\"1.0\"encoding=\"UTF-8\"?>\n" + saved, false},
        {"no blank before standalone",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"standalone=\"yes\"?>\n" + saved, false},
        {"an attribute name above ASCII at another table",
         other_table("<TABLE id=\"2\" \xC3\xA9t\xC3\xA9=\"1\"/>"), true},
        {"an element name above ASCII", other_table("<\xC3\x89T\xC3\x89 a=\"1\"/>"), true},
        {"a name character XML does not allow", other_table("<TABLE id=\"2\" \xC3\x97=\"1\"/>"),
         false},
        {"the table's id on a second table",
         other_table("<TABLE id=\"1\"><GAME id=\"5\"/></TABLE>"), true},
        {"comments",
         "<!-- <ROOT> -->\n" +
             changed("<TABLE id=\"1\">", "<!-- <TABLE id=\"2\"> --><TABLE id=\"1\"><!-- -->"),
         true},
        {"processing instructions",
         "<?pi <ROOT>?>" + changed("<TABLE id=\"1\">", "<?pi?><TABLE id=\"1\"><?pi <GAME/>?>"),
         true},
        {"CDATA", changed("<TABLE id=\"1\">", "<TABLE id=\"1\"><![CDATA[<GAME id=\"3\">]]>"), true},
        {"references", changed("<TABLE id=\"1\">", "<TABLE id=\"&#49;\" a=\"&amp;&lt;&#x3E;\">"),
         true},
        {"an undefined reference", other_table("<TABLE id=\"&two;\"/>"), false},
        {"a byte-order mark", "\xEF\xBB\xBF" + saved, true},
        {"CR LF line ends", changed("\n", "\r\n"), true},
        {"a document type", "<!DOCTYPE ROOT>\n" + saved, true},
        {"an entity declared outside the file",
         "<!DOCTYPE ROOT SYSTEM \"none.dtd\">\n" +
             changed("<TABLE id=\"1\">", "<TABLE id=\"1\"><NOTE>a &outside; b</NOTE>"),
         true},
        {"a comment holding --", other_table("<!-- a -- b -->"), false},
        {"a character XML does not hold", other_table("<TABLE id=\"\xEF\xBF\xBE\"/>"), false},
    };
    for (file_case const& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(history_folder()).removeRecursively();
        write_file(history_file(), c.bytes);
        std::vector<std::uint32_t> hands;
        if (c.is_readable) {
            hands.push_back(1);
        }
        // The restore is asked first, on bytes no save has touched. The file count after the save
        // then shows whether the save judged alike: one file if it added the hand in place, two if
        // it set the old file aside.
        EXPECT_EQ(restored_hands(history().restore_matches()).game_ids(), hands);

        hand_in_progress(9);
        m_session->end_match(m_table);
        EXPECT_EQ(history_files().size(), c.is_readable ? 1 : 2)
            << history_files().join(" ").toStdString();
        hands.push_back(9);
        // Hands come back oldest first, so 9 stands behind 1, or alone if hand 1 went aside with
        // its file.
        EXPECT_EQ(restored_hands(history().restore_matches()).game_ids(), hands);
    }
}
