// The drawing rules of the page painter checked on what is drawn: a recording paint device logs every path, line,
// rectangle, ellipse and text with its pen, brush, opacity and clip, on pages laid out by hand.
#include "gui_test_main.h"
#include "recording_paint_device.h"
#include "hand_measure_boxes.h"
#include "view_score_builder.h"

#include "view/glyph_shapes.h"
#include "view/music_glyphs.h"
#include "view/music_outline.h"
#include "view/paint_context.h"
#include "view/paint_tablature.h"
#include "view/score_page.h"

#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace tesk::testing {
namespace {

constexpr double staffTop = 120;
constexpr double tabTop = 170;
constexpr double boxWidth = 220;
constexpr double columnWidth = 40;
constexpr double contentStart = 40;

// A page showing `track` on rows of `barsPerRow` bars, laid out by hand: every beat start gets its own column.
struct PaintedPage {
    std::unique_ptr<ScorePage> page;
    RecordingPaintDevice device;

    explicit PaintedPage(std::vector<Track> tracks, int barsPerRow = 4)
    {
        const QString family = musicFamily();
        page = std::make_unique<ScorePage>();
        page->musicFontFamily = family;
        page->setScore(std::make_shared<const Score>(scoreOf(std::move(tracks))));
        page->pages = {QRectF(0, 0, 794, 1123)};
        const Track& track = page->score->tracks.front();
        const int bars = static_cast<int>(track.measures.size());
        for (int first = 0; first < bars; first += barsPerRow) {
            const double shift = 120.0 * (first / barsPerRow);
            LayoutRow row;
            row.top = staffTop - 60 + shift;
            row.staffTop = staffTop + shift;
            row.tabTop = tabTop + shift;
            row.bottom = tabTop + 90 + shift;
            row.stackTop = row.top;
            row.endingLine = row.top + 2;
            row.directionLine = row.top + 10;
            row.tripletFeelLine = row.top + 20;
            row.letRingLine = row.top + 30;
            page->rows.push_back(row);
            page->measureRows.push_back(
                handMeasureBoxes(track, first, barsPerRow, boxWidth, contentStart, columnWidth));
            page->rowTracks.push_back(0);
        }
    }

    std::vector<PaintRecord>& paint(double scale = 1.0)
    {
        device.records().clear();
        QPainter painter(&device);
        painter.scale(scale, scale);
        page->paintScore(painter, QRectF(0, 0, 794, 1123));
        return device.records();
    }

    double barX0(int bar) const { return page->systemLeft + bar * boxWidth; }
    double columnX(int bar, int column) const { return barX0(bar) + contentStart + column * columnWidth; }
};

QRectF glyphBounds(int code, double size)
{
    return engraving::musicOutline(musicFamily(), QString(QChar(static_cast<char16_t>(code))), size).boundingRect();
}

bool sameSize(const QRectF& a, const QRectF& b) { return near(a.width(), b.width(), 0.01) && near(a.height(), b.height(), 0.01); }

// Paths with the outline size of a glyph.
std::vector<PaintRecord> glyphs(RecordingPaintDevice& device, int code, double size)
{
    const QRectF shape = glyphBounds(code, size);
    return device.find(PaintRecord::Path, [&](const PaintRecord& r) { return sameSize(r.bounds, shape); });
}

// Notes of a chord on the treble staff: fret on a string of the standard tuning.
Track oneBar(std::initializer_list<Beat> beats, int key = 0)
{
    TrackBuilder builder;
    builder.bar(4, 4);
    builder.last().keyAccidentals = key;
    for (const Beat& beat : beats)
        builder.beat(beat);
    return builder.build();
}

TEST(PaintPage, WithoutScoreShowsPaperFrameAndInvitation)
{
    musicFamily();
    ScorePage page;
    page.pages = {QRectF(0, 0, 794, 1123)};
    RecordingPaintDevice device;
    {
        QPainter painter(&device);
        page.paintScore(painter, QRectF(0, 0, 794, 1123));
    }
    const auto rects = device.find(PaintRecord::Rect);
    ASSERT_EQ(rects.size(), 2u); // the paper, then its frame
    EXPECT_EQ(rects[0].bounds, QRectF(0, 0, 794, 1123));
    const auto texts = device.find(PaintRecord::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "Open a Rivare Pro score");
    EXPECT_EQ(device.find(PaintRecord::Path).size(), 0u);
}

TEST(PaintPage, EveryRowOpensWithItsClef)
{
    TrackBuilder builder;
    for (int i = 0; i < 8; ++i)
        builder.bar(4, 4).beat(played(1, {tab(1, 0)}));
    for (const bool multitrack : {false, true}) {
        SCOPED_TRACE(multitrack);
        PaintedPage painted({builder.build()}, 4);
        painted.page->multitrack = multitrack;
        painted.paint();
        const auto trebles = glyphs(painted.device, ':', engraving::clefSize);
        ASSERT_EQ(trebles.size(), 2u);
        for (std::size_t r = 0; r < 2; ++r) {
            const QRectF expected = glyphBounds(':', engraving::clefSize)
                                        .translated(painted.page->leftMargin + 7,
                                                    painted.page->rows[r].staffTop + 3 * painted.page->staffSpace);
            EXPECT_NEAR(trebles[r].bounds.left(), expected.left(), 0.01);
            EXPECT_NEAR(trebles[r].bounds.top(), expected.top(), 0.01);
        }
    }
}

TEST(PaintPage, PrintPageDrawsNoScreenDecorations)
{
    TrackBuilder builder;
    builder.bar(4, 4).beat(played(2, {tab(1, 0)}));
    builder.last().durationMismatch = true;
    builder.voice(1).beat(played(2, {tab(3, 0)}));
    for (const bool print : {false, true}) {
        SCOPED_TRACE(print);
        PaintedPage painted({builder.build()});
        painted.page->printLayout = print;
        painted.page->printing = print;
        painted.paint();
        const auto frames = painted.device.find(PaintRecord::Rect, [](const PaintRecord& r) {
            return r.brush.style() == Qt::NoBrush && r.bounds == QRectF(0, 0, 794, 1123);
        });
        const auto warnings = painted.device.find(PaintRecord::Line, [](const PaintRecord& r) {
            return r.pen.color() == QColor(210, 40, 40);
        });
        const auto dimmed = painted.device.find(PaintRecord::Path, [](const PaintRecord& r) {
            return near(r.opacity, 0.35, 1e-9);
        });
        EXPECT_EQ(frames.empty(), print);
        EXPECT_EQ(warnings.empty(), print); // five staff lines and six tab lines in red on screen
        EXPECT_EQ(dimmed.empty(), print);   // the second voice is greyed on screen only
    }
}

TEST(PaintFurniture, LastBarEndsWithThinAndThickStroke)
{
    TrackBuilder builder;
    builder.bar(4, 4).beat(played(1, {tab(1, 0)}));
    builder.bar(4, 4).beat(played(1, {tab(1, 0)}));
    PaintedPage painted({builder.build()});
    painted.page->printing = true; // no device-pixel correction
    painted.paint();
    const auto strokesAt = [&](double x, double width) {
        return painted.device.find(PaintRecord::Line, [&](const PaintRecord& r) {
            return near(r.line.x1(), x) && near(r.line.x2(), x) && near(r.pen.widthF(), width) &&
                   near(r.line.y1(), staffTop) && r.pen.color() == QColor(Qt::black);
        });
    };
    const double end0 = painted.barX0(0) + boxWidth;
    const double end1 = painted.barX0(1) + boxWidth;
    EXPECT_EQ(strokesAt(end0, 1.0).size(), 1u);
    EXPECT_TRUE(strokesAt(end0 - 3.2, 1.0).empty());
    EXPECT_EQ(strokesAt(end1, 2.4).size(), 1u);
    EXPECT_EQ(strokesAt(end1 - 3.2, 1.0).size(), 1u);
}

TEST(PaintFurniture, RepeatCountStandsAtTheClosingBarLineOverTheStaff)
{
    TrackBuilder builder;
    builder.bar(4, 4).beat(played(1, {tab(1, 0)}));
    builder.last().isRepeatOpen = true;
    builder.bar(4, 4).beat(played(1, {tab(1, 0)}));
    builder.last().repeatClose = 2;  // played three times
    builder.bar(4, 4).beat(played(1, {tab(1, 0)}));
    PaintedPage painted({builder.build()});
    painted.paint();
    const auto counts = painted.device.find(PaintRecord::Text, [](const PaintRecord& r) { return r.text == "3x"; });
    ASSERT_EQ(counts.size(), 1u);
    const QRectF box = QFontMetricsF(counts[0].font).tightBoundingRect("3x").translated(counts[0].bounds.topLeft());
    const double barLine = painted.barX0(1) + boxWidth;
    EXPECT_LE(box.right(), barLine) << "before the bar line";
    EXPECT_GT(box.left(), barLine - 20) << "right at the bar line";
    EXPECT_LT(box.bottom(), staffTop - 4) << "over the staff, clear of its top line";
    EXPECT_GT(box.bottom(), staffTop - 14) << "just over it, not floating above";
    // The next bar's number stands just after the bar line: the count must not read as one word with it.
    const auto numbers = painted.device.find(PaintRecord::Text, [&](const PaintRecord& r) {
        return r.text == "3" && std::abs(r.bounds.x() - (painted.barX0(2) + 3)) < 0.5;
    });
    ASSERT_EQ(numbers.size(), 1u);
    const QRectF number =
        QFontMetricsF(numbers[0].font).tightBoundingRect("3").translated(numbers[0].bounds.topLeft());
    EXPECT_LT(box.bottom(), number.top()) << "above the next bar's number";
}

TEST(PaintNotation, AccidentalMemoryIsPerStaffStepWithinTheBar)
{
    // G major: F4 natural, F4 natural again, then F5 natural an octave higher.
    const Track track = oneBar({played(4, {tab(1, 1)}), played(4, {tab(1, 1)}), played(4, {tab(1, 13)})}, 1);
    PaintedPage painted({track});
    painted.paint();
    const auto naturals = glyphs(painted.device, 'F', engraving::noteAccidentalSize);
    ASSERT_EQ(naturals.size(), 2u);
    EXPECT_LT(naturals[0].bounds.right(), painted.columnX(0, 0));
    EXPECT_LT(naturals[1].bounds.right(), painted.columnX(0, 2));
    EXPECT_GT(naturals[1].bounds.right(), painted.columnX(0, 1));
}

Note writtenAs(Note note, int step, int alteration)
{
    note.writtenPitch = WrittenPitch{step, alteration};
    return note;
}

TEST(PaintNotation, DoubleSharpsAndDoubleFlatsAreWrittenAndCarriedThroughTheBar)
{
    // C major, letters as the file writes them (steps as sounding, written an octave up on the staff).
    // Bar 1: F double sharp 4 (sounds G), again, F sharp 4, F natural 4: an x, nothing, a sharp, a natural,
    // all on the first space. Bar 2: B double flat 4 (sounds A), again, B flat 4, B natural 4: two flats side
    // by side, nothing, a flat, a natural, all on the middle line.
    constexpr int f3 = 7 * 3 + 3, b3 = 7 * 3 + 6;
    TrackBuilder builder;
    builder.bar(4, 4)
        .beat(played(4, {writtenAs(tab(3, 0), f3, 2)}))
        .beat(played(4, {writtenAs(tab(3, 0), f3, 2)}))
        .beat(played(4, {writtenAs(tab(4, 4), f3, 1)}))
        .beat(played(4, {writtenAs(tab(4, 3), f3, 0)}));
    builder.bar(4, 4)
        .beat(played(4, {writtenAs(tab(3, 2), b3, -2)}))
        .beat(played(4, {writtenAs(tab(3, 2), b3, -2)}))
        .beat(played(4, {writtenAs(tab(3, 3), b3, -1)}))
        .beat(played(4, {writtenAs(tab(3, 4), b3, 0)}));
    PaintedPage painted({builder.build()});
    painted.paint();
    const double s = painted.page->staffSpace;
    const double size = engraving::noteAccidentalSize;
    const QRectF sharp = glyphBounds('D', size);
    const QRectF natural = glyphBounds('F', size);
    const QRectF flat = glyphBounds('E', size);

    // The sign drawn just left of a note column on the staff, if any.
    const auto signBefore = [&](int bar, int column) -> std::optional<QRectF> {
        const double x = painted.columnX(bar, column);
        const auto found = painted.device.find(PaintRecord::Path, [&](const PaintRecord& r) {
            return r.bounds.right() < x - 0.5 && r.bounds.right() > x - 15 && r.bounds.top() > staffTop - 3 * s
                && r.bounds.bottom() < staffTop + 7 * s;
        });
        EXPECT_LE(found.size(), 1u) << "bar " << bar << " column " << column;
        return found.empty() ? std::nullopt : std::optional<QRectF>(found.front().bounds);
    };

    const auto doubleSharp = signBefore(0, 0);
    ASSERT_TRUE(doubleSharp);
    EXPECT_NEAR(doubleSharp->center().y(), staffTop + 3.5 * s, 0.3 * s) << "centred on the first space";
    EXPECT_NEAR(doubleSharp->width(), doubleSharp->height(), 0.15 * doubleSharp->width()) << "as tall as wide";
    EXPECT_GT(doubleSharp->width(), 0.7 * s);
    EXPECT_LT(doubleSharp->width(), 1.3 * s) << "about a staff space, the size of the x sign";

    const auto doubleFlat = signBefore(1, 0);
    ASSERT_TRUE(doubleFlat);
    EXPECT_NEAR(doubleFlat->height(), flat.height(), 0.01) << "two flats of the font's size";
    EXPECT_GT(doubleFlat->width(), 1.8 * flat.width()) << "side by side";
    EXPECT_LT(doubleFlat->width(), 2.3 * flat.width());
    EXPECT_NEAR(doubleFlat->bottom(), staffTop + 2 * s + flat.bottom(), 0.5) << "placed as a flat on the middle line";

    // After the double signs, within the bar: the same note again shows nothing; the single sign and the natural
    // show theirs.
    const struct {
        const char* name;
        int bar;
        int column;
        std::optional<QRectF> shape;
    } carried[] = {
        {"F double sharp again", 0, 1, std::nullopt}, {"F sharp", 0, 2, sharp}, {"F natural", 0, 3, natural},
        {"B double flat again", 1, 1, std::nullopt}, {"B flat", 1, 2, flat}, {"B natural", 1, 3, natural},
    };
    for (const auto& c : carried) {
        const auto sign = signBefore(c.bar, c.column);
        ASSERT_EQ(sign.has_value(), c.shape.has_value()) << c.name;
        if (sign) {
            EXPECT_TRUE(sameSize(*sign, *c.shape)) << c.name;
        }
    }
}

// A tied note picked at its own grace note and held on: the grace at the note's fret.
Note heldFromGrace(Note note)
{
    note.type = 2;
    note.grace = GraceEffect{note.fret, 95, 32, 0, false, false};
    return note;
}

TEST(PaintNotation, TiedNoteShowsNoAccidental)
{
    const Track track = oneBar({played(4, {tab(1, 1)}), played(4, {tied(tab(1, 1))})}, 1);
    PaintedPage painted({track});
    painted.paint();
    EXPECT_EQ(glyphs(painted.device, 'F', engraving::noteAccidentalSize).size(), 1u);

    // F natural in G major held on from its grace note: the grace writes the natural, the note is its tie.
    PaintedPage graced({oneBar({played(4, {heldFromGrace(tab(1, 1))})}, 1)});
    graced.paint();
    EXPECT_EQ(glyphs(graced.device, 'F', engraving::graceAccidentalSize).size(), 1u);
    EXPECT_TRUE(glyphs(graced.device, 'F', engraving::noteAccidentalSize).empty());
}

TEST(PaintNotation, SecondVoiceRestsClearTheFirstVoicesNotes)
{
    struct Case {
        const char* name;
        Note low;  // voice 1's half notes
    };
    // The open D string sits in the space below the staff, the open A string on the second ledger line below.
    for (const Case& c : {Case{"D under the staff", tab(4, 0)}, Case{"A on a ledger line", tab(5, 0)},
                          Case{"G inside the staff", tab(3, 0)}}) {
        SCOPED_TRACE(c.name);
        TrackBuilder builder;
        builder.bar(4, 4).beats(2, played(2, {c.low})).voice(1).beats(4, rested(4));
        PaintedPage painted({builder.build()});
        painted.paint();
        const auto heads = glyphs(painted.device, 'A', engraving::headSize);
        const QRectF restShape = engraving::restGlyph(musicFamily(), 4, painted.page->staffSpace).boundingRect();
        const auto rests = painted.device.find(PaintRecord::Path, [&](const PaintRecord& r) { return sameSize(r.bounds, restShape); });
        ASSERT_EQ(heads.size(), 2u);
        ASSERT_EQ(rests.size(), 4u);
        for (const PaintRecord& rest : rests) {
            EXPECT_GT(rest.bounds.top(), heads[0].bounds.bottom()) << "the rest hangs below the notes it sounds with";
            EXPECT_GE(rest.bounds.top(), staffTop + 2 * painted.page->staffSpace) << "at least two spaces down";
        }
    }
}

TEST(PaintNotation, GhostNoteIsWrittenInParenthesesOnTheStaff)
{
    Note ghost = tab(1, 1);
    ghost.ghostNote = true;
    const Track track = oneBar({played(4, {ghost}), played(4, {tab(1, 1)})});
    PaintedPage painted({track});
    painted.paint();
    const auto heads = glyphs(painted.device, 'B', engraving::headSize);
    ASSERT_EQ(heads.size(), 2u);
    const double s = painted.page->staffSpace;
    // Filled shapes a space and a half tall standing right beside a head, centred on it.
    const auto beside = [&](const QRectF& head, bool before) {
        return painted.device.find(PaintRecord::Path, [&](const PaintRecord& r) {
            const double gap = before ? head.left() - r.bounds.right() : r.bounds.left() - head.right();
            return gap >= 0 && gap < 2.5 && near(r.bounds.center().y(), head.center().y(), 1.0) &&
                   near(r.bounds.height(), 1.5 * s, 0.5);
        });
    };
    EXPECT_EQ(beside(heads[0].bounds, true).size(), 1u) << "opening parenthesis";
    EXPECT_EQ(beside(heads[0].bounds, false).size(), 1u) << "closing parenthesis";
    EXPECT_TRUE(beside(heads[1].bounds, true).empty()) << "a plain note has none";
    EXPECT_TRUE(beside(heads[1].bounds, false).empty()) << "a plain note has none";
}

TEST(PaintNotation, DotsMoveOffLinesAndStayInSpaces)
{
    const double s = 5.858267784118652;
    // Guitar notation is written an octave above the sound: the open first string is the E in the top space.
    struct Case {
        int fret;      // on string 1
        double dotY;   // relative to the staff top
    } cases[] = {{0, 0.5 * s}, {1, -0.5 * s}, {3, -0.5 * s}, {5, -1.5 * s}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fret);
        PaintedPage painted({oneBar({dotted(played(4, {tab(1, c.fret)}))})});
        painted.paint();
        const auto dots = painted.device.find(PaintRecord::Ellipse, [](const PaintRecord& r) {
            return near(r.bounds.width(), 2.8) && near(r.bounds.height(), 2.8);
        });
        ASSERT_EQ(dots.size(), 1u);
        EXPECT_NEAR(dots[0].bounds.center().y(), staffTop + c.dotY, 0.01);
    }
}

TEST(PaintNotation, SecondsAlternateColumns)
{
    // G4, A4 and B4: three stacked seconds sit in columns 1, 2, 1.
    PaintedPage painted({oneBar({played(4, {tab(2, 8), tab(1, 5), tab(3, 16)})})});
    painted.paint();
    const QRectF head = painted.page->noteheadGlyph('B', false, 4).box;
    auto heads = glyphs(painted.device, 'B', engraving::headSize);
    heads.erase(std::remove_if(heads.begin(), heads.end(),
                               [&](const PaintRecord& r) { return !sameSize(r.bounds, head); }),
                heads.end());
    ASSERT_EQ(heads.size(), 3u);
    std::sort(heads.begin(), heads.end(),
              [](const PaintRecord& a, const PaintRecord& b) { return a.bounds.top() < b.bounds.top(); });
    EXPECT_NEAR(heads[0].bounds.left(), heads[2].bounds.left(), 1.01);
    EXPECT_NEAR(std::abs(heads[1].bounds.left() - heads[0].bounds.left()), head.width(), 1.01);
}

// A note record of an older file that holds neither type nor fret, only a dead grace note ("Fade To Black", bar 21
// of the third track): nothing of it sounds, so it gets no head and no "0"; its grace "x" stays before the beat.
TEST(PaintNotation, NoteWithoutTypeShowsOnlyItsGraceNote)
{
    Note carrier = tab(2, 0);
    carrier.type = 0;
    GraceEffect grace;
    grace.fret = -1;
    grace.isDead = true;
    grace.duration = 32;
    grace.velocity = 95;
    carrier.grace = grace;
    PaintedPage painted({oneBar({played(4, {tab(1, 14), carrier})})});
    painted.paint();
    EXPECT_EQ(glyphs(painted.device, 'B', engraving::headSize).size(), 1u) << "the E string's head alone";
    const auto sized = [&](const QString& text, double scale) {
        const QRectF shape = engraving::tabFretPath(musicFamily(), text).boundingRect();
        return painted.device.find(PaintRecord::Path, [&](const PaintRecord& r) {
            return near(r.bounds.width(), scale * shape.width(), 0.05) && near(r.bounds.height(), scale * shape.height(), 0.05);
        });
    };
    EXPECT_TRUE(sized("0", 1.0).empty()) << "no fret label on the B string";
    EXPECT_EQ(sized("14", 1.0).size(), 1u);
    ASSERT_EQ(sized("x", 0.6).size(), 1u) << "the dead grace before the beat";
    EXPECT_NEAR(sized("x", 0.6)[0].bounds.center().y(), tabTop + painted.page->tabLineSpacing, 1.0);
}

// The tie from a grace note into the note it holds leaves the middle of the grace's small head below, away from
// the grace's stem (graces are written stem up), and ends where a tie into the held head ends, short of a down stem
// and of a head in its way; in chords and in both voices. The graces of a chord stand left of a second written left
// of a down stem. Sounding pitches are written an octave up: G3 (string 3 open) is the G on the second line, D4
// (string 2 fret 3) the D under the top line.
TEST(PaintNotation, GraceTiedIntoItsNoteCurvesBelowAwayFromTheGracesStem)
{
    const double s = 5.858267784118652;
    enum End { AtHead, BeforeStem };
    struct Arc {
        double y;          // of the held note, in spaces below the top line
        double graceShift; // of the graces, in head widths right of 12 before the beat
        double headShift;  // of the head the tie ends at, in head widths right of the beat's column
        End end = AtHead;
    };
    struct Case {
        const char* name;
        std::vector<Note> voice1;
        std::vector<Note> voice2;
        std::vector<Arc> arcs;
    };
    const Case cases[] = {
        {"a lone G4 under an up stem", {heldFromGrace(tab(3, 0))}, {}, {{3, 0, 0}}},
        {"a lone D5 over a down stem", {heldFromGrace(tab(2, 3))}, {}, {{1, 0, 0, BeforeStem}}},
        // D5 and C5: the stem points down and C5 is written left of it.
        {"the lower of a second left of a down stem", {tab(2, 3), heldFromGrace(tab(3, 5))}, {}, {{1.5, -1, -1}}},
        {"the upper of a second stops at the lower head in its way", {heldFromGrace(tab(2, 3)), tab(3, 5)}, {},
         {{1, -1, -1}}},
        {"both notes of a second", {heldFromGrace(tab(2, 3)), heldFromGrace(tab(3, 5))}, {},
         {{1, -1, -1}, {1.5, -1, -1}}},
        // A4 and G4: the stem points up and G4 is written right of it.
        {"the lower of a second right of an up stem", {tab(4, 7), heldFromGrace(tab(3, 0))}, {}, {{3, 0, 1}}},
        {"the upper of a second over an up stem", {heldFromGrace(tab(4, 7)), tab(3, 0)}, {}, {{2.5, 0, 0}}},
        // G4, B4 and D5 in thirds: the stem points up.
        {"the top of a triad", {tab(3, 0), tab(2, 0), heldFromGrace(tab(4, 12))}, {}, {{1, 0, 0}}},
        {"the middle of a triad", {tab(3, 0), heldFromGrace(tab(2, 0)), tab(4, 12)}, {}, {{2, 0, 0}}},
        {"the bottom of a triad", {heldFromGrace(tab(3, 0)), tab(2, 0), tab(4, 12)}, {}, {{3, 0, 0}}},
        // The first voice's stem points up and its ties curve up; the second's points down: both graces' ties curve
        // below. D3 (string 4 open) is the D under the staff.
        {"both voices", {heldFromGrace(tab(3, 0))}, {heldFromGrace(tab(4, 0))}, {{3, 0, 0}, {4.5, 0, 0, BeforeStem}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto chord = [](const std::vector<Note>& notes) {
            Beat beat = played(4, {});
            beat.notes = notes;
            return beat;
        };
        TrackBuilder builder;
        builder.bar(4, 4).beat(chord(c.voice1));
        if (!c.voice2.empty())
            builder.voice(1).beat(chord(c.voice2));
        PaintedPage painted({builder.build()});
        painted.page->printLayout = true; // stems where they are placed, not snapped to screen pixels
        painted.paint();
        const double x = painted.columnX(0, 0);
        const QRectF head = painted.page->noteheadGlyph('B', false, 4).box;
        const double w = head.width();
        const auto graceStems = painted.device.find(PaintRecord::Line, [](const PaintRecord& r) {
            return near(r.pen.widthF(), 0.65) && near(r.line.dx(), 0) && near(std::abs(r.line.dy()), 14);
        });
        const auto flags = glyphs(painted.device, 'H', engraving::graceFlagSize);
        const auto stems = painted.device.find(PaintRecord::Line, [&](const PaintRecord& r) {
            return near(r.pen.widthF(), 0.85) && near(r.line.dx(), 0);
        });
        EXPECT_EQ(graceStems.size(), c.arcs.size());
        EXPECT_EQ(flags.size(), c.arcs.size());
        for (const Arc& arc : c.arcs) {
            SCOPED_TRACE(arc.y);
            const double left = x - 12 + arc.graceShift * w;
            // A down stem stands 0.45 inside the head's left edge; the tie keeps 1.5 from it.
            const double right = arc.end == BeforeStem ? x + head.left() + 0.45 - 1.5 : x + arc.headShift * w - 4;
            const double top = staffTop + arc.y * s + 0.55 * 4;
            const auto ties = painted.device.find(PaintRecord::Path, [&](const PaintRecord& r) {
                return near(r.bounds.left(), left) && near(r.bounds.right(), right) && near(r.bounds.top(), top);
            });
            ASSERT_EQ(ties.size(), 1u) << "a tie from under the grace's head to the held head";
            const QRectF tie = ties[0].bounds;
            EXPECT_GT(tie.bottom(), staffTop + arc.y * s + 4 + 1) << "curving below";
            // The grace's own stem rises from its head, its flag hangs from the stem's top.
            const double graceY = staffTop + arc.y * s;
            const auto ownStem = std::find_if(graceStems.begin(), graceStems.end(), [&](const PaintRecord& r) {
                return near(r.bounds.bottom(), graceY) && r.bounds.left() < left + 3;
            });
            ASSERT_NE(ownStem, graceStems.end());
            EXPECT_FALSE(ownStem->bounds.adjusted(-0.33, 0, 0.33, 0).intersects(tie)) << "the grace's stem";
            const auto ownFlag = std::find_if(flags.begin(), flags.end(), [&](const PaintRecord& r) {
                return near(r.bounds.top(), graceY - 14, 1) && r.bounds.left() < left + 3;
            });
            ASSERT_NE(ownFlag, flags.end());
            EXPECT_FALSE(ownFlag->bounds.intersects(tie)) << "the grace's flag";
            for (const PaintRecord& stem : stems)
                EXPECT_FALSE(stem.bounds.adjusted(-0.43, 0, 0.43, 0).intersects(tie)) << "a note's stem";
        }
        // No grace lies on a head of its chord.
        const auto heads = painted.device.find(PaintRecord::Path, [&](const PaintRecord& r) {
            return sameSize(r.bounds, head);
        });
        const auto graceHeads = painted.device.find(PaintRecord::Path, [&](const PaintRecord& r) {
            return near(r.bounds.width(), 0.55 * head.width()) && near(r.bounds.height(), 0.55 * head.height());
        });
        EXPECT_EQ(heads.size(), c.voice1.size() + c.voice2.size());
        EXPECT_EQ(graceHeads.size(), c.arcs.size());
        for (const PaintRecord& grace : graceHeads)
            for (const PaintRecord& note : heads)
                EXPECT_LT(grace.bounds.right(), note.bounds.left()) << "the grace stands left of its chord";
    }
}

TEST(PaintTablature, LabelTexts)
{
    Beat plain = played(4, {});
    Beat bar = played(4, {});
    bar.tremoloBar = {BendPoint{0, 0, false}, BendPoint{60, -4, false}};
    Note ghost = tab(1, 12);
    ghost.ghostNote = true;
    ghost.harmonicType = 1;
    Note deadGhost = tab(1, 0);
    deadGhost.type = 3;
    deadGhost.ghostNote = true;
    Note vibratoTie = tied(tab(1, 5));
    vibratoTie.vibrato = true;
    Note dead = tab(1, 3);
    dead.type = 3;
    Note ghostTie = tied(tab(1, 5));
    ghostTie.ghostNote = true;
    Note graceTie = tied(tab(1, 5));
    graceTie.grace = GraceEffect{5, 95, 32, 0, false, false};
    const struct {
        const char* name;
        const Beat& beat;
        Note note;
        bool held;
        const char* label;
    } cases[] = {
        {"plain fret", plain, tab(1, 7), true, "7"},
        {"plain tie", plain, tied(tab(1, 5)), true, ""},
        {"tie under a tremolo bar", bar, tied(tab(1, 5)), true, "(5)"},
        {"tie with vibrato", plain, vibratoTie, true, "(5)"},
        {"dead note", plain, dead, true, "x"},
        {"dead ghost note", plain, deadGhost, true, "(x)"},
        {"ghost natural harmonic", plain, ghost, true, "(<12>)"},
        // A tie that holds nothing is struck again: its fret is shown as any struck note's.
        {"tie struck again", plain, tied(tab(1, 5)), false, "5"},
        {"tie with vibrato struck again", plain, vibratoTie, false, "5"},
        {"ghost tie struck again", plain, ghostTie, false, "(5)"},
        {"held ghost tie", plain, ghostTie, true, ""},
        // Held on from its own grace, the note shows its fret in parentheses after the grace's.
        {"tie held on from its grace", plain, graceTie, true, "(5)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(painting::fretLabelText(c.beat, c.note, c.held).toStdString(), c.label) << c.name;
}

TEST(PaintTablature, FretLabelsAreDrawnOnTheirStringLines)
{
    PaintedPage painted({oneBar({played(4, {tab(2, 5)}), played(4, {tied(tab(2, 5))})})});
    painted.paint();
    const QRectF five = engraving::tabFretPath(musicFamily(), "5").boundingRect();
    const auto labels = painted.device.find(PaintRecord::Path, [&](const PaintRecord& r) { return sameSize(r.bounds, five); });
    ASSERT_EQ(labels.size(), 1u); // the plain tie shows no label
    EXPECT_NEAR(labels[0].bounds.center().y(), tabTop + painted.page->tabLineSpacing, 1.0);
    EXPECT_NEAR(labels[0].bounds.center().x(), painted.columnX(0, 0), 1.0);
}

TEST(PaintBeams, SegmentsWithPartialHooks)
{
    const Beat eighth = played(8, {tab(1, 0)});
    const Beat sixteenth = played(16, {tab(1, 0)});
    const auto segments = [](std::vector<Beat> beats) {
        std::vector<const Beat*> group;
        for (const Beat& beat : beats)
            group.push_back(new Beat(beat));
        auto found = painting::beamSegments(group);
        for (const Beat* beat : group)
            delete beat;
        return found;
    };
    // 8th, 16th, 8th: one main beam over all, a 16th hook on the middle beat toward the next beat.
    const auto mixed = segments({eighth, sixteenth, eighth});
    ASSERT_EQ(mixed.size(), 3u);
    EXPECT_TRUE(mixed[2].partial);
    EXPECT_EQ(mixed[2].from, 1u);
    EXPECT_EQ(mixed[2].to, 2u);
    EXPECT_EQ(mixed[2].level, 2);
    // 8th then 16th: the last beat's hook points back.
    const auto last = segments({eighth, sixteenth});
    ASSERT_EQ(last.size(), 2u);
    EXPECT_TRUE(last[1].partial);
    EXPECT_EQ(last[1].to, 0u);
    // Four 16ths: two full levels between each pair, no hooks.
    const auto even = segments({sixteenth, sixteenth, sixteenth, sixteenth});
    EXPECT_EQ(even.size(), 6u);
    EXPECT_TRUE(std::none_of(even.begin(), even.end(), [](const auto& s) { return s.partial; }));
    // A secondary break after the second 16th cuts the second level there.
    Beat broken = sixteenth;
    broken.breakSecondary = 1;
    const auto cut = segments({sixteenth, sixteenth, broken, sixteenth});
    EXPECT_EQ(std::count_if(cut.begin(), cut.end(), [](const auto& s) { return s.level == 2 && !s.partial; }), 2);
}

TEST(PaintSnapping, StemsSnapOnScreenUpToScaleOneAndAHalfNeverInPrint)
{
    const struct {
        double scale;
        bool print;
        double deviceWidth; // pen width of the stem in device pixels
    } cases[] = {{1.0, false, 1.0}, {1.4, false, 1.0}, {1.5, false, 1.275}, {2.0, false, 1.7}, {1.0, true, 0.85}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        PaintedPage painted({oneBar({played(4, {tab(1, 0)})})});
        painted.page->printLayout = c.print;
        painted.paint(c.scale);
        const auto stems = painted.device.find(PaintRecord::Line, [&](const PaintRecord& r) {
            const double column = painted.columnX(0, 0) * c.scale;
            return r.line.x1() == r.line.x2() && r.pen.capStyle() == Qt::FlatCap && r.pen.color() == QColor(Qt::black) &&
                   std::abs(r.line.x1() - column) < 8 * c.scale;
        });
        ASSERT_FALSE(stems.empty());
        EXPECT_NEAR(stems.front().pen.widthF() * c.scale, c.deviceWidth, 1e-6);
    }
}

TEST(PaintSnapping, ImagesAtPixelRatioOneAndTwoGetInk)
{
    for (const double ratio : {1.0, 2.0}) {
        PaintedPage painted({oneBar({played(8, {tab(1, 0)}), played(8, {tab(2, 3)})})});
        QImage image(QSize(static_cast<int>(800 * ratio), static_cast<int>(400 * ratio)), QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painted.page->paintScore(painter, QRectF(0, 0, 800, 400));
        }
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += image.pixelColor(x, y).lightness() < 100;
        EXPECT_GT(dark, 100) << ratio;
    }
}

}
}

namespace tesk::testing {
namespace {

Note with(Note note, const std::function<void(Note&)>& change)
{
    change(note);
    return note;
}

Beat withBeat(Beat beat, const std::function<void(Beat&)>& change)
{
    change(beat);
    return beat;
}

// A sampler of our own on hand-made rows, written to paint_pictures/sampler.png for a person to look at.
TEST(PaintPictures, SamplerOfOurOwn)
{
    TrackBuilder b;
    // Rests of every value and a dotted rest.
    b.bar(4, 4).beat(rested(2)).beat(rested(4)).beat(rested(8)).beat(rested(16)).beat(rested(32)).beat(rested(32));
    b.bar(4, 4).beat(rested(1));
    // Chords, seconds, accidentals, dots.
    b.bar(4, 4)
        .beat(played(4, {tab(1, 0), tab(2, 1), tab(3, 0)}))
        .beat(dotted(played(4, {tab(2, 8), tab(1, 5), tab(3, 16)})))
        .beat(played(8, {tab(1, 1)}))
        .beat(played(4, {tab(1, 2), tab(5, 3)}));
    // Beams of mixed values and a triplet.
    b.bar(4, 4)
        .beat(played(8, {tab(3, 2)}))
        .beat(played(16, {tab(3, 4)}))
        .beat(played(16, {tab(2, 3)}))
        .beat(tuplet(played(8, {tab(1, 0)}), 3, 2))
        .beat(tuplet(played(8, {tab(1, 3)}), 3, 2))
        .beat(tuplet(played(8, {tab(1, 5)}), 3, 2))
        .beat(played(4, {tab(4, 2)}));
    b.last().keyAccidentals = 2;
    // Tablature labels and effects.
    b.bar(4, 4)
        .beat(played(4, {with(tab(3, 12), [](Note& n) { n.harmonicType = 1; })}))
        .beat(played(4, {with(tab(2, 5), [](Note& n) { n.ghostNote = true; }),
                         with(tab(4, 0), [](Note& n) { n.type = 3; })}))
        .beat(withBeat(played(4, {tab(2, 5), tab(3, 5), tab(4, 7)}), [](Beat& beat) { beat.strokeDirection = 2; }))
        .beat(played(4, {with(tab(3, 7), [](Note& n) {
            n.leftHandFinger = 1;
            n.rightHandFinger = 2;
            n.trillFret = 9;
        })}));
    // Slides, hammers, grace notes, staccato and ties over the bar line.
    b.bar(4, 4)
        .beat(played(4, {with(tab(3, 5), [](Note& n) {
            n.slides = {1};
            n.palmMute = true;
        })}))
        .beat(played(4, {with(tab(3, 7), [](Note& n) {
            n.hammer = true;
            n.palmMute = true;
        })}))
        .beat(played(4, {with(tab(3, 9), [](Note& n) {
            n.grace = GraceEffect{7, 95, 32, 1, false, false};
            n.staccato = true;
        })}))
        .beat(played(4, {with(tab(2, 3), [](Note& n) { n.tremoloPicking = 16; })}));
    b.bar(3, 4).beat(played(2, {tied(tab(2, 3))})).beat(played(4, {with(tab(6, 3), [](Note& n) { n.harmonicType = 3; n.harmonicFret = 15; })}));
    b.last().repeatClose = 2;
    b.last().repeatAlternative = 1;
    b.bar(3, 4).beat(dotted(played(2, {tab(6, 0), tab(5, 2), tab(4, 2)})));
    b.last().isRepeatOpen = true;
    b.last().direction = "Segno";
    b.last().markerTitle = "Chorus";

    PaintedPage painted({b.build()}, 4);
    painted.page->showRhythm = false;
    QImage image(QSize(794 * 2, 500 * 2), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.scale(2, 2);
        painted.page->printLayout = true;
        painted.page->paintScore(painter, QRectF(0, 0, 794, 500));
    }
    QDir().mkpath("paint_pictures");
    EXPECT_TRUE(image.save("paint_pictures/sampler.png"));
}

}
}

namespace tesk::testing {
namespace {

// The first bar's time signature stands after the clef, where the bar's width keeps room for it; a 12/8 after a
// 4/4 moves its two-digit numerator left by 4.13 units and leaves the denominator.
TEST(PaintFurniture, TimeSignaturesStandInTheirRoom)
{
    TrackBuilder builder;
    builder.bar(4, 4).beat(played(1, {tab(1, 0)}));
    builder.bar(12, 8).beat(dotted(played(1, {tab(1, 0)})));
    PaintedPage painted({builder.build()});
    painted.page->measureRows[0][0].contentStart = 21.921259842519685 + 20.78740157480315 + 18.897637795275593;
    painted.paint();
    const auto texts = painted.device.find(PaintRecord::Text);
    std::vector<PaintRecord> digits;
    for (const PaintRecord& r : texts)
        if (r.text == "4" || r.text == "12" || r.text == "8")
            digits.push_back(r);
    ASSERT_EQ(digits.size(), 4u);
    const double clefRight = glyphBounds(':', engraving::clefSize).right() + painted.page->leftMargin + 7;
    EXPECT_GT(digits[0].bounds.left(), clefRight - 2);
    EXPECT_NEAR(digits[0].bounds.left(), digits[1].bounds.left(), 0.01);
    EXPECT_NEAR(digits[3].bounds.left() - digits[2].bounds.left(), 4.133858299255371, 0.01);
}

}
}

namespace tesk::testing {
namespace {

TEST(PaintAnnotations, AccentAndBeatText)
{
    Note accented = tab(1, 0);
    accented.accentuatedNote = true;
    Beat beat = played(4, {accented});
    beat.text = "riff";
    PaintedPage painted({oneBar({beat})});
    painted.paint();
    const auto accents = glyphs(painted.device, '>', engraving::accentSize);
    ASSERT_EQ(accents.size(), 1u);
    EXPECT_NEAR(accents[0].bounds.center().x(), painted.columnX(0, 0), 0.01);
    const auto texts = painted.device.find(PaintRecord::Text, [](const PaintRecord& r) { return r.text == "riff"; });
    EXPECT_EQ(texts.size(), 1u);
}

}
}

namespace tesk::testing {
namespace {

// The edit cursor and the playhead are screen overlays: a print page draws neither.
TEST(PaintOverlays, ScreenOnly)
{
    for (const bool print : {false, true}) {
        SCOPED_TRACE(print);
        PaintedPage painted({oneBar({played(4, {tab(1, 0)}), played(4, {tab(1, 2)})})});
        painted.page->printLayout = print;
        painted.page->barRows = {0};
        painted.paint();
        const auto cursor = painted.device.find(PaintRecord::Rect, [](const PaintRecord& r) {
            return r.brush.color() == QColor(255, 235, 0, 45);
        });
        EXPECT_EQ(cursor.empty(), print);
    }
}

}
}
