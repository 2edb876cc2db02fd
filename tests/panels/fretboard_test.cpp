// The fretboard's geometry against the physics of a fretted string and its hits, the capo, the banjo's short
// string, fret counts and heights, tooltips, clicks, the labels' kinds and repaints only on a change.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>

#include <cmath>

#include "model/score.h"
#include "panels/fretboard.h"
#include "tests/panels/panel_scores.h"

namespace {

tesk::Track fretboardTrack(std::vector<int> tuning, int capo = 0, bool banjo = false, bool percussion = false)
{
    return tesk::testing::handMadeTrack(std::move(tuning), capo, banjo, percussion);
}

// Tunings run from string 1, the highest, to string 6, so string s is entry s - 1.
const std::vector<int> sixStrings{64, 59, 55, 50, 45, 40};

TEST(Fretboard, FretsFollowEqualTemperament)
{
    Fretboard board;
    board.setTrack(fretboardTrack(sixStrings), 24);
    // The pixel values below hold only at this size, so the test stops here when it differs.
    ASSERT_EQ(board.size(), QSize(720, 96));
    EXPECT_DOUBLE_EQ(board.fretX(0), 20);
    // With the nut at 20 and the last wire at 719, fret f lies at 20 + 699 * (1 - 2^(-f/12)) / (1
    // - 2^(-24/12)). For fret 12 that is 20 + 699 * 0.5 / 0.75 = 486.
    EXPECT_NEAR(board.fretX(24), 719, 1e-9);
    EXPECT_NEAR(board.fretX(12), 486, 1e-9);
    // Fret 12 halves the string: two thirds of the way from the nut to fret 24, whose string is a quarter long.
    EXPECT_NEAR((board.fretX(12) - board.fretX(0)) / (board.fretX(24) - board.fretX(0)), 2.0 / 3, 1e-12);
    // Each fret space is about 0.944 times the one before it. The loop ends at 23 because it also
    // reads the next fret.
    for (int fret = 1; fret < 24; ++fret) {
        const double space = board.fretX(fret) - board.fretX(fret - 1);
        const double next = board.fretX(fret + 1) - board.fretX(fret);
        EXPECT_NEAR(next / space, std::pow(2.0, -1.0 / 12), 1e-12) << fret;
    }
    // The lines are spread evenly between 9 and 87, so six strings lie 78 / 5 = 15.6 apart.
    const double strings[] = {9, 24.6, 40.2, 55.8, 71.4, 87};
    for (int s = 1; s <= 6; ++s)
        EXPECT_NEAR(board.stringY(s), strings[s - 1], 1e-9) << s;
}

TEST(Fretboard, ClicksFindStringsAndFrets)
{
    Fretboard board;
    board.setTrack(fretboardTrack(sixStrings), 24);
    Fretboard capoed;
    capoed.setTrack(fretboardTrack(sixStrings, 3), 24);
    // Tuned from string 1 as well, so the short string, 67, comes last as string 5.
    Fretboard banjo;
    banjo.setTrack(fretboardTrack({62, 59, 55, 50, 67}, 0, true), 22);
    Fretboard high;
    // A single string tuned this high reaches MIDI 127 within the board.
    high.setTrack(fretboardTrack({120}), 24);
    Fretboard drums;
    drums.setTrack(fretboardTrack(sixStrings, 0, false, true), 24);

    // The short string's nut is at physical fret 5, so its own fret numbers are five lower than
    // the board's.
    const double banjoNut = banjo.fretX(5);
    const double banjoFive = banjo.stringY(5);
    using Position = Fretboard::Position;
    // A miss is reported as string 0, fret -1. At y 31 string 2 is 6.4 away and string 3 is 9.2
    // away, so string 2 wins; at y 1.5 the nearest line is 7.5 away and that already counts as off
    // the board. A wire belongs to the fret it ends, so x 486 is fret 12. A capo's position takes
    // everything to its left and 7 pixels to its right. On the string tuned 120, x 400 falls in
    // fret 10, which would sound 130, so it is refused.
    const struct {
        const char* name;
        const Fretboard* board;
        double x;
        double y;
        Position expected;
    } cases[] = {
        {"x 30 is fret 1", &board, 30, 9, {1, 1}},
        {"x 15 is the open string", &board, 15, 87, {6, 0}},
        {"a string is found by its nearest line", &board, 300, 31, {2, 7}},
        {"on fret 12's wire", &board, 486, 40, {3, 12}},
        {"past the last wire", &board, 719.5, 40, {3, 24}},
        {"above the board", &board, 300, 1.5, {0, -1}},
        {"below the board", &board, 300, 94.5, {0, -1}},
        {"right of the board", &board, 720, 40, {0, -1}},
        {"capo 3: the capo's fret, written as the capo's", &capoed, 100, 9, {1, 3}},
        {"capo 3: left of the capo", &capoed, 15, 9, {1, 3}},
        {"capo 3: just right of the capo", &capoed, capoed.fretX(3) + 7, 9, {1, 3}},
        {"capo 3: the fret after the capo", &capoed, capoed.fretX(3) + 8, 9, {1, 4}},
        {"banjo: left of the short string's nut", &banjo, banjoNut - 6, banjoFive, {0, -1}},
        {"banjo: at the short string's nut", &banjo, banjoNut + 4, banjoFive, {5, 0}},
        {"banjo: physical fret 7 is the short string's fret 2", &banjo,
         (banjo.fretX(6) + banjo.fretX(7)) / 2, banjoFive, {5, 2}},
        {"banjo: the other strings keep their frets", &banjo, (banjo.fretX(6) + banjo.fretX(7)) / 2, 9, {1, 7}},
        {"fret 7 of a string tuned 120 sounds 127", &high, 300, 48, {1, 7}},
        {"a position above MIDI 127 cannot be clicked", &high, 400, 48, {0, -1}},
        {"the open string below it can", &high, 10, 48, {1, 0}},
        {"drums have no positions", &drums, 300, 40, {0, -1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.board->positionAt(c.x, c.y), c.expected) << c.name;

    // An open note is drawn midway between the left edge and the nut at 20.
    EXPECT_EQ(board.notePoint(1, 0), QPointF(10, 9));
    EXPECT_EQ(capoed.notePoint(1, 2), QPointF(capoed.fretX(3), 9)) << "a note under the capo sits on the capo";
    EXPECT_EQ(capoed.notePoint(1, 0), QPointF(capoed.fretX(3), 9));
    EXPECT_EQ(banjo.notePoint(5, 0), QPointF(banjo.fretX(5), banjoFive));
    // Fret 2 of the short string is physical fret 7, so the point lies midway between wires 6 and
    // 7.
    EXPECT_EQ(banjo.notePoint(5, 2), QPointF((banjo.fretX(6) + banjo.fretX(7)) / 2, banjoFive));
    // Fret 1 under capo 3 sounds the capo: 40 + 3 = 43.
    EXPECT_EQ(capoed.positionPitch(6, 1), 43);
}

TEST(Fretboard, FretCountsAndHeightsFollowTheTrack)
{
    // Fret counts are held to 1 through 36, and percussion ignores the requested count. From seven
    // to sixteen strings the height grows by 135, which is 15 a string, while six strings get 96,
    // more than the 93 that rate would give.
    const struct {
        const char* name;
        tesk::Track track;
        int frets;
        int expectedFrets;
        int height;
    } cases[] = {
        {"fret count 0 gives one fret", fretboardTrack(sixStrings), 0, 1, 96},
        {"fret count 40 gives 36", fretboardTrack(sixStrings), 40, 36, 96},
        {"drums always 24", fretboardTrack(sixStrings, 0, false, true), 12, 24, 96},
        {"seven strings", fretboardTrack({64, 59, 55, 50, 45, 40, 35}), 24, 24, 108},
        {"sixteen strings", fretboardTrack(std::vector<int>(16, 40)), 24, 24, 243},
    };
    for (const auto& c : cases) {
        Fretboard board;
        board.setTrack(c.track, c.frets);
        EXPECT_EQ(board.fretCount(), c.expectedFrets) << c.name;
        EXPECT_EQ(board.height(), c.height) << c.name;
        // The last wire stays at 719 for every count in the table, so fewer frets means wider
        // spaces, not a shorter board.
        EXPECT_NEAR(board.fretX(board.fretCount()), 719, 1e-9) << c.name;
    }
}

TEST(Fretboard, TooltipsAndClicksNameThePosition)
{
    Fretboard board;
    board.setTrack(fretboardTrack(sixStrings), 24);
    std::vector<Fretboard::Position> clicked;
    // Clicks leave the board through this callback, and the test collects them in order.
    board.positionClicked = [&](int string, int fret) { clicked.emplace_back(string, fret); };
    // sendEvent delivers the event before it returns, so its effect can be checked on the next
    // line without an event loop.
    const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButton button) {
        QMouseEvent event(type, at, board.mapToGlobal(at), button, button, Qt::NoModifier);
        QCoreApplication::sendEvent(&board, &event);
    };
    send(QEvent::MouseMove, {30, 9}, Qt::NoButton);
    // Open string 64 plus fret 1 gives 65.
    EXPECT_EQ(board.toolTip(), QStringLiteral("String 1 \u00b7 Fret 1 \u00b7 MIDI 65"));
    send(QEvent::MouseMove, {300, 1}, Qt::NoButton);
    EXPECT_EQ(board.toolTip(), QString()) << "over no position the tooltip is emptied";
    // Of these three presses only the first counts: the second uses the right button, and the
    // third lies above the board.
    send(QEvent::MouseButtonPress, {30, 87}, Qt::LeftButton);
    send(QEvent::MouseButtonPress, {30, 87}, Qt::RightButton);
    send(QEvent::MouseButtonPress, {300, 1}, Qt::LeftButton);
    EXPECT_EQ(clicked, (std::vector<Fretboard::Position>{{6, 1}}));

    // The same board and callback are kept, so an unchanged click count shows that percussion
    // suppresses the call.
    board.setTrack(fretboardTrack(sixStrings, 0, false, true), 24);
    send(QEvent::MouseMove, {30, 9}, Qt::NoButton);
    EXPECT_EQ(board.toolTip(), QString()) << "drums have no tooltip";
    send(QEvent::MouseButtonPress, {30, 9}, Qt::LeftButton);
    EXPECT_EQ(clicked.size(), 1u) << "nor clicks";
}

TEST(Fretboard, LabelsMarkCurrentNotesOverHighlightsAndScales)
{
    Fretboard board;
    board.setTrack(fretboardTrack(sixStrings, 2), 24);
    // String 1 at fret 3 is put in both sets to show which one wins. Kind 1 is a current note,
    // kind 2 a highlighted or scale note, and kind 0 is no label.
    tesk::keyboard::FretboardShown shown;
    shown.current = {{1, 3}};
    shown.highlighted = {{2, 5}, {1, 3}};
    // String 1 (64) under capo 2 sounds 66 at frets 0 to 2; shown two semitones up, that is G#4.
    shown.scale = {68};
    board.updateNotes(shown, 2);
    // Scale pitches are compared after transposition: string 1 at fret 4 is 64 + 4 + 2 = 70, which
    // is not 68. Frets 0 and 1 both sound the capo's 66, shown as 68, so both match.
    const struct {
        const char* name;
        int string;
        int fret;
        int kind;
    } cases[] = {
        {"current wins over highlighted", 1, 3, 1},
        {"highlighted", 2, 5, 2},
        {"in the scale with the transposition", 1, 0, 2},
        {"under the capo, the same pitch", 1, 1, 2},
        {"past the capo, out of the scale", 1, 4, 0},
        {"nothing there", 3, 7, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(board.labelKind(c.string, c.fret), c.kind) << c.name;
    EXPECT_EQ(board.labelText(1, 0), QStringLiteral("G#")) << "named by the pitch shown";
    shown.names = tesk::keyboard::namesInKey(false);
    // The positions and the transposition are the same as before, so an update that compared only
    // those would keep the old G#.
    board.updateNotes(shown, 2);
    EXPECT_EQ(board.labelText(1, 0), QStringLiteral("Ab")) << "new names alone change the label";

    // A note at the capo written 0 (or 1) on string 1, which the scale also holds: one label stands at the capo,
    // the current note's, and the frets under the capo draw none that could cover it.
    shown.current = {{1, 0}};
    board.updateNotes(shown, 2);
    // labelKind tells what a position holds, drawnLabelKind what is painted there. Under the capo
    // they differ: frets 0 and 1 hold something, but their label is painted once, at fret 2.
    EXPECT_EQ(board.drawnLabelKind(1, 2), 1) << "the current note at the capo shows";
    EXPECT_EQ(board.drawnLabelKind(1, 0), 0);
    EXPECT_EQ(board.drawnLabelKind(1, 1), 0);
    EXPECT_EQ(board.drawnLabelKind(2, 5), 2) << "past the capo nothing changes";
    // The current note has moved away from fret 3, so the highlight it had covered shows again.
    EXPECT_EQ(board.drawnLabelKind(1, 3), 2);

    // A percussion track forgets every label.
    board.setTrack(fretboardTrack(sixStrings, 0, false, true), 24);
    // Nothing called updateNotes after the change of track, so setTrack itself has to clear the
    // three sets.
    EXPECT_TRUE(board.currentPositions().empty() && board.highlightedPositions().empty()
                && board.scalePitches().empty());
}

}
