/*
 * Checks how script_input turns a stream of bytes, arriving in pieces of varying size, into script
 * lines. Each table of cases goes through a helper to cut(), which feeds the pieces to take(),
 * calls finish() once after the last, and collects in order what the two callbacks report. One
 * helper plays the pieces as listed; the other makes its own from a whole input, to show that the
 * place of a cut changes nothing. The last test drives script_input itself, because it has to ask
 * for the offset while a callback is running.
 */
#include <gui/table_script.h>

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using frontend::gui::max_script_line;
using frontend::gui::script_input;

namespace {

// An overlong line as the receiver is told of it.
char const overlong[] = "<overlong>";

// The UTF-8 byte-order mark that some editors write at the start of a file.
std::string const mark = "\xEF\xBB\xBF";

// Each chunk stands for one read and becomes one call of take(), so a case fixes exactly where the
// reads cut the input.
struct input_case {
    char const* name;
    std::vector<std::string> chunks;
    std::vector<std::string> lines;  // handed on, overlong ones as `overlong`
    // True only when take() reports the quit. A "quit" that has no line end is met in finish(), so
    // it is expected as false, though it is not handed on as a line either.
    bool has_quit;
};

// What the input hands on for the chunks, the end of the input included, and whether
// it said "quit".
std::vector<std::string> cut(std::vector<std::string> const& chunks, bool& has_quit) {
    std::vector<std::string> lines;
    // The first callback gets a line's text, the second is only told that a line was too long.
    // Both write to the same vector, so the order between normal and overlong lines is checked
    // too. They hold it by reference, so it is declared before the input.
    script_input input({[&lines](std::string const& line) { lines.push_back(line); },
                        [&lines] { lines.emplace_back(overlong); }});
    has_quit = false;
    for (std::string const& chunk : chunks) {
        // take() stands first in the condition so that it runs for every chunk, even after a quit:
        // this proves that later chunks hand nothing on. The "or" keeps an earlier quit from being
        // lost to a later result.
        has_quit = !input.take(chunk.data(), chunk.size()) || has_quit;
    }
    // Hands on a last line that has no line end. It is called after a quit as well, where it must
    // add nothing.
    input.finish();
    return lines;
}

void expect_cut_as_listed(std::vector<input_case> const& cases) {
    for (input_case const& c : cases) {
        SCOPED_TRACE(c.name);
        bool has_quit = false;
        // cut() sets has_quit, so this check has to come before the one that reads it.
        EXPECT_EQ(cut(c.chunks, has_quit), c.lines);
        EXPECT_EQ(has_quit, c.has_quit);
    }
}

// Suits short inputs: each byte adds another split holding a full copy of the input, which would
// be costly for a line over the limit. Those cases use input_case.
struct whole_input_case {
    char const* name;
    std::string input;
    std::vector<std::string> lines;
    bool has_quit;
};

// The input as one read, as two reads at each place it can be split, and a byte a
// read: each way gives the same lines.
void expect_cut_at_every_split(std::vector<whole_input_case> const& cases) {
    for (whole_input_case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<std::string>> splits;
        // The bounds include both ends, so the first and last split have an empty chunk: a read of
        // no bytes must neither end the input nor change its lines.
        for (std::size_t at = 0; at <= c.input.size(); ++at) {
            splits.push_back({c.input.substr(0, at), c.input.substr(at)});
        }
        std::vector<std::string> bytes;
        for (char const byte : c.input) {
            bytes.emplace_back(1, byte);
        }
        splits.push_back(bytes);
        for (std::size_t index = 0; index < splits.size(); ++index) {
            // An input of n bytes has n + 1 two-part splits, at indexes 0 to n, and the
            // byte-by-byte run follows at n + 1. For "\r\n" that is 0, 1 and 2, then 3.
            SCOPED_TRACE(index <= c.input.size() ? "split after byte " + std::to_string(index)
                                                 : std::string("a byte a read"));
            bool has_quit = false;
            EXPECT_EQ(cut(splits[index], has_quit), c.lines);
            EXPECT_EQ(has_quit, c.has_quit);
        }
    }
}

}  // namespace

TEST(ScriptInput, CutsTheInputIntoLinesUpToItsEnd) {
    // One byte over the limit, the shortest line that must be dropped. Its tail in a later chunk,
    // such as "x quit", is still part of the dropped line and must not count as a quit.
    std::string const too_long(max_script_line + 1, 'x');
    std::vector<input_case> const cases = {
        {"a last line without its line end",
         {"table 3 7 2 11\nend 7"},
         {"table 3 7 2 11", "end 7"},
         false},
        {"nothing but a line without its end", {"end 12"}, {"end 12"}, false},
        {"a line end closing the input", {"end 7\n"}, {"end 7"}, false},
        {"no input", {}, {}, false},
        {"blank lines kept for their numbers", {"\n\nend 7\n"}, {"", "", "end 7"}, false},
        {"a line over several chunks", {"en", "d", " 7\nend", " 8"}, {"end 7", "end 8"}, false},
        {"a CRLF line end", {"end 7\r\n"}, {"end 7"}, false},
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
    expect_cut_as_listed(cases);
}

// A CR ends a line as an LF does, and CRLF is one line end, however the reads cut it;
// the limit of a line's length counts no line end.
TEST(ScriptInput, CutsLinesAtACarriageReturnOrCRLFAsAtALineFeed) {
    // Exactly at the limit, so it must still be handed on whole, even when its CR and LF come in
    // later reads.
    std::string const longest(max_script_line, 'x');
    std::string const too_long(max_script_line + 1, 'x');
    std::vector<input_case> const cases = {
        {"the longest line before a CRLF cut",
         {longest, "\r", "\nend 7"},
         {longest, "end 7"},
         false},
        {"the longest line before a CR", {longest + "\rend 7"}, {longest, "end 7"}, false},
        {"an overlong line ending at a CR", {too_long + "\rend 7\r"}, {overlong, "end 7"}, false},
        {"an overlong line dropped up to its CRLF cut",
         {too_long, "x quit\r", "\nend 7"},
         {overlong, "end 7"},
         false},
        {"an overlong line dropped up to its CR", {too_long, "\rquit\r"}, {overlong}, true},
    };
    expect_cut_as_listed(cases);

    // A CR joins only with an LF directly after it: "a\r\r\nb" has a blank line between its two
    // line ends, and so has "a\n\rb", where the order is reversed. Splitting at each byte also
    // puts a cut inside each CRLF, where the LF must not give a further blank line.
    std::vector<whole_input_case> const line_ends = {
        {"LF", "end 7\nend 8\n", {"end 7", "end 8"}, false},
        {"CRLF", "end 7\r\nend 8\r\n", {"end 7", "end 8"}, false},
        {"CR", "end 7\rend 8\r", {"end 7", "end 8"}, false},
        {"mixed", "a\rb\nc\r\nd", {"a", "b", "c", "d"}, false},
        {"blank lines between CRs", "a\r\r\rb", {"a", "", "", "b"}, false},
        {"blank lines between CRLFs", "a\r\n\r\nb", {"a", "", "b"}, false},
        {"an LF before a CR is two line ends", "a\n\rb", {"a", "", "b"}, false},
        {"a CR before a CRLF", "a\r\r\nb", {"a", "", "b"}, false},
        {"a CR before the end of the input", "end 7\r", {"end 7"}, false},
        {"a CRLF before the end of the input", "end 7\r\n", {"end 7"}, false},
        {"a CR alone", "\r", {""}, false},
        {"a CRLF alone", "\r\n", {""}, false},
        {"quit after CRs", "end 7\rquit\rend 8\r", {"end 7"}, true},
        {"quit after CRLFs", "end 7\r\n quit \r\nend 8", {"end 7"}, true},
        {"quit as the last line after a CR", "end 7\rquit", {"end 7"}, false},
        {"a mark before a CR", mark + "\rend 7", {"", "end 7"}, false},
        {"a mark before a CRLF", mark + "\r\nend 7\r\n", {"", "end 7"}, false},
    };
    expect_cut_at_every_split(line_ends);
}

// A byte-order mark is skipped only where it starts the input, whole; anywhere else,
// and any part of one, stays in its line for the reader to refuse.
TEST(ScriptInput, SkipsAByteOrderMarkThatStartsTheInput) {
    // The "quit" shows that lines after a mark cut between reads are still recognised, and "zzz"
    // would turn up in the result if reading went on past it.
    std::string const lines = "a\nquit\nzzz\n";
    // The first bytes of a mark can't be judged until more input or its end comes, so two of them
    // alone must still be handed on by finish(). The literals are joined from parts because a hex
    // escape takes in every hex digit after it: "\xBBend" would read the "e" as part of the
    // number.
    std::vector<input_case> const cases = {
        {"before the first line",
         {mark + "table 3 7 2 11\nend 7"},
         {"table 3 7 2 11", "end 7"},
         false},
        {"a byte a chunk", {"\xEF", "\xBB", "\xBF", "end 7\n"}, {"end 7"}, false},
        {"in a chunk of its own", {mark, "end 7"}, {"end 7"}, false},
        {"before quit", {mark + "quit\nend 7\n"}, {}, true},
        {"the whole input", {mark}, {}, false},
        {"before a blank first line", {mark + "\nend 7"}, {"", "end 7"}, false},
        {"a second mark after the first", {mark + mark + "end 7"}, {mark + "end 7"}, false},
        {"on the second line", {"end 7\n" + mark + "end 8"}, {"end 7", mark + "end 8"}, false},
        {"after a blank", {" " + mark + "end 7"}, {" " + mark + "end 7"}, false},
        {"two bytes of one, ending the input", {"\xEF\xBB"}, {"\xEF\xBB"}, false},
        {"two bytes of one before a line",
         {"\xEF\xBB", "end 7"},
         {std::string("\xEF\xBB") + "end 7"},
         false},
        {"cut after one byte, lines after it", {"\xEF", "\xBB\xBF" + lines}, {"a"}, true},
        {"cut after two bytes, lines after it", {"\xEF\xBB", "\xBF" + lines}, {"a"}, true},
    };
    expect_cut_as_listed(cases);
}

// However the reads of standard input cut the input, its lines are the same.
TEST(ScriptInput, CutsTheSameLinesWhereverTheReadsSplitTheInput) {
    // Splits after bytes 1 and 2 fall inside the mark, so these inputs cover a mark completed by
    // the next read as well as one that turns out not to be a mark.
    std::vector<whole_input_case> const cases = {
        {"lines after a mark", mark + "a\nquit\nzzz\n", {"a"}, true},
        {"a mark alone before a line end", mark + "\n", {""}, false},
        {"a mark alone before a line end and a line", mark + "\nend 7", {"", "end 7"}, false},
        {"two bytes of a mark before lines",
         "\xEF\xBB" + std::string("a\nb\n"),
         {std::string("\xEF\xBB") + "a", "b"},
         false},
        {"lines without a mark", "end 7\n\nend 8\nquit\nend 9", {"end 7", "", "end 8"}, true},
    };
    expect_cut_at_every_split(cases);
}

// Where the input goes on after each line, as the receiver is told of it: a reader that
// starts again there reads the next line whole, and never the line just handed on.
TEST(ScriptInput, TellsWhereTheInputGoesOnAfterEachLine) {
    std::string const too_long(max_script_line + 1, 'x');
    struct offset_case {
        char const* name;
        std::vector<std::string> chunks;
        std::vector<std::uint64_t> offsets;  // at each line and overlong line handed on
        std::uint64_t at_the_end;
    };
    // Two bytes for "a\n", then the long line, then its LF.
    std::uint64_t const after_too_long = 2 + too_long.size() + 1;
    // An offset counts only what has been passed when the callback runs. With "end 7\r" and "\nend
    // 8" in separate reads, the first line gives 6, since the LF has not come yet; the next gives
    // 6 + 1 + 5 = 12. An overlong line whose end is still to come leaves the offset at its own
    // start, here 2, until the line end or the end of the input passes it.
    std::vector<offset_case> const cases = {
        {"LF line ends", {"end 7\n\nend 8\n"}, {6, 7, 13}, 13},
        {"a byte-order mark and CRLF line ends",
         {mark + "# comment\r\nend 7\r\n"},
         {3 + 11, 3 + 11 + 7},
         3 + 11 + 7},
        {"a mark cut between reads",
         {"\xEF",
          "\xBB\xBF"
          "end 7\n"},
         {9},
         9},
        {"CR line ends", {"end 7\rend 8\r"}, {6, 12}, 12},
        {"a CRLF cut between reads: the CR alone, then the LF",
         {"end 7\r", "\nend 8"},
         {6, 12},
         12},
        {"a last line without its line end", {"end 7\nend 8"}, {6, 11}, 11},
        {"quit is read again", {"end 7\n quit \nend 8\n"}, {6}, 6},
        {"an overlong line ending in its read",
         {"a\n" + too_long + "\nb\n"},
         {2, after_too_long, after_too_long + 2},
         after_too_long + 2},
        {"an overlong line passed once its line end has come",
         {"a\n" + too_long, "x\r\n", "b"},
         {2, 2, after_too_long + 2 + 1},
         after_too_long + 2 + 1},
        {"an overlong line the input ends in",
         {"a\n" + too_long, "xx"},
         {2, 2},
         after_too_long + 1},
    };
    for (offset_case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint64_t> offsets;
        // The callbacks are passed to the constructor, before there is an input to point to. They
        // capture this pointer by reference and read it when called, so it must be set before the
        // first take().
        script_input* cutting = nullptr;
        script_input input(
            {[&](std::string const&) { offsets.push_back(cutting->next_line_offset()); },
             [&] { offsets.push_back(cutting->next_line_offset()); }});
        cutting = &input;
        for (std::string const& chunk : c.chunks) {
            input.take(chunk.data(), chunk.size());
        }
        input.finish();
        EXPECT_EQ(offsets, c.offsets);
        // Asked again after finish(), since the offset can move with no line handed on, as when an
        // overlong line ends with the input. After a quit it must stay at the start of the quit
        // line.
        EXPECT_EQ(input.next_line_offset(), c.at_the_end);
    }
}
