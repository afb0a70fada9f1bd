/*
 * Holds the hand-written XML checker and outliner against Qt's own readers. Verdicts are compared
 * with the streaming reader's, attribute values and escaping with the DOM's, so most expectations
 * follow Qt instead of being spelled out. The checker may also answer unsupported, which leaves
 * the text to a full reader. Outlines are checked as byte offsets into the source text, which must
 * therefore stay unchanged while an outline of it is used.
 */
#include <game_kit/xml_outline.h>

#include <QByteArray>
#include <QDomDocument>
#include <QString>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <game_kit/xml_depth.h>

namespace {

using games::kit::xml_verdict;

// Small enough to write cases by hand: R, a, b, c reach the bound, and a d inside c is the fifth
// level and one too many.
int const depth_bound = 4;

// What Qt's streaming reader says of the text: well-formed, and nesting within the bound.
bool is_shallow_by_qt(QByteArray const& xml) {
    QXmlStreamReader reader(xml);
    // With namespaces on, an undeclared prefix would be an error, and this reference would refuse
    // texts such as the one with q:a.
    reader.setNamespaceProcessing(false);
    int depth = 0;
    while (!reader.atEnd()) {
        QXmlStreamReader::TokenType const token = reader.readNext();
        // The depth grows only on a start element, since the second operand is not evaluated
        // otherwise. An empty element also gives a start and an end token, so it counts as a level
        // and is taken off again.
        if (token == QXmlStreamReader::StartElement && ++depth > depth_bound) {
            return false;
        }
        if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    // atEnd() is also true after an error, so leaving the loop does not yet mean the text was
    // well-formed.
    return !reader.hasError();
}

// Ranges are half-open byte offsets: begin is the first byte, end is one past the last.
QByteArray text_of(QByteArray const& xml, games::kit::xml_range range) {
    return xml.mid(range.begin, range.end - range.begin);
}

}  // namespace

// Well-formed texts whose markup a plain search for '<' and '>' would miscount.
TEST(XmlOutline, JudgesWellFormedTextsAsQtDoes) {
    char const* const cases[] = {
        "<R/>",
        "<R><a><b><c/></b></a></R>",
        "<R><a><b><c><d/></c></b></a></R>",
        "<R><a><b><c>text</c></b></a></R>",
        "<R><!-- <a><b><c><d> --></R>",
        "<R><a><b><c><!----></c></b></a></R>",
        "<R><![CDATA[<a><b><c><d>]]></R>",
        "<R><a><b><c><![CDATA[]]]]></c></b></a></R>",
        "<R><?pi <a><b><c><d>?></R>",
        "<R a=\">\" b='<a>' />",
        "<R a='&lt;a&gt;&#60;&#x3C;' b=\"'\"/>",
        "<R\n\ta = \"1\"\r\n></R >",
        "<R><a/><a></a><a/><a><b/></a></R>",
        "<R>]] > &amp; &apos; &quot; &#x10FFFF; \xC3\xA9 \xEF\xBF\xBD</R>",
        "\xEF\xBB\xBF<R/>",
        "<?xml version=\"1.0\"?><R/>",
        "<?xml version='1.0' encoding='UTF-8' standalone='yes' ?>\n<R/>\n",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><R>\xE9</R>",
        "<!-- before --><?pi?>\n<R/><!-- after --><?pi after?>\n",
        "<!DOCTYPE R><R><a><b><c><d/></c></b></a></R>",
        "<!DOCTYPE R [<!ENTITY e \"<a><b><c><d/></c></b></a>\">]><R>&e;</R>",
        "<!DOCTYPE R [<!ENTITY e \"<a><b/></a>\">]><R>&e;</R>",
        "<!DOCTYPE R [<!-- ]> --><!ATTLIST R a CDATA \">\">]><R/>",
        "<p:R xmlns:p=\"urn:x\"><q:a q:b=\"1\"/></p:R>",
        "<R.1-_:x/>",
        "<\xC3\xA9l\xC3\xA9ment/>",
    };
    for (char const* const xml : cases) {
        SCOPED_TRACE(xml);
        QByteArray const bytes(xml);
        bool const expected = is_shallow_by_qt(bytes);
        xml_verdict const verdict = games::kit::check_xml(bytes, depth_bound);
        // An unsupported verdict claims nothing, so there is nothing to compare. Otherwise
        // too_deep and malformed both have to match a false from Qt, which does not tell the two
        // apart.
        if (verdict != xml_verdict::unsupported) {
            EXPECT_EQ(verdict == xml_verdict::well_formed, expected);
            EXPECT_EQ(games::kit::check_xml(QString::fromUtf8(bytes), depth_bound), verdict);
        }
    }
}

// These have to come back as unsupported, not as malformed, even where the text has an error: the
// checker hands over declared types, other encodings or versions, unusual declarations and names
// above ASCII without judging them.
TEST(XmlOutline, LeavesWhatANewDocumentMayChangeToAFullReader) {
    char const* const cases[] = {
        "<!DOCTYPE R [<!ENTITY e \"<a/>\">]><R>&e;</R>",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><R/>",
        "<?xml version=\"1.1\"?><R/>",
        "<?xml version=\"1.0\"encoding=\"UTF-8\"?><R/>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"standalone=\"yes\"?><R/>",
        "<R><?XML not a declaration?></R>",
        "<R><\xC3\x97/></R>",
        "<R a\xC3\xA9=\"1\"/>",
    };
    for (char const* const xml : cases) {
        SCOPED_TRACE(xml);
        EXPECT_EQ(games::kit::check_xml(QByteArray(xml), depth_bound), xml_verdict::unsupported);
    }
    QString const utf16 = "<R/>";
    // The length is passed because every second byte of this ASCII text is zero and would end a C
    // string: 4 characters make 8 bytes. The text is tried with a byte order mark and then without
    // one.
    QByteArray const bytes(reinterpret_cast<char const*>(utf16.utf16()), utf16.size() * 2);
    EXPECT_EQ(games::kit::check_xml(QByteArray("\xFF\xFE", 2) + bytes, depth_bound),
              xml_verdict::unsupported);
    EXPECT_EQ(games::kit::check_xml(bytes, depth_bound), xml_verdict::unsupported);
}

TEST(XmlOutline, RefusesWhatIsNotWellFormed) {
    char const* const cases[] = {
        "",
        "   ",
        "<R>",
        "<R></r>",
        "<R><a></R></a>",
        "<R/><R/>",
        "<R/>text",
        "text<R/>",
        "<R a=\"1\" a='2'/>",
        "<R a=1/>",
        "<R a=\"1\"b=\"2\"/>",
        "<R a=\"<\"/>",
        "<R a=\"1/>",
        "<R><!-- a -- b --></R>",
        "<R><!-- a ---></R>",
        "<R><!-- open</R>",
        "<R><![CDATA[ open</R>",
        "<R><?pi open</R>",
        "<R><?xml version=\"1.0\"?></R>",
        "<R>]]></R>",
        "<R>&undefined;</R>",
        "<R>&amp</R>",
        "<R>&#0;</R>",
        "<R>&#x110000;</R>",
        "<R>&#xD800;</R>",
        "<R>&#;</R>",
        "<R>\x01</R>",
        "<R a=\"\x1F\"/>",
        "<R>\xEF\xBF\xBE</R>",
        "<R><1/></R>",
        "<R>< a/></R>",
        "</R>",
    };
    for (char const* const xml : cases) {
        SCOPED_TRACE(xml);
        QByteArray const bytes(xml);
        // Makes sure the case itself is right: none nests past two levels, so a false from Qt can
        // only mean an error. The checker must then say malformed, neither too_deep nor
        // unsupported.
        EXPECT_FALSE(is_shallow_by_qt(bytes));
        EXPECT_EQ(games::kit::check_xml(bytes, depth_bound), xml_verdict::malformed);
        EXPECT_EQ(games::kit::check_xml(QString::fromUtf8(bytes), depth_bound),
                  xml_verdict::malformed);
    }
}

TEST(XmlOutline, CountsDepthAcrossEveryKindOfElement) {
    EXPECT_EQ(games::kit::check_xml(QByteArray("<R><a><b><c/></b></a></R>"), depth_bound),
              xml_verdict::well_formed);
    EXPECT_EQ(games::kit::check_xml(QByteArray("<R><a><b><c><d/></c></b></a></R>"), depth_bound),
              xml_verdict::too_deep);
    // Past the bound the rest is not read: the verdict comes at the first level too deep.
    EXPECT_EQ(games::kit::check_xml(QByteArray("<R><a><b><c><d>"), depth_bound),
              xml_verdict::too_deep);
}

TEST(XmlOutline, OutlinesTheDocumentElementAndItsChildren) {
    QByteArray const xml =
        "<?xml version=\"1.0\"?>\n<ROOT a=\"1\">\n <TABLE id=\"1\">\n"
        "  <GAME/>\n </TABLE>\n <!-- x -->\n <TABLE id=\"2\"/>\n</ROOT>\n";
    games::kit::xml_outline const outline = games::kit::outline_xml(xml, depth_bound);
    ASSERT_EQ(outline.verdict, xml_verdict::well_formed);
    games::kit::xml_element const& root = outline.document_element;
    EXPECT_EQ(text_of(xml, root.name), "ROOT");
    // 23 is the 21 bytes of the declaration and its newline before ROOT, plus the newline after
    // the end tag. Changing the text above changes this number.
    EXPECT_EQ(text_of(xml, root.whole), xml.mid(xml.indexOf("<ROOT"), xml.size() - 23));
    EXPECT_EQ(xml.mid(root.start_tag_end - 1, 1), ">");
    EXPECT_EQ(root.end_tag_begin, xml.indexOf("</ROOT>"));
    EXPECT_FALSE(root.is_empty);

    // Only direct children are listed: GAME sits one level lower, and the comment between the
    // tables is no element.
    ASSERT_EQ(outline.children.size(), 2U);
    games::kit::xml_element const& first = outline.children[0];
    EXPECT_EQ(text_of(xml, first.whole), "<TABLE id=\"1\">\n  <GAME/>\n </TABLE>");
    EXPECT_EQ(text_of(xml, first.name), "TABLE");
    EXPECT_EQ(xml.mid(first.start_tag_end, first.end_tag_begin - first.start_tag_end),
              "\n  <GAME/>\n ");
    games::kit::xml_element const& second = outline.children[1];
    EXPECT_EQ(text_of(xml, second.whole), "<TABLE id=\"2\"/>");
    EXPECT_TRUE(second.is_empty);
    // An empty element has no end tag, so both offsets fall on its end and the content between
    // them has length 0, as for any other element without content.
    EXPECT_EQ(second.start_tag_end, second.whole.end);
    EXPECT_EQ(second.end_tag_begin, second.whole.end);

    // ROOT is never closed here, and a text that fails gives no children to work with.
    EXPECT_TRUE(games::kit::outline_xml("<ROOT>", depth_bound).children.empty());
}

// Which characters above ASCII a name may hold is Qt's to judge; a text whose names it
// took is outlined all the same.
TEST(XmlOutline, OutlinesNamesAboveAsciiForAReaderThatJudgedThem) {
    QByteArray const xml =
        "<ROOT><TABLE id=\"2\" \xC3\xA9t\xC3\xA9=\"1\"/><\xC3\x89T\xC3\x89/></ROOT>";
    // The same text gets two answers: check_xml() declines to judge the wide names, while
    // outline_xml() accepts them and sets has_wide_name. A well_formed outline with that flag set
    // therefore still depends on another reader having judged the names.
    EXPECT_EQ(games::kit::check_xml(xml, depth_bound), xml_verdict::unsupported);
    games::kit::xml_outline const outline = games::kit::outline_xml(xml, depth_bound);
    ASSERT_EQ(outline.verdict, xml_verdict::well_formed);
    EXPECT_TRUE(outline.has_wide_name);
    ASSERT_EQ(outline.children.size(), 2U);
    EXPECT_EQ(text_of(xml, outline.children[0].name), "TABLE");
    EXPECT_EQ(games::kit::xml_attribute(xml, outline.children[0], QLatin1String("id")), "2");
    EXPECT_EQ(text_of(xml, outline.children[1].whole), "<\xC3\x89T\xC3\x89/>");
    EXPECT_FALSE(games::kit::outline_xml("<ROOT><TABLE/></ROOT>", depth_bound).has_wide_name);
}

TEST(XmlOutline, ReadsAttributesAsQtsDomGivesThem) {
    QByteArray const xml =
        "<R><T a='x &amp; &lt;y&gt; &#65;&#x42; &#xE9;' id=\"1\" "
        "b=\"one\ttwo\r\nthree\nfour&#xa;\" empty=\"\"/></R>";
    games::kit::xml_outline const outline = games::kit::outline_xml(xml, depth_bound);
    ASSERT_EQ(outline.verdict, xml_verdict::well_formed);
    ASSERT_EQ(outline.children.size(), 1U);
    QDomDocument document;
    ASSERT_TRUE(document.setContent(xml));
    QDomElement const element = document.documentElement().firstChildElement();
    // The values mix named, decimal and hexadecimal references, both quote kinds, literal line
    // breaks and a referenced one. The empty attribute must yield an empty value, since a missing
    // one gives nullopt and would not compare equal.
    for (char const* const name : {"a", "id", "b", "empty"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(games::kit::xml_attribute(xml, outline.children[0], QLatin1String(name)),
                  element.attribute(name));
    }
    // A name has to match in full: i is only the start of id.
    EXPECT_EQ(games::kit::xml_attribute(xml, outline.children[0], QLatin1String("i")),
              std::nullopt);
    // The search stays within the element's own start tag; R has no attributes, although its child
    // has an id.
    EXPECT_EQ(games::kit::xml_attribute(xml, outline.document_element, QLatin1String("id")),
              std::nullopt);
}

TEST(XmlOutline, EscapesAttributesAsQtsDomWritesThem) {
    char const* const cases[] = {
        "plain",
        "",
        "a < b > c & d",
        "\"quoted\" 'single'",
        "]]> and ]>",
        "tab\tline\nreturn\r",
        "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC",
    };
    for (char const* const text : cases) {
        SCOPED_TRACE(text);
        QDomDocument document;
        QDomElement element = document.createElement("E");
        element.setAttribute("a", QString::fromUtf8(text));
        document.appendChild(element);
        // The function returns the escaped value without its quotes, so the element is built
        // around it here. The final newline is the one the DOM writes after the element.
        EXPECT_EQ("<E a=\"" + games::kit::xml_attribute_text(QString::fromUtf8(text)) + "\"/>\n",
                  document.toByteArray(1));
    }
}
