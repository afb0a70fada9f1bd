#include "history_file_text.h"

#include <cstddef>

#include <QLatin1String>

#include <trinka_ledger/table_history.h>

namespace seka::trinka_ledger::detail {

namespace {

QByteArray slice(QByteArray const& bytes, int begin, int end) {
    return QByteArray::fromRawData(bytes.constData() + begin, end - begin);
}

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Where the element's content ends, the blanks before its end tag left out.
int content_end(QByteArray const& bytes, games::kit::xml_element const& element) {
    int end = element.end_tag_begin;
    while (end > element.start_tag_end && is_blank(bytes[end - 1])) {
        --end;
    }
    return end;
}

// The start tag of an element written empty, as an opening tag: "<TABLE id="5"/>" gives
// "<TABLE id="5">".
QByteArray opened_tag(QByteArray const& bytes, games::kit::xml_element const& element) {
    return bytes.mid(element.whole.begin, element.whole.end - 2 - element.whole.begin) + ">";
}

// Where the blanks that lead to the element begin, when they follow a tag: then they are
// a node of their own, which leaves with the element. Blanks that end a text stay with it.
int leading_blanks(QByteArray const& bytes, games::kit::xml_element const& element) {
    int begin = element.whole.begin;
    while (is_blank(bytes[begin - 1])) {
        --begin;
    }
    return bytes[begin - 1] == '>' ? begin : element.whole.begin;
}

// ROOT's TABLE children of that id, in order.
std::vector<games::kit::xml_element const*> tables_of_id(saved_file const& file,
                                                         QString const& table_id) {
    std::vector<games::kit::xml_element const*> tables;
    for (games::kit::xml_element const& child : file.outline.children) {
        if (is_named(file.bytes, child, table_history::m_tableLabel) &&
            games::kit::xml_attribute(file.bytes, child, QLatin1String("id")) == table_id) {
            tables.push_back(&child);
        }
    }
    return tables;
}

}  // namespace

QByteArray history_line(int depth) {
    return "\n" + QByteArray(depth, ' ');
}

QByteArray history_attribute(QString const& name, QString const& value) {
    return " " + name.toLatin1() + "=\"" + games::kit::xml_attribute_text(value) + "\"";
}

bool is_named(QByteArray const& bytes, games::kit::xml_element const& element,
              QString const& name) {
    return slice(bytes, element.name.begin, element.name.end) == name.toLatin1();
}

std::vector<QByteArray> with_game(saved_file const& file, QString const& table_id,
                                  QByteArray const& game) {
    QByteArray const& bytes = file.bytes;
    QByteArray const table_label = table_history::m_tableLabel.toLatin1();
    QByteArray const root_label = table_history::m_rootLabel.toLatin1();
    QByteArray const new_table =
        "<" + table_label + history_attribute(table_history::m_idLabel, table_id) + ">";
    QByteArray const table_close = history_line(1) + "</" + table_label + ">";
    if (bytes.isEmpty()) {
        return {"<" + root_label + ">" + history_line(1) + new_table + history_line(2) + game +
                table_close + "\n</" + root_label + ">\n"};
    }
    games::kit::xml_element const& root = file.outline.document_element;
    std::vector<games::kit::xml_element const*> const tables = tables_of_id(file, table_id);
    int const size = bytes.size();
    // ROOT's content without the tables that move, then those tables.
    std::vector<QByteArray> parts;
    std::vector<QByteArray> closing;
    if (root.is_empty) {
        parts = {slice(bytes, 0, root.whole.begin), opened_tag(bytes, root)};
        closing = {"\n</" + root_label + ">", slice(bytes, root.whole.end, size)};
    } else {
        int kept_from = 0;
        for (games::kit::xml_element const* table : tables) {
            parts.push_back(slice(bytes, kept_from, leading_blanks(bytes, *table)));
            kept_from = table->whole.end;
        }
        int const tables_end = content_end(bytes, root);
        parts.push_back(slice(bytes, kept_from, tables_end));
        closing = {slice(bytes, tables_end, size)};
    }
    parts.push_back(history_line(1));
    // The table's parts: only what is added is copied.
    games::kit::xml_element const* const table = tables.empty() ? nullptr : tables.front();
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

}  // namespace seka::trinka_ledger::detail
