// Bars named in messages as the user counts them: from 1, runs of three or more as a range, a long list cut short
// with the number of bars left unnamed; "bar 5" and a range such as "5–8" held together where a message wraps.
#include <gtest/gtest.h>

#include "model/bar_list.h"

#include <QTextBoundaryFinder>

namespace {

TEST(BarList, NamesBarsFromOneWithRangesForRunsOfThreeOrMore)
{
    struct Case {
        const char* name;
        std::set<int> bars;
        QString text;
    };
    std::set<int> many;
    for (int bar = 0; bar < 40; bar += 2)
        many.insert(bar);
    const Case cases[] = {
        {"one bar", {4}, "bar\u00A05"},
        {"two neighbours stay two", {8, 9}, "bars\u00A09, 10"},
        {"a run of three", {1, 4, 5, 6, 7, 10}, "bars\u00A02, 5\u2013\u20608, 11"},
        {"twenty scattered bars, twelve named", many, "bars\u00A01, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23 and 8 more"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tesk::barList(c.bars), c.text) << c.name;
}

TEST(BarList, AWrappedMessageBreaksTheListOnlyAfterItsCommas)
{
    // Where a message box wraps its text, Qt breaks lines where the Unicode line-breaking rules allow it, the
    // rules QTextBoundaryFinder tells.
    const std::set<int> cases[] = {{4}, {45, 46, 47, 48, 49, 50, 51, 52}, {1, 4, 5, 6, 7, 10, 20, 21, 22}};
    for (const std::set<int>& bars : cases) {
        const QString text = QStringLiteral("They lie in ") + tesk::barList(bars) + QStringLiteral(" of track 1.");
        const qsizetype start = text.indexOf(QStringLiteral("bar"));
        const qsizetype end = text.indexOf(QStringLiteral(" of track"));
        QStringList breaks;
        QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
        for (qsizetype at = finder.toNextBoundary(); at != -1; at = finder.toNextBoundary())
            if (at > start && at <= end && text.mid(at - 2, 2) != QStringLiteral(", "))
                breaks << text.left(at) + u'|';
        EXPECT_TRUE(breaks.isEmpty()) << breaks.join(u'\n').toStdString();
    }
}

}
