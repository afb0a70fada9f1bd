#include <gui/table_script.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

using frontend::gui::max_script_line;
using frontend::gui::script_input;

namespace {

// An overlong line as the receiver is told of it.
char const overlong[] = "<overlong>";

struct input_case {
    char const* name;
    std::vector<std::string> chunks;
    std::vector<std::string> lines;  // handed on, overlong ones as `overlong`
    bool has_quit;
};

// What the input hands on for the chunks, the end of the input included, and whether
// it said "quit".
std::vector<std::string> cut(std::vector<std::string> const& chunks, bool& has_quit) {
    std::vector<std::string> lines;
    script_input input({[&lines](std::string const& line) { lines.push_back(line); },
                        [&lines] { lines.emplace_back(overlong); }});
    has_quit = false;
    for (std::string const& chunk : chunks) {
        has_quit = !input.take(chunk.data(), chunk.size()) || has_quit;
    }
    input.finish();
    return lines;
}

}  // namespace

TEST(ScriptInput, CutsTheInputIntoLinesUpToItsEnd) {
    std::string const too_long(max_script_line + 1, 'x');
    input_case const cases[] = {
        {"a last line without its line end",
         {"table 3 7 2 11\nend 7"},
         {"table 3 7 2 11", "end 7"},
         false},
        {"nothing but a line without its end", {"end 12"}, {"end 12"}, false},
        {"a line end closing the input", {"end 7\n"}, {"end 7"}, false},
        {"no input", {}, {}, false},
        {"blank lines kept for their numbers", {"\n\nend 7\n"}, {"", "", "end 7"}, false},
        {"a line over several chunks", {"en", "d", " 7\nend", " 8"}, {"end 7", "end 8"}, false},
        {"a carriage return kept for the reader", {"end 7\r\n"}, {"end 7\r"}, false},
        {"quit ends the input", {"end 7\n  quit \nend 8\n", "end 9\n"}, {"end 7"}, true},
        {"quit as the last line without its end", {"end 7\nquit"}, {"end 7"}, false},
        {"a word holding quit is a line", {"quits\n"}, {"quits"}, false},
        {"an overlong line ending in its chunk",
         {too_long + "\nend 7\n"},
         {overlong, "end 7"},
         false},
        {"an overlong line dropped up to its end",
         {too_long, "x quit\nend 7"},
         {overlong, "end 7"},
         false},
        {"an overlong line the input ends in", {too_long, "xx"}, {overlong}, false},
    };
    for (input_case const& c : cases) {
        SCOPED_TRACE(c.name);
        bool has_quit = false;
        EXPECT_EQ(cut(c.chunks, has_quit), c.lines);
        EXPECT_EQ(has_quit, c.has_quit);
    }
}
