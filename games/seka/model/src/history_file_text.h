#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

#include <game_kit/xml_outline.h>

// The seka hand-history file as text: a save copies the bytes it leaves alone and lays
// out what it adds as Qt's DOM lays out a document with an indent of 1.
namespace seka::trinka_ledger::detail {

// A file as a save reads it: its bytes and their outline; empty for a new file.
struct saved_file {
    QByteArray bytes;
    games::kit::xml_outline outline;
    // The bytes as they lie on disk, before any rewriting (sharing `bytes` where there is
    // none): an archive's move is named by their digest. Empty where there is no file, or
    // it was set aside.
    QByteArray on_disk;
};

// A line break and `depth` blanks.
QByteArray history_line(int depth);

// ` name="value"`, the value escaped.
QByteArray history_attribute(QString const& name, QString const& value);

// Whether an element of an outline of the bytes bears that name.
bool is_named(QByteArray const& bytes, games::kit::xml_element const& element, QString const& name);

// The size of a file of those parts.
std::int64_t size_of(std::vector<QByteArray> const& parts);

// The file's parts once the game is the last of its table's and that table the last of
// ROOT's: the bytes of every other table and game are copied untouched. The save and the
// restore take the first table of an id; where other tables have its id, they follow it
// to the end, so that it stays the first.
std::vector<QByteArray> with_game(saved_file const& file, QString const& table_id,
                                  QByteArray const& game);

// A file past its cap in two: what stays in it and what moves into an archive.
struct history_split {
    QByteArray kept;
    QByteArray moved;
};

// Keeps the newest hands that the restore reads: from the table saved last back, of each
// table the restore reads (the first of its id) its last `games_per_table` GAMEs, newest
// first, for as long as the kept file stays within `kept_size`. Moves the rest: the text
// with the kept GAMEs cut out. Nothing where the text is no well-formed file.
std::optional<history_split> split_oldest_hands(QByteArray const& text, std::int64_t kept_size,
                                                int games_per_table);

}  // namespace seka::trinka_ledger::detail
