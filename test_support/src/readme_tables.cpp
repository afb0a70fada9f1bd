/*
 * Reads tables out of the README as rows of plain cells and splits a cell that holds a list. Lines
 * are scanned once: until a row equals the wanted header they are skipped, then rows are collected
 * up to the first line that is no row.
 */
#include <test_support/readme_tables.h>

#include <fstream>

namespace test_support {
namespace {

std::string trimmed(std::string const& text) {
    std::size_t const first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return std::string();
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The cells of a table row ("| a | `b` |"); none for a line that is no row.
readme_row cells_of(std::string const& line) {
    readme_row cells;
    // The size test comes first because front and back need a non-empty line; it also rules out a
    // lone bar.
    if (line.size() < 2 || line.front() != '|' || line.back() != '|') {
        return cells;
    }
    std::string cell;
    // Starts past the opening bar, so each later bar closes a cell and the last one closes the
    // final cell.
    for (std::size_t at = 1; at < line.size(); ++at) {
        if (line[at] == '|') {
            cells.push_back(trimmed(cell));
            cell.clear();
        } else if (line[at] != '`') {
            cell += line[at];
        }
    }
    return cells;
}

}  // namespace

std::vector<readme_row> readme_table(readme_row const& header) {
    // If the file cannot be opened, the first getline fails and the result is empty.
    std::ifstream readme(README_FILE);
    std::vector<readme_row> rows;
    bool is_in_table = false;
    for (std::string line; std::getline(readme, line);) {
        readme_row const cells = cells_of(line);
        if (!is_in_table) {
            is_in_table = cells == header;
            continue;
        }
        if (cells.empty()) {
            break;
        }
        // Drops the dashed line under the header, and likewise any row whose first cell is empty.
        if (cells.front().find_first_not_of("-") != std::string::npos) {
            rows.push_back(cells);
        }
    }
    return rows;
}

std::vector<std::string> listed(std::string const& cell) {
    std::vector<std::string> parts;
    std::string rest = cell;
    // Both joints become a newline, which no cell read by getline contains: "a, b and c" turns
    // into three lines.
    for (std::string const joint : {", ", " and "}) {
        std::size_t at = 0;
        while ((at = rest.find(joint, at)) != std::string::npos) {
            rest.replace(at, joint.size(), "\n");
        }
    }
    std::size_t start = 0;
    for (std::size_t end = rest.find('\n');; end = rest.find('\n', start)) {
        parts.push_back(trimmed(rest.substr(start, end - start)));
        // Must leave before start is advanced, since npos + 1 wraps to 0 and the split would begin
        // again.
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return parts;
}

}  // namespace test_support
