#pragma once
// What the track overview shows in its cells, decided without a widget: which bars hold notes, each track's
// colour, the cell tool tip, the painting colours of the theme, the position square, how far the timeline
// scrolls, where a clicked cell pushes the view, and the highlighted bar range.
#include <QColor>
#include <QString>

#include <vector>

#include "model/json.h"

namespace tesk {
class Score;
struct Measure;
}

namespace tesk::overview {

// Per track, per bar: 1 when the bar holds notes.
using NoteFlags = std::vector<std::vector<unsigned char>>;

// A bar holds notes when one of its beats (either voice) is played (status 1) and carries at least one note.
bool barHasNotes(const Measure& measure);

// One row of flags per track, sized to the track's bars.
NoteFlags noteFlags(const Score& score);

// The flag of one bar; false when the score lacks that track or bar.
bool barHasNotes(const Score& score, int track, int bar);

// Updates the flags for one bar inserted or removed at firstBar, when every row fits a one-bar change of the
// score's bar count. False when they do not fit and the whole overview must be rebuilt.
bool shiftBarFlags(NoteFlags& flags, const Score& score, int firstBar, bool inserted);

// A track's colour from its document object: its "color" ("r", "g", "b", defaults 80, 130, 190) when present,
// invalid when a component lies outside 0..255; else a hue spread by the track's index.
QColor trackColor(const Json& track, int index);

// An RGB colour from a {"r", "g", "b"} object with the given defaults; invalid when a component is not a number
// in 0..255.
QColor componentColor(const Json& color, int red, int green, int blue);

// "Lead - Bar 3 - Notes", with " - Illegal bar duration" for a mismatched bar that is not tolerated; empty when
// the score lacks that track or bar.
QString cellToolTip(const Score& score, int track, int bar, bool hasNotes);

// Text shown in a tool tip exactly as written, even when it looks like markup.
QString plainToolTip(const QString& text);

// The tool tip of a bar's column header: its marker's title as plain text, empty without a titled marker.
QString markerToolTip(const Json& header);

struct CellColors {
    QColor gradientStart;
    QColor gradientEnd;
    QColor currentRow;
};

// The theme is light when the window colour's lightness is 128 or more.
CellColors cellColors(const QColor& windowColor);

// The background of a row: the current row's colour, the alternate base for odd rows, else the base.
QColor rowBackground(int row, int currentTrack, bool alternating, const CellColors& colors, const QColor& base,
                     const QColor& alternateBase);

// A colour block needs a cell of at least 5 x 5 pixels.
bool showsColorBlock(int width, int height);

// Side of the black square that marks the played or the cursor's bar.
double positionSquareSide(int width, int height);

// The bar the square marks: the played bar while playing, else the cursor's bar.
int markedBar(int playbackBar, int cursorBar);

// The timeline's scroll maximum: past the end by half a margin, so the last bars can come towards the middle.
// The base maximum is kept when the header fits the viewport.
int scrollMaximum(int headerLength, int viewportWidth, int cellSize, int baseMaximum);

// -1 when a clicked cell's centre lies in the leftmost 7 % of the viewport, +1 in the rightmost 7 %, else 0.
int edgeDirection(int cellLeft, int cellRight, int viewportWidth);

// The highlighted bar range of the overview; all -1 when there is none.
struct BarRange {
    int track = -1;
    int firstBar = -1;
    int lastBar = -1;

    friend bool operator==(const BarRange&, const BarRange&) = default;
};

// The range a selection on the page shows: the current track from the smaller to the larger anchor bar.
BarRange selectionRange(bool selectionActive, int currentTrack, int anchorBar, int endBar);

}
