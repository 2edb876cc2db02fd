// Effect and annotation painting on a recording device: vibrato, ottava, palm-mute and let-ring lines, lyrics,
// tapping and slap marks, the label stack, tremolo picking and chord diagrams on dark paper.
#include "effect_page_fixture.h"
#include "first_page_checks.h"

#include "formats/gp/read_score.h"
#include "model/font_roles.h"
#include "view/chord_diagram.h"
#include "view/music_outline.h"
#include "view/paint_lyrics.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>

#include <algorithm>
#include <string>

namespace tesk::testing {
namespace {


// Works on its own copy and returns it, so the caller's note keeps its flags and the call can sit
// directly inside a beat list. palmMuted has the same shape.
Note withVibrato(Note note)
{
    note.vibrato = true;
    return note;
}

Note palmMuted(Note note)
{
    note.palmMute = true;
    return note;
}

// Measures the glyph's outline in the same music font the page is painted with, so expected sizes
// follow the font instead of being fixed numbers. The cast leaves room for a single UTF-16 unit.
QRectF glyphBox(int code, double size)
{
    return engraving::musicOutline(musicFamily(), QString(QChar(static_cast<char16_t>(code))), size).boundingRect();
}

// Wavy lines: filled paths as tall as the vibrato glyph of their kind and at least as wide.
std::vector<PaintRecord> wavyLines(EffectPage& painted, bool wide)
{
    // Both kinds use the same glyph and differ only in size, 40 for wide and 24 for narrow, so the
    // height is what tells them apart.
    const QRectF box = glyphBox('Z', wide ? 40 : 24);
    return painted.device.find(PaintRecord::Path, [&](const PaintRecord& r) {
        // Height must match within 0.01, while the glyph's width is only a lower bound: a line
        // carried over several beats grows longer but not taller.
        return near(r.bounds.height(), box.height(), 0.01) && r.bounds.width() >= box.width() - 0.01;
    });
}

// Builds a track of a single bar with the beats in the order given. The beats need not add up to
// the time signature; several tests pass one quarter into a 4/4 bar.
Track barOf(std::vector<Beat> beats, int numerator = 4)
{
    TrackBuilder builder;
    builder.bar(numerator, 4);
    for (const Beat& beat : beats)
        builder.beat(beat);
    return builder.build();
}

TEST(PaintEffectLines, VibratoCarriedOverTiesIsOneLinePerStaff)
{
    struct Case {
        std::string name;
        std::vector<Beat> beats;
        std::size_t linesPerStaff;
    };
    // In the tied case only the first note has the vibrato flag, so a single line shows that the
    // ties carry it on. The second case flags two untied notes, which must stay two lines.
    const std::vector<Case> cases = {
        {"a note tied over three beats", {played(4, {withVibrato(tab(2, 5))}), played(4, {tied(tab(2, 5))}),
                                          played(4, {tied(tab(2, 5))})}, 1},
        {"two separate vibrato notes", {played(4, {withVibrato(tab(2, 5))}), played(4, {withVibrato(tab(2, 7))})}, 2},
        {"no vibrato", {played(4, {tab(2, 5)})}, 0},
    };
    for (const Case& c : cases) {
        EffectPage painted({barOf(c.beats)});
        painted.paint();
        const auto lines = wavyLines(painted, false);
        // Notation and tablature are both shown, so each expected line is painted twice: two
        // separate vibratos give 4 paths.
        EXPECT_EQ(lines.size(), 2 * c.linesPerStaff) << c.name;
        // With one line per staff the list holds just the notation line and the tablature line, so
        // the lower of the two can be picked without ambiguity.
        if (c.linesPerStaff == 1) {
            // Page y grows downwards, so the largest top belongs to the tablature line.
            const auto tabLine = std::max_element(lines.begin(), lines.end(), [](const auto& a, const auto& b) {
                return a.bounds.top() < b.bounds.top();
            });
            EXPECT_NEAR(tabLine->bounds.left(), painted.columnX(0, 0), 0.01) << c.name;
            EXPECT_NEAR(tabLine->bounds.center().y(), EffectPage::tabTop - 16, 0.01) << c.name;
            // An upper limit, not an exact end: the line is built from whole glyph shapes and may
            // stop short, but must stay 7 clear of the bar's right edge.
            EXPECT_LE(tabLine->bounds.right(), painted.barX0(0) + EffectPage::boxWidth - 7 + 0.01) << c.name;
        }
    }
}

// The flag on the note gives the narrow line and the flag on the beat gives the wide one, so a
// beat with both shows two lines stacked instead of one replacing the other.
TEST(PaintEffectLines, WideVibratoStands13AboveTheNarrowOne)
{
    Beat beat = played(4, {withVibrato(tab(2, 5))});
    beat.vibrato = true;
    EffectPage painted({barOf({beat})});
    // Leaves the tablature as the only staff, so each kind of line is expected once rather than
    // twice.
    painted.page->hideNotation = true;
    painted.paint();
    const auto narrow = wavyLines(painted, false);
    const auto wide = wavyLines(painted, true);
    ASSERT_EQ(narrow.size(), 1u);
    ASSERT_EQ(wide.size(), 1u);
    EXPECT_NEAR(narrow[0].bounds.center().y(), EffectPage::tabTop - 16, 0.01);
    EXPECT_NEAR(wide[0].bounds.center().y(), EffectPage::tabTop - 16 - 13, 0.01);
}

TEST(PaintEffectLines, PalmMuteBreaksAtTheRowEnd)
{
    TrackBuilder builder;
    builder.bar(4, 4).beats(4, played(4, {palmMuted(tab(6, 0))}));
    // The mute runs without a gap over five beats, four in the first bar and one here. Only the
    // change of row can split it, which is why two labels are expected.
    builder.bar(4, 4).beat(played(4, {palmMuted(tab(6, 0))})).beats(3, played(4, {tab(6, 0)}));
    // With 1 here the second bar falls on the second row, as the rowShift check below relies on.
    // The same 1 goes to columnX so that the expected positions belong to the same layout.
    EffectPage painted({builder.build()}, 1);
    painted.page->hideNotation = true;
    painted.paint();
    const auto labels = painted.texts("P.M.");
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_NEAR(labels[0].bounds.left(), painted.columnX(0, 0, 1) - 3, 0.01);
    EXPECT_NEAR(labels[0].bounds.top(), EffectPage::tabTop - 10, 0.01);
    EXPECT_NEAR(labels[1].bounds.top(), EffectPage::tabTop + EffectPage::rowShift - 10, 0.01);
    // The first run's dashed line ends 4 past its last column with a hook; the single-beat run has none.
    const auto dashes = painted.device.find(PaintRecord::Line, [](const PaintRecord& r) {
        // Pen style and width together single out the palm-mute dashes from the other lines on the
        // page.
        return r.pen.style() == Qt::DashLine && near(r.pen.widthF(), 0.7);
    });
    ASSERT_EQ(dashes.size(), 1u);
    // Column 3 is the fourth beat, the last one of the first run.
    EXPECT_NEAR(dashes[0].line.x2(), painted.columnX(0, 3, 1) + 4, 0.01);
    EXPECT_NEAR(dashes[0].line.y1(), EffectPage::tabTop - 13, 0.01);
}

TEST(PaintEffectLines, LetRingAlwaysEndsWithItsHook)
{
    Note ringing = tab(3, 2);
    ringing.letRing = true;
    struct Case {
        std::string name;
        std::vector<Beat> beats;
        double endX; // relative to the bar start
        bool dashed;
        bool checkDash;
    };
    // The two cases end by different rules. A run followed by another beat stops 8 before that
    // beat's column, at contentStart + 32; a run that reaches the bar end stops 7 before the bar's
    // edge.
    const std::vector<Case> cases = {
        {"one beat before another: hook 8 before the next column",
         {played(4, {ringing}), played(4, {tab(3, 2)})}, EffectPage::contentStart + 40 - 8, false, false},
        {"a run to the bar end: dashed to 7 before it",
         {played(4, {tab(3, 2)}), played(4, {ringing}), played(4, {ringing}), played(4, {ringing})},
         EffectPage::boxWidth - 7, true, true},
    };
    for (const Case& c : cases) {
        EffectPage painted({barOf(c.beats)});
        painted.paint();
        // The height comes from the laid-out row, so the hook and dash checks below follow the
        // layout instead of a fixed offset.
        const double y = painted.page->rows[0].letRingLine;
        // One label is expected although both staves are shown, unlike vibrato, which is painted
        // once per staff.
        EXPECT_EQ(painted.texts("let ring").size(), 1u) << c.name;
        const double end = painted.barX0(0) + c.endX;
        // The hook is a vertical stroke: both x values equal the end, and it rises from 3 to 7
        // above the let-ring line, so it is 4 long.
        const auto hooks = painted.device.find(PaintRecord::Line, [&](const PaintRecord& r) {
            return near(r.line.x1(), end) && near(r.line.x2(), end) && near(r.line.y1(), y - 3) &&
                   near(r.line.y2(), y - 7);
        });
        EXPECT_EQ(hooks.size(), 1u) << c.name;
        const auto dashes = painted.device.find(PaintRecord::Line, [&](const PaintRecord& r) {
            return r.pen.style() == Qt::DashLine && near(r.line.y1(), y - 3) && near(r.line.x2(), end);
        });
        // Dashes are compared only where checkDash is set; for the single-beat run the test makes
        // no statement about them.
        if (c.checkDash) {
            EXPECT_EQ(dashes.size(), c.dashed ? 1u : 0u) << c.name;
        }
    }
}

TEST(PaintEffectLines, OttavaSignAboveForUpwardAndBelowForDownwardShifts)
{
    struct Case {
        int octave;
        int glyph;
        bool above;
    } cases[] = {{1, 'u', true}, {2, 'w', true}, {3, 'v', false}, {4, 'x', false}};
    // Two neighbouring beats share the same shift, so finding exactly one sign also shows that
    // they are joined into one run that starts at the first column.
    for (const Case& c : cases) {
        Beat beat = played(4, {tab(3, 0)});
        beat.octave = c.octave;
        EffectPage painted({barOf({beat, beat})});
        painted.paint();
        const auto signs = painted.glyphs(c.glyph, 24);
        ASSERT_EQ(signs.size(), 1u) << c.octave;
        EXPECT_NEAR(signs[0].bounds.left(), painted.columnX(0, 0) - 3, 0.01);
        if (c.above) {
            EXPECT_LE(signs[0].bounds.center().y(), EffectPage::staffTop - 18 + 0.01) << c.octave;
        } else {
            // Five staff lines span four spaces, so the bottom line lies at staffTop + 4 *
            // staffSpace. The sign's centre must be at least 18 below that; for upward shifts it
            // must be at least 18 above the top line.
            EXPECT_GE(signs[0].bounds.center().y(), EffectPage::staffTop + 4 * painted.page->staffSpace + 18 - 0.01) << c.octave;
        }
    }
}

TEST(PaintLyrics, SyllablesHangUnderTheBaselineLineByLine)
{
    const Track track = barOf({played(4, {tab(1, 0)}), played(4, {tab(1, 2)})});
    // The table of active fonts is shared by the whole program, so the current choice is copied
    // before the loop changes its size.
    const tesk::fonts::FontChoice saved = tesk::fonts::active[tesk::fonts::Role::Lyrics];
    // z is the distance from the lyrics baseline to the top of the first line, and h is the step
    // from one line to the next.
    struct Case {
        std::string name;
        int size;
        double z;
        double h;
    } cases[] = {
        {"without a Lyrics size", 0, 11, 14.04},
        {"a 6 pt Lyrics size keeps 14 between lines", 6, 8, 14},
        {"a 15 pt Lyrics size", 15, 20, 23.4},
    };
    for (const Case& c : cases) {
        // Set before the page is built, so that nothing the page works out can still rest on the
        // previous case's size.
        tesk::fonts::active[tesk::fonts::Role::Lyrics].size = c.size;
        EffectPage painted({track});
        // Syllables are keyed by the beat's start, which is read from the finished score because
        // the beats passed to barOf were not given one here.
        const int second = painted.page->score->tracks[0].measures[0].beats[1].start;
        painted.page->syllables[0][second] = QStringList{"la", "", "lo"};
        painted.paint();
        const double baseline = painted.page->rows[0].lyricsBaseline;
        const auto la = painted.texts("la");
        const auto lo = painted.texts("lo");
        ASSERT_EQ(la.size(), 1u) << c.name;
        ASSERT_EQ(lo.size(), 1u) << c.name;
        EXPECT_NEAR(la[0].bounds.left(), painted.columnX(0, 1) - 3, 0.01) << c.name;
        EXPECT_NEAR(la[0].bounds.top(), baseline + c.z, 0.01) << c.name;
        // The empty middle syllable still takes up its line, so "lo" hangs two steps below "la".
        // At 15 pt that is baseline + 20 + 2 * 23.4 = baseline + 66.8.
        EXPECT_NEAR(lo[0].bounds.top(), baseline + c.z + 2 * c.h, 0.01) << c.name;
    }
    tesk::fonts::active[tesk::fonts::Role::Lyrics] = saved;
}

TEST(PaintBeatEffects, TremoloPickingStrokesByValue)
{
    struct Case {
        int value;
        int glyph;
    } cases[] = {{8, 'Y'}, {16, 'X'}, {32, 'W'}};
    for (const Case& c : cases) {
        Note note = tab(3, 2);  // A3 written A4, below the middle line: the stem goes up
        note.tremoloPicking = c.value;
        EffectPage painted({barOf({dotted(played(8, {note}))})});
        painted.page->hideTab = true;
        painted.paint();
        const auto strokes = painted.glyphs(c.glyph, 32);
        ASSERT_EQ(strokes.size(), 1u) << c.value;
        // Must stay a reference into the page's own score: the stems are looked up by the beat's
        // address, and a copy would not be found.
        const Beat& beat = painted.page->score->tracks[0].measures[0].beats[0];
        const auto& stems = painted.page->beamCache.begin()->second.stems;
        ASSERT_TRUE(stems.at(&beat).up);
        // The stem tip is stored relative to the top of the staff, so staffTop is added first; the
        // strokes then start 5 below the tip.
        EXPECT_NEAR(strokes[0].bounds.top(), EffectPage::staffTop + stems.at(&beat).tip + 5, 0.01) << c.value;
    }
}

TEST(PaintBeatEffects, TremoloPickingWithoutNotationSitsAboveTheTablature)
{
    Note note = tab(3, 2);
    note.tremoloPicking = 16;
    EffectPage painted({barOf({played(4, {note})})});
    // Without the notation staff there is no stem to hang the strokes on, so they are placed from
    // the tablature instead: 13 above it and centred on the beat's column.
    painted.page->hideNotation = true;
    painted.paint();
    const auto strokes = painted.glyphs('X', 32);
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_NEAR(strokes[0].bounds.top(), EffectPage::tabTop - 13, 0.01);
    EXPECT_NEAR(strokes[0].bounds.center().x(), painted.columnX(0, 0), 0.01);
}

TEST(PaintBeatEffects, TappingCrossOverNotationAndLetterOverTablature)
{
    struct Case {
        int slap;
        QString letter;
        bool cross;
    } cases[] = {{1, "T", true}, {2, "S", false}, {3, "P", false}};
    for (const Case& c : cases) {
        Beat beat = played(4, {tab(1, 0)});
        beat.slapEffect = c.slap;
        EffectPage painted({barOf({beat})});
        painted.paint();
        const auto letters = painted.texts(c.letter);
        // Both staves are painted, yet the letter is expected once, since it belongs to the
        // tablature alone.
        ASSERT_EQ(letters.size(), 1u) << c.slap;
        EXPECT_NEAR(letters[0].bounds.top(), EffectPage::tabTop - 10, 0.01);
        const double x = painted.columnX(0, 0);
        // A cross is two strokes with a 0.8 pen, centred on the beat's column. Taking the longer
        // side of the bounds lets the same test match a stroke whichever way it lies.
        const auto crossBars = painted.device.find(PaintRecord::Line, [&](const PaintRecord& r) {
            return near(r.pen.widthF(), 0.8) && near(r.bounds.center().x(), x) &&
                   near(std::max(r.bounds.width(), r.bounds.height()), 4.6);
        });
        EXPECT_EQ(crossBars.size(), c.cross ? 2u : 0u) << c.slap;
    }
}

TEST(PaintBeatEffects, LabelStackDrawsHarmonicsWahAndFadeInUpwards)
{
    Note note = tab(1, 12);
    note.harmonicType = 1;
    Beat beat = played(4, {note});
    beat.wahValue = 75;
    beat.fadeIn = true;
    // The second beat gives the fade-in a next column to end before.
    EffectPage painted({barOf({beat, played(4, {tab(1, 0)})})});
    painted.page->hideNotation = true;
    painted.paint();
    const double x = painted.columnX(0, 0);
    const auto harmonics = painted.texts("N.H.");
    ASSERT_EQ(harmonics.size(), 1u);
    EXPECT_NEAR(harmonics[0].bounds.left(), x - 4, 0.01);
    EXPECT_NEAR(harmonics[0].bounds.top(), EffectPage::tabTop - 16, 0.01);
    ASSERT_EQ(painted.glyphs('/', 16).size(), 1u);
    // Fade-in: two lines opening from the column to 7 before the next one, 22 higher than the harmonics.
    const double y = EffectPage::tabTop - 16 - 12 - 10;
    // Both lines leave the same point, at tabTop - 38, and spread apart. Only the x of the far end
    // is compared, because its y differs between the two.
    const auto fade = painted.device.find(PaintRecord::Line, [&](const PaintRecord& r) {
        return near(r.line.x1(), x) && near(r.line.y1(), y) && near(r.line.x2(), painted.columnX(0, 1) - 7);
    });
    EXPECT_EQ(fade.size(), 2u);
}

TEST(ChordDiagramColour, DiagramsUseThePageInkOnDarkPaper)
{
    const Json chord = {{"name", "Am"}, {"strings", {0, 1, 2, 2, 0, -1}}, {"newFormat", true}};
    EffectPage painted({barOf({played(4, {tab(1, 0)})})});
    painted.page->paperColor = QColor(20, 20, 30);
    painted.page->textColor = QColor(Qt::white);
    painted.page->chordDiagrams = {ChordDiagramCell{chord, 300, 20, 60, 70}};
    painted.paint();
    // Keeps only what lies wholly inside the diagram's part of the page, so longer lines such as
    // those of the staves do not take part in the colour check.
    const auto inDiagram = [](const PaintRecord& r) {
        return r.bounds.left() >= 310 && r.bounds.right() <= 350 && r.bounds.top() >= 15 && r.bounds.bottom() <= 75;
    };
    const auto lines = painted.device.find(PaintRecord::Line, inDiagram);
    // The lower bound also keeps the colour loop from passing on an empty list.
    ASSERT_GE(lines.size(), 11u); // six fret lines, six strings, the nut and the muted string's cross
    for (const PaintRecord& line : lines)
        EXPECT_EQ(line.pen.color(), QColor(Qt::white));
    const auto names = painted.texts("Am");
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].pen.color(), QColor(Qt::white));
}

// Draws the diagram directly, without a page, with two competing colours: the name must take the
// red set for the ScoreText role while the dots keep the yellow ink passed in.
TEST(ChordDiagramColour, ASetScoreTextColourStillColoursTheName)
{
    const tesk::fonts::FontChoice saved = tesk::fonts::active[tesk::fonts::Role::ScoreText];
    tesk::fonts::active[tesk::fonts::Role::ScoreText].color = QColor(200, 30, 30);
    RecordingPaintDevice device;
    {
        // The inner block ends the painter before the recorded marks are read.
        QPainter painter(&device);
        engraving::drawChordDiagram(painter, {{"name", "E"}, {"strings", {0, 0, 1, 2, 2, 0}}, {"newFormat", true}},
                                    100, 50, QColor(Qt::yellow));
    }
    // Put back before the first assertion, because a failing ASSERT leaves the test at once and
    // would otherwise hand the red colour on to later tests.
    tesk::fonts::active[tesk::fonts::Role::ScoreText] = saved;
    const auto names = device.find(PaintRecord::Text, [](const PaintRecord& r) { return r.text == "E"; });
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].pen.color(), QColor(200, 30, 30));
    // The filter on a filled brush leaves out hollow circles. Three of the six strings are fretted
    // (1, 2, 2), hence three dots.
    const auto dots =
        device.find(PaintRecord::Ellipse, [](const PaintRecord& r) { return r.brush.style() != Qt::NoBrush; });
    ASSERT_EQ(dots.size(), 3u);
    for (const PaintRecord& dot : dots)
        EXPECT_EQ(dot.brush.color(), QColor(Qt::yellow));
}

}
}

namespace tesk::testing {
namespace {

// Takes a plain function pointer, so only lambdas without captures can be passed; every value they
// set has to be written inside them.
Note noted(Note note, void (*change)(Note&))
{
    change(note);
    return note;
}

Beat beatWith(Beat beat, void (*change)(Beat&))
{
    change(beat);
    return beat;
}

// A sampler of effects on hand-made rows, written to paint_pictures/effects_sampler.png for a person to look at.
TEST(PaintPictures, EffectsSampler)
{
    TrackBuilder b;
    // Vibrato tied over three beats, then a wide and a narrow vibrato together.
    b.bar(4, 4)
        .beat(played(4, {withVibrato(tab(2, 5))}))
        .beat(played(4, {tied(tab(2, 5))}))
        .beat(played(4, {tied(tab(2, 5))}))
        .beat(beatWith(played(4, {withVibrato(tab(3, 7))}), [](Beat& beat) { beat.vibrato = true; }));
    // Palm mute over eighths, then let ring.
    b.bar(4, 4).beats(4, played(8, {palmMuted(tab(6, 0))}));
    // Four eighths fill half of the 4/4 bar and this half note fills the rest.
    b.beat(played(2, {noted(tab(3, 2), [](Note& n) { n.letRing = true; })}));
    // 8va over two beats, tremolo picking of every value.
    b.bar(4, 4)
        .beats(2, beatWith(played(4, {noted(tab(1, 12), [](Note& n) { n.octave = 1; })}),
                           [](Beat& beat) { beat.octave = 1; }))
        .beat(played(4, {noted(tab(3, 2), [](Note& n) { n.tremoloPicking = 16; })}))
        .beat(played(8, {noted(tab(1, 3), [](Note& n) { n.tremoloPicking = 32; })}))
        .beat(played(8, {noted(tab(4, 2), [](Note& n) { n.tremoloPicking = 8; })}));
    // Labels above the beats: harmonics, trill, wah, pick strokes, fade-in.
    b.bar(4, 4)
        .beat(played(4, {noted(tab(3, 12), [](Note& n) { n.harmonicType = 1; }),
                         noted(tab(2, 12), [](Note& n) { n.harmonicType = 2; })}))
        .beat(played(4, {noted(tab(2, 5), [](Note& n) { n.trillFret = 7; })}))
        .beat(beatWith(played(4, {tab(1, 0)}), [](Beat& beat) {
            beat.wahValue = 75;
            beat.wahDisplay = true;
            beat.pickStroke = 1;
        }))
        .beat(beatWith(played(4, {tab(1, 3)}), [](Beat& beat) {
            beat.wahValue = -2;
            beat.pickStroke = 2;
            beat.fadeIn = true;
        }));
    // Tapping and pop, a triplet with a slap, a beat text.
    b.bar(3, 4)
        .beat(beatWith(played(4, {tab(1, 5)}), [](Beat& beat) { beat.slapEffect = 1; }))
        .beat(beatWith(played(4, {tab(5, 5)}), [](Beat& beat) {
            beat.slapEffect = 3;
            beat.text = "funk";
        }))
        .beat(tuplet(played(8, {tab(2, 1)}), 3, 2))
        .beat(tuplet(beatWith(played(8, {tab(2, 3)}), [](Beat& beat) { beat.slapEffect = 2; }), 3, 2))
        .beat(tuplet(played(8, {tab(2, 5)}), 3, 2));
    // Palm mute running over the row end into the next row, and a sung line.
    b.bar(4, 4).beat(played(2, {tab(5, 3)})).beats(2, played(4, {palmMuted(tab(5, 3))}));
    b.bar(4, 4).beats(2, played(4, {palmMuted(tab(5, 5))})).beat(played(2, {withVibrato(tab(1, 7))}));
    // The tied note has no vibrato flag of its own; it continues the vibrato begun in the bar
    // before.
    b.bar(4, 4).beat(played(2, {tied(tab(1, 7))})).beat(played(2, {tab(2, 8)}));

    EffectPage painted({b.build()}, 4);
    // A reference into the page's score, so the start values used as syllable keys below are those
    // of the beats being painted.
    const Track& track = painted.page->score->tracks[0];
    const QStringList words{"Sing", "a", "song", "of", "tabs-", "and", "staves"};
    // Index 5 is the sixth bar, which holds three beats, so "Sing", "a" and "song" are placed,
    // each with "two" on a second line. The remainder keeps the index inside the word list however
    // many beats the bar has.
    int k = 0;
    for (const Beat& beat : track.measures[5].beats)
        painted.page->syllables[0][beat.start] = QStringList{words[k++ % words.size()], "two"};
    // Twice the page area in each direction. Together with scale(2, 2) below, painting still uses
    // page units while the picture gets four times the pixels.
    QImage image(QSize(794 * 2, 560 * 2), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // image is saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.scale(2, 2);
        painted.page->printLayout = true;
        painted.page->paintScore(painter, QRectF(0, 0, 794, 560));
    }
    // QImage::save does not create folders, so the folder, relative to the working directory, has
    // to exist first.
    QDir().mkpath("paint_pictures");
    EXPECT_TRUE(image.save("paint_pictures/effects_sampler.png"));

    // The labels of the sampler that fall on the painted area, each once.
    painted.paint();
    // Text cannot be looked up in the picture, so the page has been painted again on the recording
    // device. "S" must match as a whole text here, or "Sing" would raise its count above one.
    for (const char* label : {"funk", "T", "S", "P", "Sing", "song"})
        EXPECT_EQ(painted.texts(label).size(), 1u) << label;
    EXPECT_GE(painted.texts("P.M.").size(), 2u) << "the palm mute of bar 2 and the one running over the row end";
    EXPECT_EQ(painted.texts("let ring").size(), 1u);
}

}
}

namespace tesk::testing {
namespace {

// Page 1 of corpus scores full of effects, written to paint_pictures/effects_<name>.png for a person to look at.
TEST(PaintPictures, EffectCorpusScores)
{
    // An unset variable and an empty one are treated alike: both fall back to the folder compiled
    // in.
    const QByteArray env = qgetenv("TESK_CORPUS");
    const QDir folder((env.isEmpty() ? QString(TESK_DEFAULT_CORPUS) : QString::fromLocal8Bit(env)) + "/gp5");
    ASSERT_TRUE(folder.exists()) << "corpus folder not found: " << folder.path().toStdString() << "; set TESK_CORPUS";
    QDir().mkpath("paint_pictures");
    const QStringList names{"vibrato.gp5", "ottavia.gp5", "other-effects.gp5", "ranges.gp5", "Wah.gp5",
                            "accentuations.gp5", "chords.gp5", "full-song-2.gp5", "tuplets.gp5"};
    for (const QString& name : names) {
        const QString path = folder.filePath(name);
        SCOPED_TRACE(name.toStdString());
        // Ends the whole test, not just this round of the loop, so scores later in the list are
        // not painted once one is missing.
        ASSERT_TRUE(QFileInfo::exists(path)) << "missing corpus score";
        // A new page for each score, so that no layout or cached state carries over from the one
        // before.
        auto page = std::make_unique<ScorePage>();
        page->musicFontFamily = musicFamily();
        page->printLayout = true;
        page->setScore(std::make_shared<const Score>(gp::readFile(path)));
        // Needs the font, the print layout and the score set above, since the page rectangles read
        // below are expected from this call.
        page->relayout(false);
        // Guards the front() call below, which is undefined on an empty list.
        ASSERT_FALSE(page->pages.empty());
        const QRectF first = page->pages.front();
        QImage image(QSize(static_cast<int>(first.width() * 2), static_cast<int>(first.height() * 2)),
                     QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.scale(2, 2);
            // Comes after the scaling, so the shift is in page units: it moves the page's top left
            // corner to the corner of the image.
            painter.translate(-first.topLeft());
            page->paintScore(painter, first);
        }
        EXPECT_TRUE(image.save("paint_pictures/effects_" + QFileInfo(name).completeBaseName() + ".png"));
        // Without any bars on the page the next check would have nothing to look for and would
        // pass.
        EXPECT_FALSE(firstPageBars(*page).empty());
        // Comparing with an empty list, rather than testing for emptiness, makes a failure print
        // the bars concerned.
        EXPECT_EQ(barsWithoutTheirNumber(*page, recordFirstPage(*page)), std::vector<int>{});
    }
}

}
}
