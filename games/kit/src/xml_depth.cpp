/*
 * Reads XML to its end with QXmlStreamReader to tell whether it is well formed and nested no
 * deeper than max_xml_depth. Both overloads share one loop, which stops at the first element that
 * is too deep.
 */
#include <game_kit/xml_depth.h>

#include <QXmlStreamReader>

namespace games::kit {

namespace {

bool is_shallow(QXmlStreamReader& reader) {
    // Without this, an undeclared namespace prefix would count as an error.
    reader.setNamespaceProcessing(false);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
            case QXmlStreamReader::StartElement:
                if (++depth > max_xml_depth) {
                    return false;
                }
                break;
            case QXmlStreamReader::EndElement:
                --depth;
                break;
            default:
                break;
        }
    }
    // atEnd() is also true after an error, so leaving the loop doesn't prove success.
    return !reader.hasError();
}

}  // namespace

bool is_shallow_xml(QByteArray const& xml) {
    QXmlStreamReader reader(xml);
    return is_shallow(reader);
}

bool is_shallow_xml(QString const& xml) {
    QXmlStreamReader reader(xml);
    return is_shallow(reader);
}

}  // namespace games::kit
