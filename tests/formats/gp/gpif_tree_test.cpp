/*
 * Reads small XML snippets into GpifNode trees and checks text joining, child and property
 * lookups, references by id and size limits. parse moves a QXmlStreamReader to the first start
 * element and hands over to readGpifElement; the lookups then work on the finished tree.
 * References need one more step, as buildGpifIndex runs on a context whose root is set before
 * gpifReference is called. Refusals are compared as message text, with "no error" standing for
 * success.
 */
#include "formats/gp/gpif_tree.h"
#include "tests/common/error_text.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <functional>

using namespace tesk;
using namespace tesk::gp;

namespace {

// startCount is the number of elements taken as already read, which lets a test reach the element
// limit without a huge document. Input without a start element gives an empty node.
GpifNode parse(const QByteArray& xml, std::int64_t startCount = 0)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            return readGpifElement(reader, 0, startCount);
    }
    return {};
}

QByteArray nested(int depth)
{
    QByteArray xml;
    for (int i = 0; i < depth; ++i)
        xml += "<a>";
    for (int i = 0; i < depth; ++i)
        xml += "</a>";
    return xml;
}

}

TEST(GpifTree, TextJoinsPiecesAroundCommentsAndCdataAndKeepsSpaces)
{
    // The child's text stays in the child. The parent keeps the spaces on both sides of it, so two
    // of them meet between "two" and 3.
    const GpifNode node = parse("<n a=\"1\" b='2'>one<!-- c --><![CDATA[ two ]]><child>x</child> 3 </n>");
    EXPECT_EQ(node.name, "n");
    EXPECT_EQ(node.text, "one two  3 ");
    EXPECT_EQ(node.attributes.value("a"), "1");
    EXPECT_EQ(node.attributes.value("b"), "2");
    ASSERT_EQ(node.children.size(), 1u);
    EXPECT_EQ(node.children[0].text, "x");
}

TEST(GpifTree, DepthAndElementLimits)
{
    // 64 levels pass and 65 are refused. A start of 1,999,999 plus one element makes 2,000,000,
    // which passes; a second element is one too many.
    EXPECT_EQ(parse(nested(64)).name, "a");
    EXPECT_EQ(errorOf([] { parse(nested(65)); }), "GPIF XML exceeds its structural limits");
    EXPECT_EQ(parse("<a/>", 1999999).name, "a");
    EXPECT_EQ(errorOf([] { parse("<a><b/></a>", 1999999); }), "GPIF XML exceeds its structural limits");
}

TEST(GpifTree, LookupsThroughMissingElementsYieldTheEmptyNode)
{
    const GpifNode node = parse(R"(<Note>
        <Properties>
          <Item name="Fret"><Fret> 5 </Fret></Item>
          <Property name="BendOriginValue"><Float> 25.5 </Float></Property>
          <Property name="BendMiddleValue"><Float>inf</Float></Property>
          <Property name="BendDestinationValue"><Float>2,5</Float></Property>
        </Properties>
        <Vibrato>Wide</Vibrato><Vibrato>Slight</Vibrato>
      </Note>)");
    EXPECT_EQ(gpifChild(node, "Vibrato").text, "Wide");
    // A failed lookup returns an empty node that can itself be searched, so a chain of lookups
    // needs a check only at its end.
    const GpifNode& missing = gpifChild(gpifChild(gpifChild(node, "Nothing"), "Deeper"), "Deepest");
    EXPECT_FALSE(gpifPresent(missing));
    EXPECT_TRUE(missing.text.isEmpty());
    // This entry is an Item, not a Property: the name attribute decides the match. gpifText strips
    // the spaces around the 5.
    EXPECT_EQ(gpifText(gpifChild(gpifProperty(node, "Fret"), "Fret")), "5");
    EXPECT_FALSE(gpifPresent(gpifProperty(node, "String")));
    const QString bend = QStringLiteral("Bend");
    EXPECT_EQ(gpifFloatProperty(node, bend, "OriginValue", 0), 25.5);
    // An infinite value and a number with a decimal comma both yield the fallback passed last,
    // just as a missing property does.
    EXPECT_EQ(gpifFloatProperty(node, bend, "MiddleValue", 7), 7);
    EXPECT_EQ(gpifFloatProperty(node, bend, "DestinationValue", 9), 9);
    EXPECT_EQ(gpifFloatProperty(node, bend, "Missing", 3), 3);
}

TEST(GpifTree, IndexResolvesReferencesAndRefusesDuplicates)
{
    GpifContext context;
    // Id 3 occurs in both Bars and Voices without a clash, as ids count per collection. The Bar
    // with an empty id is not reachable through an empty reference.
    context.root = parse(R"(<GPIF><Bars><Bar id="3"/><Bar id=""/></Bars><Voices><Voice id="3"/></Voices></GPIF>)");
    buildGpifIndex(context);
    EXPECT_EQ(gpifReference(context, "Bars", "3").name, "Bar");
    EXPECT_EQ(gpifReference(context, "Voices", "3").name, "Voice");
    EXPECT_EQ(errorOf([&] { gpifReference(context, "Bars", "12"); }), "Broken GPIF Bars reference: 12");
    EXPECT_EQ(errorOf([&] { gpifReference(context, "Bars", ""); }), "Broken GPIF Bars reference: ");
    EXPECT_EQ(errorOf([&] { gpifReference(context, "Rhythms", "0"); }), "Missing GPIF Rhythms");

    GpifContext duplicate;
    // Two Bars collections share one set of ids, so the same id in both is a duplicate.
    duplicate.root = parse(R"(<GPIF><Bars><Bar id="3"/></Bars><Bars><Bar id="3"/></Bars></GPIF>)");
    EXPECT_EQ(errorOf([&] { buildGpifIndex(duplicate); }), "Duplicate GPIF identifier");
}

TEST(GpifTree, SplitWhitespaceAndTemplates)
{
    EXPECT_EQ(splitWhitespace(" 1 2\n3\t4 "), QStringList({"1", "2", "3", "4"}));
    EXPECT_TRUE(splitWhitespace("  \n ").isEmpty());
    const Json note = gpifTemplate("Note");
    EXPECT_EQ(note["$type"], "Note");
    EXPECT_EQ(note["velocity"], 95);
    EXPECT_EQ(errorOf([] { ensure(false, "Reason"); }), "Reason");
    EXPECT_NO_THROW(ensure(true, "Reason"));
}

namespace {

QByteArray withChildren(const char* parent, int count, const char* child = "c")
{
    QByteArray xml = QByteArray("<") + parent + ">";
    xml += (QByteArray("<") + child + "/>").repeated(count);
    return xml + "</" + parent + ">";
}

}

TEST(GpifTree, ChildElementsPerParentAreCappedExceptInTheRootsCollections)
{
    // The cap of 100,000 covers an element's direct children, the root's own included. Collections
    // directly under the root are exempt, so 150,000 notes pass, while Automations inside
    // MasterTrack has a lower cap of 20,000.
    struct Case {
        const char* name;
        QByteArray xml;
        const char* error;
    } cases[] = {
        {"100,000 children of an element", "<GPIF><Beats>" + withChildren("Beat", 100000) + "</Beats></GPIF>", "no error"},
        {"100,001 children of an element", "<GPIF><Beats>" + withChildren("Beat", 100001) + "</Beats></GPIF>",
         "A GPIF element has more than 100,000 child elements"},
        {"100,001 children of the root", withChildren("GPIF", 100001),
         "A GPIF element has more than 100,000 child elements"},
        {"a collection under the root", "<GPIF>" + withChildren("Notes", 150000, "Note") + "</GPIF>", "no error"},
        {"20,000 automations", "<GPIF><MasterTrack>" + withChildren("Automations", 20000, "Automation") +
                                   "</MasterTrack></GPIF>",
         "no error"},
        {"20,001 automations", "<GPIF><MasterTrack>" + withChildren("Automations", 20001, "Automation") +
                                   "</MasterTrack></GPIF>",
         "A GPIF automation list holds more than 20,000 changes"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf([&] { parse(c.xml); }), c.error) << c.name;
}

TEST(GpifTree, LookupsAmongManyChildrenFindTheFirstInDocumentOrder)
{
    // 8 children stay below the size that gets a lookup table, 40 and 400 have one; either way a lookup is the
    // first match in document order.
    for (const int count : {8, 40, 400}) {
        QByteArray xml = "<Note><Properties>";
        // Numbers are written from high to low, so with a count of 40 the first E0 holds 35 and
        // the first P3 holds 38. A search that returned the last match would give 0 and 3.
        for (int i = count - 1; i >= 0; --i) {
            const QByteArray key = QByteArray::number(i % 5);
            xml += "<Property name=\"P" + key + "\"><V>" + QByteArray::number(i) + "</V></Property>";
        }
        xml += "</Properties>";
        for (int i = count - 1; i >= 0; --i)
            xml += "<E" + QByteArray::number(i % 7) + ">" + QByteArray::number(i) + "</E" + QByteArray::number(i % 7) + ">";
        xml += "</Note>";
        const GpifNode node = parse(xml);
        SCOPED_TRACE(count);
        // The last child written with each name is the one with the smallest number; the first is the largest.
        EXPECT_EQ(gpifChild(node, "E0").text.toInt(), (count - 1) / 7 * 7);
        EXPECT_EQ(gpifChild(node, "E6").text.toInt(), (count - 1 - 6) / 7 * 7 + 6);
        EXPECT_FALSE(gpifPresent(gpifChild(node, "E7")));
        EXPECT_FALSE(gpifPresent(gpifChild(node, "D")));
        EXPECT_EQ(gpifText(gpifChild(gpifProperty(node, "P3"), "V")).toInt(), (count - 1 - 3) / 5 * 5 + 3);
        EXPECT_EQ(gpifText(gpifChild(gpifProperty(node, QStringLiteral("P0")), "V")).toInt(), (count - 1) / 5 * 5);
        EXPECT_FALSE(gpifPresent(gpifProperty(node, "P5")));
    }
}

TEST(GpifTree, ChildrenAddedAfterReadingAreStillFound)
{
    GpifNode root = parse(withChildren("GPIF", 40));
    GpifNode version;
    version.name = QStringLiteral("GPVersion");
    version.text = QStringLiteral("6");
    // The node is added after the tree was read, so a lookup has to find it both before and after
    // indexGpifChildren runs.
    root.children.push_back(version);
    EXPECT_EQ(gpifChild(root, "GPVersion").text, "6");
    indexGpifChildren(root);
    EXPECT_EQ(gpifChild(root, "GPVersion").text, "6");
    const GpifNode copy = root;
    EXPECT_EQ(gpifChild(copy, "GPVersion").text, "6");
    // Comparing addresses shows that a copy looks into its own children, not into those of the
    // node it was copied from.
    EXPECT_EQ(&gpifChild(copy, "c"), &copy.children.front());
}

TEST(GpifTree, AttributesKeepTheLastValueOfARepeatedName)
{
    // Well-formed XML cannot repeat an attribute name, so the list is built directly. The name b
    // comes with 1, 3 and 5, keeps 5 and counts once in the size.
    const GpifAttributes attributes({{"b", "1"}, {"a", "2"}, {"b", "3"}, {"c", "4"}, {"b", "5"}});
    EXPECT_EQ(attributes.size(), 3);
    EXPECT_EQ(attributes.value("a"), "2");
    EXPECT_EQ(attributes.value("b"), "5");
    EXPECT_EQ(attributes.value("c"), "4");
    EXPECT_TRUE(attributes.value("d").isEmpty());
    EXPECT_EQ(parse("<n z=\"1\" y=\"2\" x=\"3\"/>").attributes.value("y"), "2");
}
