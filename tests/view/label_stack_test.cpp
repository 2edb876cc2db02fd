/*
 * Checks the markings stacked above a beat by building beats in memory and comparing labels, texts
 * and heights with written-out values. Heights shrink upwards: labelStackStart finds where a stack
 * begins over the staff or tablature, and labelStack takes such a height, places the beat's labels
 * one over the other and reports the height above them as top. Whether a tied note counts as new
 * is told from outside, through sets of note pointers. Expected heights are absolute, so changing
 * one label's step moves the expected heights of what stands over it.
 */
#include "view/label_stack.h"

#include "view_score_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesk::testing {
namespace {

using engraving::StackedLabel;
using engraving::StackLabel;

// Takes the note by value and returns the changed copy, so it can wrap tab() or stand inside
// tied() in one expression.
Note harmonic(Note note, int type)
{
    note.harmonicType = type;
    return note;
}

TEST(LabelStack, LabelsStackBottomUpInTheirOrder)
{
    Note trill = tab(1, 5);
    trill.trillFret = 7;
    Beat beat = played(4, {harmonic(tab(1, 12), 1), harmonic(tab(2, 12), 2), harmonic(tab(3, 12), 1), trill});
    beat.wahValue = 20;
    beat.wahDisplay = true;
    beat.pickStroke = 2;
    beat.fadeIn = true;
    // Going up from 100 the steps are 12, 19, 14, 10 and 12, which ends at 33 for the fade-in, and
    // 13 more give a top of 20. The third harmonic has the type of the first, so "N.H." is written
    // once.
    const engraving::LabelStack stack = engraving::labelStack(beat, 100);
    const std::vector<StackedLabel> expected{
        {StackLabel::Harmonics, 100, "N.H. A.H."}, {StackLabel::Trill, 88, {}},
        {StackLabel::WahText, 69, "Wah-wah on"},   {StackLabel::WahPedalOpen, 55, {}},
        {StackLabel::PickStroke, 45, {}},          {StackLabel::FadeIn, 33, {}},
    };
    EXPECT_EQ(stack.labels, expected);
    EXPECT_EQ(stack.top, 20);
}

// A trilled harmonic cut into tied pieces is one sound: the held piece shows neither "N.H." nor a second "tr", only
// the trill's line going on; a tie struck again is a new note and is marked as one, a held tie whose trill its
// note did not play yet shows where the trill starts, and a held tie without a trill that its note trills on
// through shows the line going on.
TEST(LabelStack, ATieHoldingItsNoteOnGoesOnWithoutNewMarks)
{
    Note piece = tied(harmonic(tab(1, 12), 1));
    piece.trillFret = 14;
    const Note plain = tied(tab(1, 12));
    Note other = tab(2, 5);
    other.trillFret = 7;
    // HeldUnknown differs from Held only in the argument passed: a null pointer in place of an
    // empty set of struck ties. Both must give the same labels.
    enum class Tie { Held, HeldUnknown, Struck, HeldStartingATrill, HeldCarryingATrill };
    struct Case {
        const char* name;
        std::vector<Note> notes;
        Tie tie;
        std::vector<StackedLabel> labels;
    };
    const Case cases[] = {
        {"held", {piece}, Tie::Held, {{StackLabel::TrillContinued, 100, {}}}},
        {"held, without the struck ties known", {piece}, Tie::HeldUnknown, {{StackLabel::TrillContinued, 100, {}}}},
        {"struck again", {piece}, Tie::Struck, {{StackLabel::Harmonics, 100, "N.H."}, {StackLabel::Trill, 88, {}}}},
        {"held beside a new trilled note", {piece, other}, Tie::Held, {{StackLabel::Trill, 100, {}}}},
        {"held, its note trilling not yet", {piece}, Tie::HeldStartingATrill, {{StackLabel::Trill, 100, {}}}},
        {"held without a trill, its note trilling on", {plain}, Tie::HeldCarryingATrill,
         {{StackLabel::TrillContinued, 100, {}}}},
        {"held without a trill beside a new trilled note", {plain, other}, Tie::HeldCarryingATrill,
         {{StackLabel::Trill, 100, {}}}},
        {"held without a trill, its note not trilling", {plain}, Tie::Held, {}},
    };
    for (const Case& c : cases) {
        Beat beat = played(4, {});
        beat.notes = c.notes;
        // The sets hold addresses of notes, so they are filled once the notes are in their final
        // place in this beat. Assigning or growing beat.notes afterwards could leave pointers that
        // match no note.
        StruckTies struck;
        TieTrills trills;
        if (c.tie == Tie::Struck)
            struck.insert(&beat.notes[0]);
        if (c.tie == Tie::HeldStartingATrill)
            trills.starts.insert(&beat.notes[0]);
        if (c.tie == Tie::HeldCarryingATrill)
            trills.carried.insert(&beat.notes[0]);
        const StruckTies* known = c.tie == Tie::HeldUnknown ? nullptr : &struck;
        EXPECT_EQ(engraving::labelStack(beat, 100, known, &trills).labels, c.labels) << c.name;
    }
}

// A trill's label goes up to the height of the line it belongs to, never down, and what follows stacks over it.
TEST(LabelStack, TheTrillStandsAtItsLinesHeightAndWhatFollowsOverIt)
{
    Note note = tab(1, 5);
    note.trillFret = 7;
    Beat beat = played(4, {note});
    beat.wahDisplay = true;
    // The smaller of the start height and the line's height wins: min(100, 60) = 60 and min(100,
    // 120) = 100. The wah text keeps its distance of 19 over the trill in both cases, at 41 and
    // 81.
    struct Case {
        const char* name;
        double line;
        std::vector<StackedLabel> labels;
    };
    const Case cases[] = {
        {"a line higher than the beat's own place",
         60,
         {{StackLabel::Trill, 60, {}}, {StackLabel::WahText, 41, "Wah-wah on"}}},
        {"a line lower than it", 120, {{StackLabel::Trill, 100, {}}, {StackLabel::WahText, 81, "Wah-wah on"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engraving::labelStack(beat, 100, nullptr, nullptr, c.line).labels, c.labels) << c.name;
}

TEST(LabelStack, WahShowsItsTextAndPedalByValue)
{
    // The value alone brings a pedal glyph or the "off" text, as the flag is false in those cases.
    // The "on" text needs the flag: -1 without it gives no label.
    struct Case {
        std::string name;
        int value;
        bool display;
        std::vector<StackedLabel> labels;
    } cases[] = {
        {"closed pedal glyph at 75", 75, false, {{StackLabel::WahPedalClosed, 50, {}}}},
        {"open circle at 20", 20, false, {{StackLabel::WahPedalOpen, 50, {}}}},
        {"off even without the display flag", -2, false, {{StackLabel::WahText, 50, "Wah-wah off"}}},
        {"on with the display flag", -1, true, {{StackLabel::WahText, 50, "Wah-wah on"}}},
        {"no wah", -1, false, {}},
    };
    for (const Case& c : cases) {
        Beat beat = played(4, {tab(1, 0)});
        beat.wahValue = c.value;
        beat.wahDisplay = c.display;
        EXPECT_EQ(engraving::labelStack(beat, 50).labels, c.labels) << c.name;
    }
}

TEST(LabelStack, HarmonicLabelsAreDistinctInNoteOrder)
{
    // Type 0 adds nothing and a repeated type is written once, so {3, 0, 3} gives "T.H." alone.
    // The order is that of the notes, not of the type numbers: {4, 5, 1} ends with "N.H.".
    struct Case {
        std::vector<int> types;
        QString label;
    } cases[] = {
        {{3, 0, 3}, "T.H."},
        {{4, 5, 1}, "P.H. S.H. N.H."},
        {{0, 0}, ""},
    };
    for (const Case& c : cases) {
        Beat beat = played(4, {});
        for (std::size_t i = 0; i < c.types.size(); ++i)
            beat.notes.push_back(harmonic(tab(static_cast<int>(i) + 1, 12), c.types[i]));
        EXPECT_EQ(engraving::harmonicLabels(beat), c.label) << c.label.toStdString();
    }
}

TEST(LabelStack, StartClearsTheStaffTupletAndVibratoLines)
{
    // The tablature case gives 200 - 16 = 184 and the plain staff 100 - 18 = 82. A highest point
    // of -30 counts from the staff and gives 100 - 30 - 12 = 58, while -40 changes nothing on
    // tablature. A tuplet at 70 wins over 82 because it is higher up, and the two vibrato lines
    // together take 26 from 184.
    struct Case {
        std::string name;
        bool tab;
        double highest;
        std::optional<double> tuplet;
        bool noteVibrato;
        bool beatVibrato;
        double y;
    } cases[] = {
        {"16 above the tablature", true, -40, std::nullopt, false, false, 184},
        {"18 above a staff whose notes stay inside", false, 10, std::nullopt, false, false, 82},
        {"12 above a high stem tip", false, -30, std::nullopt, false, false, 58},
        {"no lower than the tuplet bracket", false, 10, 70.0, false, false, 70},
        {"above both vibrato lines", true, 0, std::nullopt, true, true, 158},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(engraving::labelStackStart(c.tab, 200, 100, c.highest, c.tuplet, c.noteVibrato,
                                                    c.beatVibrato),
                         c.y)
            << c.name;
}

TEST(TremoloPicking, GlyphFollowsTheStrokeValue)
{
    // The glyphs are compared as character codes, and a stroke value of 0 gives code 0 instead of
    // one of the letters.
    struct Case {
        int value;
        int glyph;
    } cases[] = {{8, 'Y'}, {16, 'X'}, {32, 'W'}, {0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(engraving::tremoloPickingGlyph(c.value), c.glyph) << c.value;
}

}
}
