#pragma once

#include <QByteArray>
#include <QString>

namespace games::kit {

// The deepest nesting of elements a game's XML file may hold, the document element at
// depth 1. The hand histories nest four deep; the DOM parser recurses once per level,
// so a file tens of thousands deep overflows its stack.
inline constexpr int max_xml_depth = 64;

// Whether the text is well-formed XML whose elements nest at most max_xml_depth deep.
// Streams through the text once, without recursion and without building a tree, so
// that a text the DOM parser could not survive never reaches it. Namespaces are not
// processed, as the DOM parser does not process them by default. A text the streaming
// reader refuses is refused whole: the DOM parser is more lenient and would go on past
// the point where the depth stopped being measured.
bool is_shallow_xml(QByteArray const& xml);
bool is_shallow_xml(QString const& xml);

}  // namespace games::kit
