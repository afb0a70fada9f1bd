#include <database/match.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <globals/vt_registrator.h>
#include <test_support/records_traces.h>

namespace db = vantorin::database;

namespace {

// A game that counts its destructions, as a game leaving its events would.
struct game_counting_destructions : db::game {
    game_counting_destructions(object* owner, unsigned id, std::string const& name)
        : db::game(owner, id, name) {}
    ~game_counting_destructions() override { ++destructions; }
    static inline int destructions = 0;
};

class CreateGame : public test_support::RecordsTraces {
protected:
    void SetUp() override {
        game_counting_destructions::destructions = 0;
        RecordsTraces::SetUp();
    }

    static std::vector<std::string> entries() { return take_entries(); }
};

}  // namespace

// Every creation but "load" (the whole text, case-sensitive) counts.
TEST_F(CreateGame, CountsEveryCreationButALoad) {
    struct count_case {
        char const* name;
        std::uint32_t expected;
    };
    count_case const cases[] = {{"load", 0}, {"Load", 1}, {"", 1}, {"loaded", 1}, {"new", 1}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        db::match match(nullptr, 1, "new");
        game_counting_destructions* const game =
            match.create_game<game_counting_destructions>(4, c.name);
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(match.get_game(0), game);
        EXPECT_EQ(game->get_owner(), &match);
        EXPECT_EQ(game->get_id(), 4u);
        EXPECT_EQ(match.get_number_of_games(), c.expected);
    }
    EXPECT_TRUE(entries().empty());
}

// A second creation is recorded and replaces the game; the replaced game is freed,
// so only the new one goes on receiving steps.
TEST_F(CreateGame, ASecondCreationRecordsItAndFreesTheReplacedGame) {
    {
        db::match match(nullptr, 1, "new");
        game_counting_destructions* const first =
            match.create_game<game_counting_destructions>(1, "new");
        game_counting_destructions* const second =
            match.create_game<game_counting_destructions>(2, "new");
        EXPECT_NE(second, first);
        EXPECT_EQ(match.get_game(0), second);
        EXPECT_EQ(match.get_game(1), nullptr);
        EXPECT_EQ(match.get_number_of_games(), 2u);
        EXPECT_EQ(game_counting_destructions::destructions, 1);
        EXPECT_EQ(entries(), (std::vector<std::string>{"match create_game"}));
    }
    EXPECT_EQ(game_counting_destructions::destructions, 2);
}
