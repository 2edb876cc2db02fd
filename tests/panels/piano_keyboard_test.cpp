// The on-screen keyboard: key geometry and hits (black keys first, shared edges to the lower key), its range,
// tooltips, clicks by button, and setters that repaint only on a change.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPaintEvent>

#include "panels/piano_keyboard.h"

namespace {

// Sends the press through Qt's event delivery instead of calling a handler, so the widget itself
// decides what the click means. The point is in widget coordinates and mapToGlobal gives the
// matching screen position. The button is passed twice, as the one that caused the event and as
// the set of buttons held down.
void press(PianoKeyboard& keyboard, QPointF at, Qt::MouseButton button)
{
    QMouseEvent event(QEvent::MouseButtonPress, at, keyboard.mapToGlobal(at), button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(&keyboard, &event);
}

// The expected numbers follow from eight octaves, keys 12 to 107, with seven white keys each: 56
// white keys of 680 / 56, about 12.14 pixels.
TEST(PianoKeyboard, KeysLieWhereAPianoHasThem)
{
    PianoKeyboard keyboard;
    EXPECT_EQ(keyboard.size(), QSize(680, 64));
    EXPECT_EQ(keyboard.objectName(), QStringLiteral("PianoKeyboard"));
    EXPECT_EQ(keyboard.lastKey(), 107);
    EXPECT_DOUBLE_EQ(keyboard.keyRect(12).x(), 0);
    // 56 white keys fill the 680 pixels; B7 is the last of them.
    EXPECT_NEAR(keyboard.keyRect(107).right(), 680, 1e-9);
    // Key 60 is four octaves above key 12, so 4 * 7 = 28 white keys lie to its left and its edge
    // is at 340.
    EXPECT_NEAR(keyboard.keyRect(60).x(), 28 * 680.0 / 56, 1e-9);
    // The numbers just outside the range give an empty rectangle, not one extrapolated past the
    // widget.
    EXPECT_TRUE(keyboard.keyRect(11).isEmpty());
    EXPECT_TRUE(keyboard.keyRect(108).isEmpty());
    // A black key straddles the boundary of its white neighbours.
    const QRectF cSharp = keyboard.keyRect(61);
    EXPECT_NEAR(cSharp.center().x(), keyboard.keyRect(62).x(), 1e-9);
    EXPECT_NEAR(cSharp.width(), 0.64 * 680 / 56, 1e-9);
    EXPECT_DOUBLE_EQ(cSharp.height(), 40);

    // With w about 12.14, C#4 is centred at 352.14 and reaches from about 348.26 to 356.03, so c4
    // + w - 1 and c4 + w + 1 both hit it, one on each side of its centre.
    const double w = 680.0 / 56;
    const double c4 = 28 * w;
    const struct {
        const char* name;
        double x;
        double y;
        int key;
    } cases[] = {
        {"middle of C4 below the black keys", c4 + w / 2, 55, 60},
        {"inside C#4, also inside C4 and D4", c4 + w - 1, 20, 61},
        {"right half of C#4 over D4", c4 + w + 1, 39, 61},
        {"just below C#4 belongs to the white key", c4 + w - 1, 40.5, 60},
        {"the shared edge of E4 and F4 goes to the lower key", c4 + 3 * w, 55, 64},
        {"the first key's left edge", 0, 30, 12},
        {"the last key's right edge", 679.99, 60, 107},
        {"below every key", c4, 63.5, -1},
        {"left of the keyboard", -1, 30, -1},
        {"right of the keyboard", 680.5, 30, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keyboard.keyAt(c.x, c.y), c.key) << c.name;
}

TEST(PianoKeyboard, TooltipsNameTheKeyWithItsOctave)
{
    using tesk::keyboard::namesInKey;
    using tesk::keyboard::namesWithScale;
    // Semitones above the root. With root 1 the step 11 gives 12, which sounds as C and is written
    // B#; with root 3 the step 8 gives 11, which sounds as B and is written Cb.
    const std::vector<int> harmonicMinor{0, 2, 3, 5, 7, 8, 11};
    const std::vector<int> naturalMinor{0, 2, 3, 5, 7, 8, 10};
    const struct {
        const char* name;
        tesk::keyboard::NoteNames names;
        int key;
        const char* text;
    } cases[] = {
        {"sharps", namesInKey(true), 61, "C#4 (MIDI 61)"},
        {"a white key", namesInKey(true), 60, "C4 (MIDI 60)"},
        {"the lowest key", namesInKey(true), 12, "C0 (MIDI 12)"},
        {"the highest key", namesInKey(true), 107, "B7 (MIDI 107)"},
        {"flats", namesInKey(false), 70, "Bb4 (MIDI 70)"},
        {"C# harmonic minor's leading note is B#, an octave below the C it sounds", namesWithScale(1, harmonicMinor, true),
         60, "B#3 (MIDI 60)"},
        {"Eb minor's sixth is Cb, an octave above the B it sounds", namesWithScale(3, naturalMinor, true), 71,
         "Cb5 (MIDI 71)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PianoKeyboard::keyName(c.key, c.names), QLatin1String(c.text)) << c.name;

    PianoKeyboard keyboard;
    const double w = 680.0 / 56;
    // No button is held, so the tooltip must follow plain hovering. The point is one pixel left of
    // the boundary between C4 and D4 and high enough to be on C#4.
    QMouseEvent hover(QEvent::MouseMove, QPointF(28 * w + w - 1, 20), QPointF(), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&keyboard, &hover);
    EXPECT_EQ(keyboard.toolTip(), QStringLiteral("C#4 (MIDI 61)"));
    QMouseEvent away(QEvent::MouseMove, QPointF(10, 63.8), QPointF(), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&keyboard, &away);
    EXPECT_EQ(keyboard.toolTip(), QStringLiteral("C#4 (MIDI 61)")) << "over no key the tooltip stays";
    keyboard.setNoteNames(namesInKey(false));
    // The same hover is sent again after the names change, and the tooltip is read only after that
    // second move.
    QCoreApplication::sendEvent(&keyboard, &hover);
    EXPECT_EQ(keyboard.toolTip(), QStringLiteral("Db4 (MIDI 61)")) << "the names given";
}

TEST(PianoKeyboard, OnlyALeftClickOnAKeyReachesTheOwner)
{
    PianoKeyboard keyboard;
    std::vector<int> clicked;
    press(keyboard, QPointF(28 * 680.0 / 56 + 3, 55), Qt::LeftButton);  // no owner yet: dropped
    keyboard.keyClicked = [&](int key) { clicked.push_back(key); };
    press(keyboard, QPointF(28 * 680.0 / 56 + 3, 55), Qt::LeftButton);
    press(keyboard, QPointF(28 * 680.0 / 56 + 3, 55), Qt::RightButton);
    press(keyboard, QPointF(28 * 680.0 / 56 + 3, 63.8), Qt::LeftButton);
    // One of the four presses counts: the first came before the callback was set, the third used
    // the right button, and the fourth, at y = 63.8, fell below the keys.
    EXPECT_EQ(clicked, std::vector<int>{60});
}

// Counts the paint events a widget receives.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false passes the event on, so the widget still paints while it is being
        // counted.
        return false;
    }
};

TEST(PianoKeyboard, SettersRepaintOnlyOnAChange)
{
    PianoKeyboard keyboard;
    keyboard.show();
    // Lets the paint caused by show() happen before the filter is installed, or it could be
    // counted as the effect of the first setter.
    QCoreApplication::processEvents();
    PaintCounter counter;
    keyboard.installEventFilter(&counter);
    EXPECT_FALSE(keyboard.playableNotes().has_value()) << "nothing is greyed before the first refresh";

    // Call it after a setter: it clears the count, runs the pending events and returns the paints
    // they caused. This relies on the repaint waiting for the event loop, since a paint made
    // inside the setter would be wiped by the reset.
    const auto settle = [&] {
        counter.paints = 0;
        QCoreApplication::processEvents();
        return counter.paints;
    };
    keyboard.setPlayableNotes({});
    EXPECT_GT(settle(), 0) << "the first playable set, even an empty one, is news";
    keyboard.setPlayableNotes({});
    EXPECT_EQ(settle(), 0);
    keyboard.setNotes({60}, {64});
    EXPECT_GT(settle(), 0);
    keyboard.setNotes({60}, {64});
    EXPECT_EQ(settle(), 0);
    keyboard.setNotes({60}, {});
    EXPECT_GT(settle(), 0);
    // The highlighted notes are the second set given to setNotes, so the empty one has removed 64.
    EXPECT_EQ(keyboard.highlightedNotes(), std::set<int>{});
}

}
