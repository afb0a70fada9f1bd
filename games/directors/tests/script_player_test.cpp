#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <database/kinds.h>
#include <database/store.h>
#include <events/manager.h>
#include <gui/table_script.h>
#include <pineapple_ledger/game.h>
#include <tavla_ledger/step.h>

namespace {

namespace db = vantorin::database;
using frontend::gui::table_script_player;

// A script player over the directors built beside this test, as the client plays
// its standard input; what it writes is kept line by line.
class ScriptPlayer : public testing::Test {
protected:
    ScriptPlayer()
        : m_player(
              DIRECTOR_FOLDER, [this](std::string const& line) { m_output.push_back(line); },
              [this](std::string const& line) { m_errors.push_back(line); }) {}

    // Plays the lines and gives the errors they wrote.
    std::vector<std::string> play(std::vector<std::string> const& lines) {
        m_errors.clear();
        for (std::string const& line : lines) {
            m_player.play(line);
        }
        return m_errors;
    }

    table_script_player m_player;
    std::vector<std::string> m_output;
    std::vector<std::string> m_errors;
};

// A listener that is no part of the game and fails in a way no rule names.
class failing_listener {
public:
    void step(db::table const*, backgammon::tavla_ledger::step const&) {
        throw std::runtime_error("the listener failed");
    }
};

std::string command_for(unsigned table_id, char const* owner) {
    return std::string(R"({"event":"e_backgammon_step","table":{"owner":")") + owner +
           R"(","owner_id":1,"id":)" + std::to_string(table_id) +
           R"(,"product":2},"args":[{"current_player":1,"step_type":2,"values":[1,2]}]})";
}

// Each bad line is one line on standard error; the next line is played.
TEST_F(ScriptPlayer, RefusesEachBadLineWithOneErrorAndGoesOn) {
    ASSERT_EQ(play({"# a backgammon table", "table 2 7 2 1 11:100 12:100"}),
              std::vector<std::string>{});
    failing_listener failing;

    struct bad_line {
        char const* name;
        std::string line;
        std::string reason;
    };
    bad_line const cases[] = {
        {"unknown product", "table 9 8 2 1 11", "product \"9\" is not a number from 1 to 4"},
        {"unknown game type", "table 2 8 2 11 11 12", "product 2 has no game type 11"},
        {"live id", "table 4 7 2 15 21 22", "table 7 is open already"},
        {"unknown slave", "command table_8 " + command_for(8, "cash_game"), "no slave table_8"},
        {"unknown table", "end 8", "table 8 is not open"},
        {"update of an unknown table", "update 8 match {}", "table 8 is not open"},
        {"command for another table", "command table_7 " + command_for(8, "cash_game"),
         "the command is not for the table of table_7"},
        {"command for another owner", "command table_7 " + command_for(7, "tournament"),
         "the command is not for the table of table_7"},
        {"command naming its table twice",
         "command table_7 " + command_for(7, "cash_game").insert(1, R"("table":{},)"),
         "the command is not for the table of table_7"},
        {"bad number", "end 7x", "table id \"7x\" is not a number from 1 to 4294967295"},
        {"overlong line", "end 7" + std::string(frontend::gui::max_script_line, ' '),
         "a line of 4194309 bytes, more than 4194304"},
        {"refused data", R"(update 7 match {"seats":5})", "table 7 refused the data"},
        {"listener throwing", "command table_7 " + command_for(7, "cash_game"),
         "the listener failed"},
    };
    std::size_t line_number = 2;
    for (bad_line const& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.reason == "the listener failed") {
            events::manager::join(
                events::manager::event_type_coordinator<quillon::generic::int_to_type<2>>(
                    "e_backgammon_step"),
                &failing_listener::step, &failing, events::manager::normal);
        }
        EXPECT_EQ(play({c.line, R"(update 7 match {"crawford_mode":"1"})"}),
                  std::vector<std::string>{"Script line " + std::to_string(++line_number) +
                                           " refused: " + c.reason});
        ++line_number;
    }
    events::manager::m_event_wrappers_map.at("e_backgammon_step")
        .at(events::manager::normal)
        ->leave(&failing);

    EXPECT_EQ(play({"end 7"}), std::vector<std::string>{});
    ASSERT_EQ(m_output.size(), 1u);
    EXPECT_EQ(m_output[0].rfind(R"({"table":7,"product":2,"board":{)", 0), 0u) << m_output[0];
}

std::vector<std::string> script_lines(char const* name) {
    std::ifstream file(std::string(SCRIPT_FOLDER) + "/" + name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The user interface normalises a game's open-face scores against the shallow stacks
// (5 here): seat 2 owes 8 and can pay 5, so 3 come back through the compensations.
TEST_F(ScriptPlayer, TheOpenFaceScriptsScoresNormaliseAgainstTheShallowStack) {
    std::vector<std::string> lines = script_lines("open_face.script");
    ASSERT_EQ(lines.back(), "end 1");
    lines.pop_back();
    EXPECT_EQ(play(lines), std::vector<std::string>{});

    auto const* const cash_game = db::store::find(
        db::kind::cash_game, db::store::find(db::kind::product, db::store::root(), 1), 1);
    ASSERT_NE(cash_game, nullptr);
    db::table* const table = static_cast<db::table_container const*>(cash_game)->get_table(1);
    ASSERT_NE(table, nullptr);
    auto* const game =
        dynamic_cast<ofc_poker::pineapple_ledger::game*>(table->get_match(0)->get_game(0));
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->get_relative_score(1, 2), 8);
    game->normalize_scores();
    EXPECT_EQ(game->get_relative_score(1, 2), 5);
    EXPECT_EQ(game->get_relative_score(2, 1), -5);
    EXPECT_EQ(game->get_compensation(1, 2), -3);
    EXPECT_EQ(game->get_compensation(2, 1), 3);

    EXPECT_EQ(play({"end 1"}), std::vector<std::string>{});
    ASSERT_EQ(m_output.size(), 1u);
    QJsonObject const ended =
        QJsonDocument::fromJson(QByteArray::fromStdString(m_output[0])).object();
    QJsonArray const seats = ended["game"].toObject()["seats"].toArray();
    ASSERT_EQ(seats.size(), 2);
    EXPECT_EQ(seats[0].toObject()["scores"].toArray()[1].toObject()["compensation"].toString(),
              "-3");
    EXPECT_EQ(seats[1].toObject()["scores"].toArray()[0].toObject()["compensation"].toString(),
              "3");
}

}  // namespace
