#include <game_kit/xml_depth.h>

#include <QXmlStreamReader>

#include <game_kit/xml_outline.h>

namespace games::kit {

namespace {

// The full reader, for the texts the single pass leaves to it: a document type's
// entities may nest elements that the text does not show.
bool is_shallow(QXmlStreamReader& reader) {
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
    return !reader.hasError();
}

template <typename Text>
bool is_shallow_text(Text const& xml) {
    switch (check_xml(xml, max_xml_depth)) {
        case xml_verdict::well_formed:
            return true;
        case xml_verdict::too_deep:
        case xml_verdict::malformed:
            return false;
        case xml_verdict::unsupported:
            break;
    }
    QXmlStreamReader reader(xml);
    return is_shallow(reader);
}

}  // namespace

bool is_shallow_xml(QByteArray const& xml) {
    return is_shallow_text(xml);
}

bool is_shallow_xml(QString const& xml) {
    return is_shallow_text(xml);
}

}  // namespace games::kit
