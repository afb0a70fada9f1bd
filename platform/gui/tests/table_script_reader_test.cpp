/*
 * Checks how one line of a table script is read: what lands in the script_line, or the exact words
 * of the exception that refuses it. The tests of good lines compare the fields they get back. The
 * tests of bad lines loop over tables of cases and go through refusal(), which turns the exception
 * into plain text, so a reason can be compared like any other value. The last two tests call
 * is_passed_over and find_game_type, which answer with a bool. No state passes from one test to
 * another here.
 */
#include <gui/table_script.h>

#include <string>

#include <gtest/gtest.h>

#include <globals/exception.h>
#include <globals/outside_text.h>

using frontend::gui::read_script_line;
using frontend::gui::script_line;
using frontend::gui::script_object;
using frontend::gui::script_verb;
using session::container_kind;

namespace {

// The reason a line is refused, or "" when it is read.
std::string refusal(std::string const& line) {
    try {
        // Only the outcome counts, so the line read is dropped. An exception that is not a
        // globals::exception is not caught here and fails the running test.
        read_script_line(line);
    } catch (globals::exception const& error) {
        return error.what();
    }
    return "";
}

// How a word holding `bytes` between "end" and "7" is refused.
std::string refusal_of_word_with(std::string const& bytes) {
    // The pieces are joined at run time: in one literal the 7 would be a further digit of the hex
    // escape before it, "\xA07".
    return refusal("end" + bytes + "7");
}


}  // namespace

TEST(TableScriptReader, ReadsATableLineWithItsSeats) {
    // After the table id come the number of seats, 4, and then the game type, 3. The id is the
    // largest that fits, 2^32 - 1.
    script_line const read = read_script_line("table 2:tournament 4294967295 4 3 11:150.5 0 12");
    EXPECT_EQ(read.verb, script_verb::table);
    EXPECT_EQ(read.product, 2u);
    EXPECT_EQ(read.container, container_kind::tournament);
    EXPECT_EQ(read.table_id, 4294967295u);
    EXPECT_EQ(read.game_type, 3u);
    // Asserted, not just expected, since the indexing below needs four seats to exist.
    ASSERT_EQ(read.seats.size(), 4u);
    EXPECT_EQ(read.seats[0].player_id, 11u);
    EXPECT_DOUBLE_EQ(read.seats[0].balance, 150.5);
    EXPECT_EQ(read.seats[1].player_id, 0u);
    EXPECT_EQ(read.seats[2].player_id, 12u);
    EXPECT_DOUBLE_EQ(read.seats[2].balance, 0.0);
    // The line names three players for four seats, so the last seat reads as player 0, just like
    // the 0 written out for the second.
    EXPECT_EQ(read.seats[3].player_id, 0u);
    // A product without ":owner" gives a cash game.
    EXPECT_EQ(read_script_line("table 3 1 2 11").container, container_kind::cash_game);
    EXPECT_EQ(read_script_line("table 3:cyclone 1 2 11").container, container_kind::cyclone);
}

TEST(TableScriptReader, TakesTheRestOfACommandOrUpdateAsItsJson) {
    // Runs of blanks part the words, and the blank after the JSON is dropped, while those inside
    // it stay.
    script_line const command =
        read_script_line(R"(command  table_7   {"event": "e", "args": []} )");
    EXPECT_EQ(command.verb, script_verb::command);
    EXPECT_EQ(command.slave, "table_7");
    EXPECT_EQ(command.json, R"({"event": "e", "args": []})");

    // A tab parts words as a space does.
    script_line const update = read_script_line("update 7 game\t{\"scores\": [1]}");
    EXPECT_EQ(update.verb, script_verb::update);
    EXPECT_EQ(update.table_id, 7u);
    EXPECT_EQ(update.object, script_object::game);
    EXPECT_EQ(update.json, "{\"scores\": [1]}");
}

TEST(TableScriptReader, RefusesWhatItCannotRead) {
    struct bad_line {
        char const* name;
        std::string line;
        char const* reason;
    };
    // Reasons are compared whole, so a reworded message must change here too. Several lines sit
    // just past a limit: 4294967296 is one more than the largest id, 1e999 is more than a double
    // holds, and "2 11 12 13 14" is two seats, game type 11 and three players. A lone 0 is an
    // empty seat, but "0:5" is refused. The overlong line is the 6 bytes of "end 7 " on top of
    // 4194304, hence 4194310.
    bad_line const cases[] = {
        {"unknown verb", "sit 7", "unknown verb \"sit\""},
        {"unknown product", "table 5 1 2 11", "product \"5\" is not a number from 1 to 4"},
        {"product by name", "table poker 1 2 11", "product \"poker\" is not a number from 1 to 4"},
        {"unknown owner", "table 3:lobby 1 2 11", "unknown table owner \"lobby\""},
        {"table id 0", "table 3 0 2 11", "table id \"0\" is not a number from 1 to 4294967295"},
        {"table id 2^32", "end 4294967296",
         "table id \"4294967296\" is not a number from 1 to "
         "4294967295"},
        {"negative id", "end -1", "table id \"-1\" is not a number from 1 to 4294967295"},
        {"signed id", "end +1", "table id \"+1\" is not a number from 1 to 4294967295"},
        {"no seats", "table 3 1 0 11", "number of seats \"0\" is not a number from 1 to 10"},
        {"eleven seats", "table 3 1 11 11", "number of seats \"11\" is not a number from 1 to 10"},
        {"too many players", "table 3 1 2 11 12 13 14", "more players than 2 seats"},
        {"player 0 with a balance", "table 3 1 2 11 0:5",
         "player \"0\" is not a number from 1 to 4294967295"},
        {"balance NaN", "table 3 1 2 11 12:nan", "balance \"nan\" is not a finite number"},
        {"balance infinite", "table 3 1 2 11 12:inf", "balance \"inf\" is not a finite number"},
        {"balance too large", "table 3 1 2 11 12:1e999",
         "balance \"1e999\" is not a finite number"},
        {"balance with text", "table 3 1 2 11 12:5x", "balance \"5x\" is not a finite number"},
        {"no game type", "table 3 1 2", "no game type"},
        {"command without JSON", "command table_7", "no JSON"},
        {"update of a seat", "update 7 seat {}", "unknown object \"seat\""},
        {"end with more", "end 7 now", "more than the line takes: \"now\""},
        {"a carriage return, which ends lines only", "end 7\r",
         "table id \"7\\r\" is not a number from 1 to 4294967295"},
        {"overlong line", "end 7 " + std::string(frontend::gui::max_script_line, ' '),
         "a line of 4194310 bytes, more than 4194304"},
    };
    for (bad_line const& c : cases) {
        // A failed expectation does not stop the loop, so the trace tells which case it was.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusal(c.line), c.reason);
    }
}

// A character that looks like a space but parts no words is named, with its code
// point; the word is quoted as every refusal quotes it.
TEST(TableScriptReader, NamesASpaceThatPartsNoWords) {
    struct space_case {
        char const* bytes;
        char const* told;
    };
    // The bytes are UTF-8: E2 80 83 carries the bits 2, 00 and 03, which make U+2003.
    space_case const cases[] = {
        {"\xC2\xA0", "a no-break space (U+00A0)"},
        {"\xE2\x80\xAF", "a narrow no-break space (U+202F)"},
        {"\xE3\x80\x80", "an ideographic space (U+3000)"},
        {"\xE1\x9A\x80", "a space character (U+1680)"},
        {"\xE2\x80\x80", "a space character (U+2000)"},
        {"\xE2\x80\x83", "a space character (U+2003)"},
        {"\xE2\x80\x8A", "a space character (U+200A)"},
        {"\xE2\x81\x9F", "a space character (U+205F)"},
    };
    for (space_case const& c : cases) {
        SCOPED_TRACE(c.told);
        // Must be put together just as refusal_of_word_with does it, or the quoted words differ.
        std::string const word = "end" + std::string(c.bytes) + "7";
        EXPECT_EQ(refusal_of_word_with(c.bytes),
                  c.told + (" stands between the words of " + globals::quoted_text(word)));
    }
}

// Any word the reader splits on blanks is looked at, before what it should hold.
TEST(TableScriptReader, RefusesASpaceThatPartsNoWordsInAnyWord) {
    struct word_case {
        char const* name;
        std::string line;
        std::string word;
    };
    std::string const space = "\xC2\xA0";
    std::string const other = "\xE3\x80\x80";
    // These words would mostly be refused anyway, "7" with the space as no number for one;
    // expecting the space as the reason pins the order of the checks. The last word holds two such
    // spaces, and only the first is named.
    word_case const cases[] = {
        {"the verb", "table" + space + "3 7 2 11", "table" + space + "3"},
        {"a number", "end 7" + space, "7" + space},
        {"past the line's end", "end 7 " + space, space},
        {"a seat", "table 3 7 2 11 41:100" + space + "42", "41:100" + space + "42"},
        {"a slave name", "command table_7" + space + "{}", "table_7" + space + "{}"},
        {"the first of two", "end" + space + "7" + other, "end" + space + "7" + other},
    };
    for (word_case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusal(c.line), "a no-break space (U+00A0) stands between the words of " +
                                       globals::quoted_text(c.word));
    }
}

// A character beside the space-like ones, or their bytes not forming one, is no space;
// nor is a space-like one in JSON or a comment, which the reader does not split.
TEST(TableScriptReader, TakesNoOtherCharacterForASpace) {
    struct other_case {
        char const* name;
        char const* bytes;
    };
    // E0 82 A0 would decode to A0 if overlong forms were let through, and E3 80 is followed by the
    // 7, which cannot continue a character.
    other_case const others[] = {
        {"a zero-width space", "\xE2\x80\x8B"},
        {"U+00A1", "\xC2\xA1"},
        {"U+00A0 written overlong", "\xE0\x82\xA0"},
        {"the bytes of U+3000 cut short", "\xE3\x80"},
    };
    for (other_case const& c : others) {
        SCOPED_TRACE(c.name);
        std::string const word = "end" + std::string(c.bytes) + "7";
        // The verb is judged after the search for spaces, so an unknown verb shows that the search
        // found none.
        EXPECT_EQ(refusal_of_word_with(c.bytes), "unknown verb " + globals::quoted_text(word));
    }
    // The empty reason means that the line was read.
    EXPECT_EQ(refusal("update 7 board {\"a\":\"\xC2\xA0\"}"), "");
    EXPECT_TRUE(frontend::gui::is_passed_over("# table 3\xC2\xA0"));
}

TEST(TableScriptReader, PassesOverBlankLinesAndComments) {
    EXPECT_TRUE(frontend::gui::is_passed_over(""));
    EXPECT_TRUE(frontend::gui::is_passed_over(" \t"));
    EXPECT_TRUE(frontend::gui::is_passed_over("  # the blinds"));
    // A # opens a comment only as the first thing on the line that is not blank.
    EXPECT_FALSE(frontend::gui::is_passed_over("end 7 # no comment here"));
}

TEST(TableScriptReader, KnowsEachProductsGameTypes) {
    session::game_type_setup found;
    // Asserted because the fields of `found` are read next.
    ASSERT_TRUE(frontend::gui::find_game_type(2, 3, found));
    EXPECT_EQ(found.id, 3u);
    EXPECT_EQ(found.play_item_count, 3u);
    ASSERT_TRUE(frontend::gui::find_game_type(3, 11, found));
    EXPECT_EQ(found.play_item_count, 2u);
    // Game types belong to a product: 3 is known for product 2 but not for 3, and 11 for product 3
    // but not for 4.
    EXPECT_FALSE(frontend::gui::find_game_type(3, 3, found));
    EXPECT_FALSE(frontend::gui::find_game_type(4, 11, found));
}
