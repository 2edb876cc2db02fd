#pragma once
// Bar furniture with rules of its own: bar-line strokes, repeat dots, jump texts, repeat counts and key
// signatures with their cancelling naturals.
#include "model/measure.h"
#include "playback/playback_sequence.h"

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <vector>

class QPainter;

namespace tesk::engraving {

inline constexpr double keySlotWidth = 6.614173228346457;
inline constexpr double staffSpaceUnits = 5.858267784118652;

// Where the strokes of one bar line go: the nominal and the device-corrected bar-line x, the stroke unit,
// and the vertical extents of the staves shown.
struct BarLineContext {
    double nominalX = 0;
    double correctedX = 0;
    double unit = 3.2;
    bool notation = true;
    double staffTop = 0;
    double staffSpace = staffSpaceUnits;
    bool tablature = true;
    double tabTop = 0;
    double tabBottom = 0;
    QColor ink = Qt::black;
};

// The x of a stroke requested at x: a stroke 4 units left of the bar line lands one stroke unit left of the
// corrected bar line.
double barStrokeX(const BarLineContext& context, double x);
void drawBarStroke(QPainter& painter, const BarLineContext& context, double x, double width);

// Two dots of diameter 3.3 centred at (x, y -+ spacing / 2).
void drawRepeatDots(QPainter& painter, double x, double y, double spacing, const QColor& ink);

// "Da Capo al Fine" -> "D.C. al Fine"; "Da Coda" -> "To Coda"; other names unchanged.
QString abbreviateDirection(const QString& name);

// The bar that opens the repeat closed at `bar` (0 when none is found).
int repeatStartBar(const std::vector<Measure>& measures, int bar);

// What the repeat count of a closing bar reads of the page: playbackTick < 0 means not playing; the played
// position is on the timeline of the timing plan's segments.
struct RepeatCountState {
    std::int64_t playbackTick = -1;
    std::int64_t playedPosition = 0;
    int cursorBar = 0;
    const std::vector<PlaybackSegment>* segments = nullptr;
};
QString repeatCountText(const std::vector<Measure>& measures, int bar, const RepeatCountState& state);

// Height in staff spaces below the top line of accidental `position` (0-based) of the sharp or flat series.
double keyAccidentalHeight(bool sharps, int position, bool bassClef);

// What addKeySignatureAccidental adds to; the four values belong to the caller.
struct KeySignatureContext {
    bool& bassClef;
    const QString& family;
    int& slot;
    QPainterPath& path;
};
void addKeySignatureAccidental(KeySignatureContext context, int glyph, bool sharps, int position);

// The clef that opens a line of notation: its music-font code and its origin, 7 right of the staff's start on the
// line it names (the treble clef's G line, the bass clef's F line), from the staff's top line.
struct LineClef {
    int code = 0;
    QPointF origin;
};
LineClef lineClef(bool bassClef, double staffSpace);
// The box the clef's outline covers, from the same start and top line.
QRectF lineClefBox(const QString& family, bool bassClef, double staffSpace);

// The key change from previousKey to key (fifths, clamped to -7..7), slots from x = 0, heights from the top
// line at y = 0. Winding fill, so touching glyphs never cancel each other.
QPainterPath keySignaturePath(const QString& family, int previousKey, int key, bool bassClef);

}
