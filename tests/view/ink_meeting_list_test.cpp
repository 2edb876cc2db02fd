// The list of meetings of texts with ink: a line reads file, track, view, page, quoted text, what it meets and a
// count; comments and blank lines are skipped, a line that reads otherwise is refused with its number, and the list
// is written in the order of file, track (all tracks first), view and page.
#include "ink_meeting_list.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace tesk::testing::ink_meeting_list_cases {

// The index of a name is the number a record's view field holds, so "print" reads as 2 and view 1
// is written as "multitrack".
const std::vector<std::string> views = {"page", "multitrack", "print"};

// A refused line comes out of here as the exception that readMeetingList throws.
MeetingCounts read(const std::string& text)
{
    std::istringstream in(text);
    return readMeetingList(in, views);
}

TEST(InkMeetingList, ReadsEachFieldOfALine)
{
    // The comment and the blank line stand before the one record, so a size of 1 shows that
    // neither was counted as a meeting.
    const MeetingCounts counts = read("# a comment\n\ngp/a.gp\tall\tprint\t2\t\"Intro\"\t\"12\"\t3\n");
    ASSERT_EQ(counts.size(), 1u);
    const auto& [kind, count] = *counts.begin();
    EXPECT_EQ(kind.file, "gp/a.gp");
    // The word "all" is kept as -1, which sorts before track 0.
    EXPECT_EQ(kind.track, -1);
    EXPECT_EQ(kind.view, 2);
    EXPECT_EQ(kind.page, 2);
    // The quotes stay part of the stored text, here and in what it meets.
    EXPECT_EQ(kind.text, "\"Intro\"");
    EXPECT_EQ(kind.what, "\"12\"");
    EXPECT_EQ(count, 3);
}

// The name becomes part of the test's name, so GoogleTest needs it unique and free of spaces.
struct RefusedLine {
    const char* name;
    const char* text;
};

// Each entry breaks one rule. In "ListedTwice" both lines read well alone and differ only in their
// counts, 1 and 2, so the count does not make a meeting a different one.
const RefusedLine refusedLines[] = {
    {"SixFields", "gp/a.gp\t0\tpage\t0\t\"A\"\t1\n"},
    {"UnknownView", "gp/a.gp\t0\tsideways\t0\t\"A\"\ta line\t1\n"},
    {"TrackNoNumber", "gp/a.gp\tone\tpage\t0\t\"A\"\ta line\t1\n"},
    {"TextNotQuoted", "gp/a.gp\t0\tpage\t0\tA\ta line\t1\n"},
    {"CountZero", "gp/a.gp\t0\tpage\t0\t\"A\"\ta line\t0\n"},
    {"ListedTwice", "gp/a.gp\t0\tpage\t0\t\"A\"\ta line\t1\ngp/a.gp\t0\tpage\t0\t\"A\"\ta line\t2\n"},
};

class InkMeetingListRefuses : public ::testing::TestWithParam<RefusedLine> {};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RefusedLine.
void PrintTo(const RefusedLine& line, std::ostream* out)
{
    *out << line.name;
}

TEST_P(InkMeetingListRefuses, ALineThatReadsOtherwise)
{
    EXPECT_THROW(read(GetParam().text), std::runtime_error);
}

INSTANTIATE_TEST_SUITE_P(Lines, InkMeetingListRefuses, ::testing::ValuesIn(refusedLines),
                         [](const ::testing::TestParamInfo<RefusedLine>& info) { return info.param.name; });

TEST(InkMeetingList, WritesByFileTrackViewAndPage)
{
    // The entries go in against the written order: the expected lines end in the counts 6 down to
    // 1.
    MeetingCounts counts;
    counts[{"gp/b.gp", 0, 0, 0, "\"A\"", "a line"}] = 1;
    counts[{"gp/a.gp", 1, 0, 0, "\"A\"", "a line"}] = 2;
    counts[{"gp/a.gp", 0, 2, 0, "\"A\"", "a line"}] = 3;
    // Pages 10 and 9 tell number order from text order, in which "10" would come first. The texts
    // "A" and "B" run the other way, so page must outrank text.
    counts[{"gp/a.gp", 0, 0, 10, "\"A\"", "a line"}] = 4;
    counts[{"gp/a.gp", 0, 0, 9, "\"B\"", "a glyph"}] = 5;
    counts[{"gp/a.gp", -1, 1, 0, "\"A\"", "\"B\""}] = 6;
    std::ostringstream out;
    writeMeetingList(out, counts, views, "# heading\n");
    EXPECT_EQ(out.str(), "# heading\n"
                         "gp/a.gp\tall\tmultitrack\t0\t\"A\"\t\"B\"\t6\n"
                         "gp/a.gp\t0\tpage\t9\t\"B\"\ta glyph\t5\n"
                         "gp/a.gp\t0\tpage\t10\t\"A\"\ta line\t4\n"
                         "gp/a.gp\t0\tprint\t0\t\"A\"\ta line\t3\n"
                         "gp/a.gp\t1\tpage\t0\t\"A\"\ta line\t2\n"
                         "gp/b.gp\t0\tpage\t0\t\"A\"\ta line\t1\n");
}

TEST(InkMeetingList, QuotesATextOnOneField)
{
    // A quote, backslash, tab or line break becomes two characters, so a text can't split its
    // field or its line.
    EXPECT_EQ(quotedText(QStringLiteral("say \"hi\"\\\tnow\nthen")), "\"say \\\"hi\\\"\\\\\\tnow\\nthen\"");
}

}
