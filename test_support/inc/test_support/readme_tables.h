#pragma once

#include <string>
#include <vector>

namespace test_support {

// One row of a table of the README: its cells, trimmed, without backticks.
using readme_row = std::vector<std::string>;

// The body rows of the README's table whose header row has these cells (compared as
// the rows are); none when the README has no such table. Tests hold the README's
// tables against the code, so that the two cannot drift apart.
std::vector<readme_row> readme_table(readme_row const& header);

// "a, b and c" or "a, b, c" as its parts: "a", "b", "c".
std::vector<std::string> listed(std::string const& cell);

}  // namespace test_support
