#include "history_file_text.h"

#include <algorithm>
#include <cstddef>
#include <set>
#include <utility>

#include <QLatin1String>

#include <game_kit/xml_depth.h>
#include <trinka_ledger/table_history.h>

namespace seka::trinka_ledger::detail {

namespace {

using games::kit::xml_element;
using games::kit::xml_range;

QByteArray slice(QByteArray const& bytes, int begin, int end) {
    return QByteArray::fromRawData(bytes.constData() + begin, end - begin);
}

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

QByteArray start_tag(QByteArray const& bytes, xml_element const& element) {
    return slice(bytes, element.whole.begin, element.start_tag_end);
}

// The end tag of an element indented `depth` deep, on a line of its own.
QByteArray end_tag(QString const& name, int depth) {
    return history_line(depth) + "</" + name.toLatin1() + ">";
}

// A file whose ROOT holds that content, its last line ended.
QByteArray root_around(QByteArray const& content) {
    QString const& root = table_history::m_rootLabel;
    return "<" + root.toLatin1() + ">" + content + end_tag(root, 0) + "\n";
}

// Where the element's content ends, the blanks before its end tag left out.
int content_end(QByteArray const& bytes, xml_element const& element) {
    int end = element.end_tag_begin;
    while (end > element.start_tag_end && is_blank(bytes[end - 1])) {
        --end;
    }
    return end;
}

// The start tag of an element written empty, as an opening tag: "<TABLE id="5"/>" gives
// "<TABLE id="5">".
QByteArray opened_tag(QByteArray const& bytes, xml_element const& element) {
    return bytes.mid(element.whole.begin, element.whole.end - 2 - element.whole.begin) + ">";
}

// Where the blanks that lead to the element at `begin` begin, when they follow a tag:
// then they are a node of their own, which leaves with the element. Blanks that end a
// text stay with it.
int leading_blanks(QByteArray const& bytes, int begin) {
    int blanks = begin;
    while (is_blank(bytes[blanks - 1])) {
        --blanks;
    }
    return bytes[blanks - 1] == '>' ? blanks : begin;
}

// ROOT's TABLE children of that id, in order.
std::vector<xml_element const*> tables_of_id(saved_file const& file, QString const& table_id) {
    std::vector<xml_element const*> tables;
    for (xml_element const& child : file.outline.children) {
        if (is_named(file.bytes, child, table_history::m_tableLabel) &&
            games::kit::xml_attribute(file.bytes, child, QLatin1String("id")) == table_id) {
            tables.push_back(&child);
        }
    }
    return tables;
}

// ROOT's TABLE children that the restore reads: the first of each id.
std::vector<xml_element const*> read_tables(QByteArray const& text,
                                            games::kit::xml_outline const& outline) {
    std::vector<xml_element const*> tables;
    std::set<QString> ids;
    for (xml_element const& child : outline.children) {
        if (is_named(text, child, table_history::m_tableLabel) &&
            ids.insert(games::kit::xml_attribute(text, child, QLatin1String("id")).value_or(""))
                .second) {
            tables.push_back(&child);
        }
    }
    return tables;
}

// The table's last GAME children, at most `count`, oldest first.
std::vector<xml_range> last_games(QByteArray const& text, xml_element const& table, int count) {
    int const begin = table.whole.begin;
    QByteArray const alone = slice(text, begin, table.whole.end);
    std::vector<xml_range> games;
    for (xml_element const& child :
         games::kit::outline_xml(alone, games::kit::max_xml_depth).children) {
        if (is_named(alone, child, table_history::m_gameLable)) {
            games.push_back({begin + child.whole.begin, begin + child.whole.end});
        }
    }
    if (games.size() > static_cast<std::size_t>(count)) {
        games.erase(games.begin(), games.end() - count);
    }
    return games;
}

// A table as a file past its cap keeps it: its start tag and its newest games, oldest
// first.
struct kept_table {
    xml_element const* table;
    std::vector<xml_range> games;
};

// What a file past its cap keeps, in the file's order: from the table saved last back, of
// each table the restore reads its last games, newest first, while the file stays within
// `kept_size`; where a game does not fit, it and every older one move.
std::vector<kept_table> newest_hands(QByteArray const& text, games::kit::xml_outline const& outline,
                                     std::int64_t kept_size, int games_per_table) {
    std::int64_t size = root_around(QByteArray()).size();
    std::vector<kept_table> kept;
    std::vector<xml_element const*> const tables = read_tables(text, outline);
    for (auto table = tables.rbegin(); table != tables.rend(); ++table) {
        std::int64_t const frame = history_line(1).size() + start_tag(text, **table).size() +
                                   end_tag(table_history::m_tableLabel, 1).size();
        std::vector<xml_range> const games = last_games(text, **table, games_per_table);
        kept_table keeping{*table, {}};
        for (auto game = games.rbegin(); game != games.rend(); ++game) {
            std::int64_t const cost = (keeping.games.empty() ? frame : 0) + history_line(2).size() +
                                      (game->end - game->begin);
            if (size + cost > kept_size) {
                break;
            }
            size += cost;
            keeping.games.push_back(*game);
        }
        bool const is_full = keeping.games.size() < games.size();
        if (!keeping.games.empty()) {
            std::reverse(keeping.games.begin(), keeping.games.end());
            kept.push_back(std::move(keeping));
        }
        if (is_full) {
            break;
        }
    }
    std::reverse(kept.begin(), kept.end());
    return kept;
}

// The text with the elements at those ranges, in order, cut out.
QByteArray without(QByteArray const& text, std::vector<xml_range> const& cuts) {
    QByteArray rest;
    rest.reserve(text.size());
    int kept_from = 0;
    for (xml_range const& cut : cuts) {
        rest += slice(text, kept_from, leading_blanks(text, cut.begin));
        kept_from = cut.end;
    }
    return rest + slice(text, kept_from, text.size());
}

}  // namespace

QByteArray history_line(int depth) {
    return "\n" + QByteArray(depth, ' ');
}

QByteArray history_attribute(QString const& name, QString const& value) {
    return " " + name.toLatin1() + "=\"" + games::kit::xml_attribute_text(value) + "\"";
}

bool is_named(QByteArray const& bytes, xml_element const& element, QString const& name) {
    return slice(bytes, element.name.begin, element.name.end) == name.toLatin1();
}

std::int64_t size_of(std::vector<QByteArray> const& parts) {
    std::int64_t size = 0;
    for (QByteArray const& part : parts) {
        size += part.size();
    }
    return size;
}

std::vector<QByteArray> with_game(saved_file const& file, QString const& table_id,
                                  QByteArray const& game) {
    QByteArray const& bytes = file.bytes;
    QByteArray const table_label = table_history::m_tableLabel.toLatin1();
    QByteArray const new_table =
        "<" + table_label + history_attribute(table_history::m_idLabel, table_id) + ">";
    QByteArray const table_close = end_tag(table_history::m_tableLabel, 1);
    if (bytes.isEmpty()) {
        return {root_around(history_line(1) + new_table + history_line(2) + game + table_close)};
    }
    xml_element const& root = file.outline.document_element;
    std::vector<xml_element const*> const tables = tables_of_id(file, table_id);
    int const size = bytes.size();
    // ROOT's content without the tables that move, then those tables.
    std::vector<QByteArray> parts;
    std::vector<QByteArray> closing;
    if (root.is_empty) {
        parts = {slice(bytes, 0, root.whole.begin), opened_tag(bytes, root)};
        closing = {end_tag(table_history::m_rootLabel, 0), slice(bytes, root.whole.end, size)};
    } else {
        int kept_from = 0;
        for (xml_element const* table : tables) {
            parts.push_back(slice(bytes, kept_from, leading_blanks(bytes, table->whole.begin)));
            kept_from = table->whole.end;
        }
        int const tables_end = content_end(bytes, root);
        parts.push_back(slice(bytes, kept_from, tables_end));
        closing = {slice(bytes, tables_end, size)};
    }
    parts.push_back(history_line(1));
    // The table's parts: only what is added is copied.
    xml_element const* const table = tables.empty() ? nullptr : tables.front();
    if (table == nullptr) {
        parts.push_back(new_table + history_line(2) + game + table_close);
    } else if (table->is_empty) {
        parts.push_back(opened_tag(bytes, *table) + history_line(2) + game + table_close);
    } else {
        int const games_end = content_end(bytes, *table);
        parts.insert(parts.end(),
                     {slice(bytes, table->whole.begin, games_end), history_line(2) + game,
                      slice(bytes, games_end, table->whole.end)});
    }
    for (std::size_t i = 1; i < tables.size(); ++i) {
        parts.insert(parts.end(),
                     {history_line(1), slice(bytes, tables[i]->whole.begin, tables[i]->whole.end)});
    }
    parts.insert(parts.end(), closing.begin(), closing.end());
    return parts;
}

std::optional<history_split> split_oldest_hands(QByteArray const& text, std::int64_t kept_size,
                                                int games_per_table) {
    games::kit::xml_outline const outline =
        games::kit::outline_xml(text, games::kit::max_xml_depth);
    if (outline.verdict != games::kit::xml_verdict::well_formed) {
        return std::nullopt;
    }
    QByteArray tables;
    std::vector<xml_range> cuts;
    for (kept_table const& each : newest_hands(text, outline, kept_size, games_per_table)) {
        tables += history_line(1) + start_tag(text, *each.table);
        for (xml_range const& game : each.games) {
            tables += history_line(2) + slice(text, game.begin, game.end);
            cuts.push_back(game);
        }
        tables += end_tag(table_history::m_tableLabel, 1);
    }
    return history_split{root_around(tables), without(text, cuts)};
}

}  // namespace seka::trinka_ledger::detail
