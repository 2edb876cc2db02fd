// The status bar's account of what a bar edit did to the direction signs: its line from the fullest form to a few
// counted words, and a tool tip that names every sign and jump with its bar.
#include "editing/direction_account.h"

#include <gtest/gtest.h>

#include <QString>

#include <string>
#include <vector>

namespace {

using tesk::editing::DirectionChanges;
using tesk::editing::DirectionEdit;

// The text as read: the no-break spaces and word joiners that keep "bar 5" and "5–8" on one line are plain spaces
// and nothing.
std::string asRead(const QString& text)
{
    QString plain = text;
    plain.replace(QChar(0x00A0), QLatin1Char(' ')).remove(QChar(0x2060));
    return plain.toStdString();
}

std::vector<std::string> asRead(const QStringList& lines)
{
    std::vector<std::string> read;
    for (const QString& line : lines)
        read.push_back(asRead(line));
    return read;
}

// The signs of gp5/Directions.gp5 with bars 10-11 (Da Segno, Da Segno Segno) pasted over bars 1-2 (Coda, Double
// Coda), with all tracks: the Coda and the Double Coda go, so the Da Coda of bar 18 and the Da Double Coda of bar 19
// jump nowhere, and the score keeps its Da Segno and Da Segno Segno in bars 10 and 11. Bars from 0.
DirectionChanges directionsPastedAtBarOne()
{
    return {{{0, "Da Segno", 9}, {1, "Da Segno Segno", 10}},
            {{0, "Coda"}, {1, "Double Coda"}},
            {{17, "Da Coda"}, {18, "Da Double Coda"}}};
}

// The lines led by the edit come first, as fully named as the bar has room for; then the jumps alone, the counts and
// the fewest words, for a narrower bar.
TEST(DirectionAccount, TheLineGoesFromEveryNameToAFewCountedWords)
{
    const tesk::editing::StatusAccount account = directionAccount(directionsPastedAtBarOne(), DirectionEdit::Paste);
    const std::vector<std::string> lines = {
        "The paste took off Coda and Double Coda: Da Coda and Da Double Coda jump nowhere; left out Da Segno and Da "
        "Segno Segno, which the score has.",
        "The paste took off Coda and Double Coda: Da Coda and Da Double Coda jump nowhere; left out Da Segno and 1 "
        "more, which the score has.",
        "The paste took off Coda and Double Coda: Da Coda and Da Double Coda jump nowhere; 2 pasted signs left out.",
        "The paste took off Coda and Double Coda: Da Coda and Da Double Coda jump nowhere.",
        "The paste took off Coda and Double Coda: Da Coda and 1 more jump nowhere.",
        "The paste took off Coda and 1 more: Da Coda and 1 more jump nowhere.",
        "The paste took off 2 signs: Da Coda and 1 more jump nowhere.",
        "The paste took off 2 signs: 2 jumps go nowhere.",
        "Da Coda and Da Double Coda jump nowhere.",
        "Da Coda and 1 more jump nowhere.",
        "Took off 2 signs: 2 jumps go nowhere.",
        "2 jumps go nowhere.",
    };
    EXPECT_EQ(asRead(account.lines), lines);
    EXPECT_EQ(asRead(account.toolTip),
              "The paste took off Coda (bar 1) and Double Coda (bar 2): Da Coda (bar 18) and Da Double Coda (bar 19) "
              "jump nowhere.\nA score holds each direction once, so the paste left out Da Segno in bar 1 (kept in bar "
              "10) and Da Segno Segno in bar 2 (kept in bar 11).");
}

// Each edit's account: its fullest line, its shortest and its tool tip.
TEST(DirectionAccount, EachEditSaysWhatWentWhichJumpsGoNowhereAndWhatThePasteLeftOutWithTheirBars)
{
    struct Case {
        const char* name;
        DirectionChanges changes;  // bars from 0
        DirectionEdit edit;
        const char* fullest;
        const char* shortest;
        const char* toolTip;
    } const cases[] = {
        {"Directions.gp5, bars 10-11 pasted at bar 1", directionsPastedAtBarOne(), DirectionEdit::Paste,
         "The paste took off Coda and Double Coda: Da Coda and Da Double Coda jump nowhere; left out Da Segno and Da "
         "Segno Segno, which the score has.",
         "2 jumps go nowhere.",
         "The paste took off Coda (bar 1) and Double Coda (bar 2): Da Coda (bar 18) and Da Double Coda (bar 19) jump "
         "nowhere.\nA score holds each direction once, so the paste left out Da Segno in bar 1 (kept in bar 10) and Da "
         "Segno Segno in bar 2 (kept in bar 11)."},
        // Over the Segno and the Segno Segno: the eight jumps that go to them go nowhere.
        {"Directions.gp5, bars 1-2 pasted at bar 3",
         {{{2, "Coda", 0}, {3, "Double Coda", 1}},
          {{2, "Segno"}, {3, "Segno Segno"}},
          {{9, "Da Segno"}, {10, "Da Segno Segno"}, {11, "Da Segno al Coda"}, {12, "Da Segno al Double Coda"},
           {13, "Da Segno Segno al Coda"}, {14, "Da Segno Segno al Double Coda"}, {15, "Da Segno al Fine"},
           {16, "Da Segno Segno al Fine"}}},
         DirectionEdit::Paste,
         "The paste took off Segno and Segno Segno: Da Segno, Da Segno Segno, Da Segno al Coda, Da Segno al Double "
         "Coda, Da Segno Segno al Coda, Da Segno Segno al Double Coda, Da Segno al Fine and Da Segno Segno al Fine jump "
         "nowhere; left out Coda and Double Coda, which the score has.",
         "8 jumps go nowhere.",
         "The paste took off Segno (bar 3) and Segno Segno (bar 4): Da Segno (bar 10), Da Segno Segno (bar 11), Da "
         "Segno al Coda (bar 12), Da Segno al Double Coda (bar 13), Da Segno Segno al Coda (bar 14), Da Segno Segno al "
         "Double Coda (bar 15), Da Segno al Fine (bar 16) and Da Segno Segno al Fine (bar 17) jump nowhere.\nA score "
         "holds each direction once, so the paste left out Coda in bar 3 (kept in bar 1) and Double Coda in bar 4 "
         "(kept in bar 2)."},
        {"timer.gp, a bar with the Fine pasted before another", {{{3, "Fine", 7}}, {}, {}}, DirectionEdit::Paste,
         "The paste left out Fine, which the score has.", "Left out a pasted sign.",
         "A score holds each direction once, so the paste left out Fine in bar 4 (kept in bar 8)."},
        {"a sign left out of two bars, and another", {{{3, "Segno", 1}, {4, "Da Capo", 4}, {5, "Segno", 1}}, {}, {}},
         DirectionEdit::Paste, "The paste left out Segno and Da Capo, which the score has.", "Left out 2 pasted signs.",
         "A score holds each direction once, so the paste left out Segno in bars 4, 6 (kept in bar 2) and Da Capo in "
         "bar 5 (kept in bar 5)."},
        // The bars after the cut come two bars earlier: Da Coda stood in bar 18.
        {"Directions.gp5, bars 1-2 cut", {{}, {{0, "Coda"}, {1, "Double Coda"}}, {{15, "Da Coda"}, {16, "Da Double Coda"}}},
         DirectionEdit::Cut, "The cut took off Coda and Double Coda: Da Coda and Da Double Coda jump nowhere.",
         "2 jumps go nowhere.",
         "The cut took off Coda (bar 1) and Double Coda (bar 2): Da Coda (bar 16) and Da Double Coda (bar 17) jump "
         "nowhere."},
        {"Directions.gp5, bar 1 deleted", {{}, {{0, "Coda"}}, {{16, "Da Coda"}}}, DirectionEdit::DeleteBar,
         "Deleting the bar took off Coda: Da Coda jumps nowhere.", "A jump goes nowhere.",
         "Deleting the bar took off Coda (bar 1): Da Coda (bar 17) jumps nowhere."},
        // The Fine is where a jump ends, not where it goes.
        {"a Fine deleted", {{}, {{4, "Fine"}}, {}}, DirectionEdit::DeleteBar, "Deleting the bar took off Fine.",
         "Took off a sign.", "Deleting the bar took off Fine (bar 5)."},
        {"several signs cut, no jump left without one",
         {{}, {{0, "Da Capo"}, {1, "Fine"}, {2, "Da Capo al Fine"}}, {}}, DirectionEdit::Cut,
         "The cut took off Da Capo, Fine and Da Capo al Fine.", "Took off 3 signs.",
         "The cut took off Da Capo (bar 1), Fine (bar 2) and Da Capo al Fine (bar 3)."},
        {"nothing", {}, DirectionEdit::Cut, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const tesk::editing::StatusAccount account = directionAccount(c.changes, c.edit);
        EXPECT_EQ(asRead(account.lines.value(0)), c.fullest);
        EXPECT_EQ(asRead(account.lines.isEmpty() ? QString() : account.lines.back()), c.shortest);
        EXPECT_EQ(asRead(account.toolTip), c.toolTip);
    }
}

}
