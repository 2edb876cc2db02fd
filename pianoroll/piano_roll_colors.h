#pragma once
// The two fixed colour sets of the piano roll's painted widgets (canvas, keyboard column, ruler): the dark set
// when the palette's window colour is dark, the light one otherwise.
#include <QColor>

class QWidget;

namespace tesk::pianoRoll {

// Dark when the lightness of the widget palette's Window colour is below 128.
bool darkTheme(const QWidget& widget);

struct CanvasColors {
    QColor background;  // invalid in the light set: the palette's Base colour is used
    QColor rowFill;
    QColor rowFillWithScale;
    QColor rowSeparator;
    QColor eRowSeparator;
    QColor barLine;
    QColor quarterLine;
    QColor gridLine;
    QColor insertionPreview;
    QColor dragPreview;
    QColor cursorFill;
    QColor cursorOutline;
    QColor marqueeFill;
    QColor marqueeOutline;
    QColor afterEnd;
    QColor endLine;
    QColor playhead;
};

struct GutterColors {
    QColor background;  // invalid in the light set: the palette's Window colour is used
    QColor whiteKey;
    QColor blackKey;
    QColor whiteKeyUnplayable;
    QColor blackKeyUnplayable;
    QColor highlightedKey;
    QColor keySeparator;
    QColor eKeySeparator;
    QColor whiteKeyLabel;
    QColor blackKeyLabel;
    QColor unplayableLabel;
    QColor highlightedLabel;
    QColor highlightOutline;
    QColor cursorOutline;
};

struct RulerColors {
    QColor background;
    QColor bottomLine;
    QColor plainBarLine;
    QColor repeatSign;
    QColor barNumber;
    QColor highlightedBar;
};

const CanvasColors& canvasColors(bool dark);
const GutterColors& gutterColors(bool dark);
const RulerColors& rulerColors(bool dark);

// The base colour moved percent (limited to 0..100) of the way toward the target, each component rounded half
// away from zero; opaque.
QColor mixColor(const QColor& base, const QColor& target, int percent);

// The note colour of every track without a readable colour of its own.
inline const QColor fallbackTrackColor{117, 171, 222};

}
