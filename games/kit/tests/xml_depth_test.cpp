/*
 * Checks the depth test for XML on both its overloads, bytes and QString. Two builders make
 * documents of an exact depth, one by plain nesting and one through entities, so that the bound
 * and the first level past it are both tried. Text that is not well-formed has to be refused
 * however shallow it is.
 */
#include <game_kit/xml_depth.h>

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

namespace {

using games::kit::is_shallow_xml;
using games::kit::max_xml_depth;

// ROOT holding `depth - 1` nested elements, the innermost one empty.
QByteArray nested(int depth) {
    // For depth 3 each loop runs twice, giving ROOT, a, a; for depth 1 neither runs and ROOT stays
    // empty.
    QByteArray xml = "<ROOT>";
    for (int level = 1; level < depth; ++level) {
        xml += "<a>";
    }
    for (int level = 1; level < depth; ++level) {
        xml += "</a>";
    }
    return xml + "</ROOT>";
}

// Entities declared in the document's own type, each wrapping the one before in one
// more element: ROOT then holds `depth - 1` levels although its text holds one.
QByteArray nested_through_entities(int depth) {
    // Needs a depth of at least 2: ROOT refers to entity e(depth - 1), and e1 is the first one
    // declared. For depth 3, e2 wraps e1 in one more element, so expanding it gives ROOT, a, a.
    QByteArray xml = "<!DOCTYPE ROOT [<!ENTITY e1 \"<a/>\">";
    for (int level = 2; level < depth; ++level) {
        xml += "<!ENTITY e" + QByteArray::number(level) + " \"<a>&e" +
               QByteArray::number(level - 1) + ";</a>\">";
    }
    return xml + "]><ROOT>&e" + QByteArray::number(depth - 1) + ";</ROOT>";
}

}  // namespace

TEST(XmlDepth, MeasuresTheDeepestElement) {
    struct depth_case {
        char const* name;
        QByteArray xml;
        bool is_shallow;
    };
    // Holds 3,001 elements but only three levels, so a check that never came back up at an end tag
    // would refuse it.
    QByteArray siblings = "<ROOT>";
    for (int i = 0; i < 1000; ++i) {
        siblings += "<GAME><STEP/><PLAYER/></GAME>";
    }
    siblings += "</ROOT>";
    // In the replaced case only the innermost pair has nothing between its tags, so the b element
    // lands exactly at max_xml_depth + 1.
    depth_case const cases[] = {
        {"a hand history's shape",
         "<ROOT><TABLE id=\"5\"><GAME id=\"1\"><STEP steps=\"\"/><PLAYER id=\"3\"/></GAME>"
         "</TABLE></ROOT>",
         true},
        {"a thousand siblings", siblings, true},
        {"one element", "<ROOT/>", true},
        {"at the bound", nested(max_xml_depth), true},
        {"one past the bound", nested(max_xml_depth + 1), false},
        {"an empty element one past the bound",
         nested(max_xml_depth).replace("<a></a>", "<a><b/></a>"), false},
        {"40,000 deep", nested(40000), false},
        {"entities at the bound", nested_through_entities(max_xml_depth), true},
        {"entities one past the bound", nested_through_entities(max_xml_depth + 1), false},
    };
    for (depth_case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(is_shallow_xml(c.xml), c.is_shallow);
        EXPECT_EQ(is_shallow_xml(QString::fromUtf8(c.xml)), c.is_shallow);
    }
}

// The DOM parser takes some of these; past the first error the depth is unknown.
TEST(XmlDepth, RefusesTextThatIsNotWellFormed) {
    // None of these opens a second level, so a refusal can't be due to depth.
    char const* const cases[] = {
        "",
        "no xml",
        "<ROOT>",
        "<ROOT></OTHER>",
        "<ROOT/><ROOT/>",
        "<ROOT a=\"1\" a=\"2\"/>",
        "<ROOT>&undefined;</ROOT>",
        "<ROOT>\x01</ROOT>",
        "<?xml version=\"2.0\"?><ROOT/>",
        "<?xml version=\"1.0\"encoding=\"UTF-8\"?><ROOT/>",
    };
    for (char const* const xml : cases) {
        SCOPED_TRACE(xml);
        EXPECT_FALSE(is_shallow_xml(QByteArray(xml)));
        EXPECT_FALSE(is_shallow_xml(QString::fromUtf8(xml)));
    }
}

TEST(XmlDepth, TakesPrefixedNamesUndeclared) {
    // Neither p nor q is bound to a namespace; a reader with namespace processing on would report
    // an error here.
    EXPECT_TRUE(is_shallow_xml(QByteArray("<ROOT><p:GAME q:id=\"1\"/></ROOT>")));
}
