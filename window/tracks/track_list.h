#pragma once
// What a row of the track list shows for a track (number, name, port, channels, instrument, solo, mute, volume
// and pan) and how big the list is drawn at each size step, worked out from the score without widgets.
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

#include "app/patch_library.h"
#include "model/json.h"

namespace tesk {

class Score;
struct Track;

namespace trackList {

enum Column { Number, Name, Solo, Mute, Port, Channel, EffectChannel, Instrument, Volume, Pan, ColumnCount };

inline constexpr std::array<const char*, ColumnCount> headers{"#",   "Name", "S",          "M",      "Port",
                                                               "Ch1", "Ch2",  "Instrument", "Volume", "Pan"};
// Column widths at size step 1; the number column is 32 wide in multitrack mode.
inline constexpr std::array<int, ColumnCount> baseWidths{26, 150, 21, 21, 28, 24, 26, 175, 105, 115};
inline constexpr int multitrackNumberWidth = 32;

// The Instrument item keeps the program its label was made for under this role.
inline constexpr int programRole = 0x0100 + 30;

struct Row {
    QString number;
    QString name;
    QString port;
    QString channel;
    QString effectChannel;
    bool solo = false;
    bool mute = false;
    int volume = 104;
    int balance = 64;
};

// The row of a track: texts from the document with their defaults, the main channel from the compiled track.
Row row(const Score& score, int track);

// A value rounded to the nearest integer, halves away from zero.
int roundHalfAway(double value);

struct SizeStep {
    int rowHeight = 24;
    int gutterWidth = 150;
};

// The size step of the "timelineSize" preference, clamped to 0..2.
SizeStep sizeStep(int timelineSize);

// The window's font scaled by s: points at least 7, pixels at least 8.
QFont scaledFont(const QFont& font, double scale);

// A column's width at scale s: at least 18 and at least the header label's advance + 8.
int columnWidth(int baseWidth, double scale, int labelAdvance);

// How far the rows of the track list scroll for a wheel movement, as a change of the scroll value: the pixel
// delta when the device gives one, else three rows per notch of 120; turning away from the user scrolls up.
int wheelScroll(int pixelDeltaY, int angleDeltaY, int rowHeight);

// A tool tip showing text from a file as it is: unchanged unless Qt would take it for markup, then converted
// so that it still reads as the plain text.
QString plainToolTip(const QString& text);

// The name of a General MIDI drum kit program, or "Drum kit (program %1)".
QString drumKitName(int program);

// The patch-set name the preferences give the track's port (its "port", at most 4; below 2 the first).
QString portPatchSet(const std::array<QString, 4>& patchSets, const Json& track);

// The program names of that patch set in the library, else of the library's first set; empty without sets.
QStringList portProgramNames(const QList<PatchSet>& sets, const std::array<QString, 4>& patchSets, const Json& track);

// The label of a program on a track: a drum-kit name for a percussion track whose port uses "General MIDI",
// else the program's name in the port's list, "Unassigned" outside it. A negative program means the track's own.
QString instrumentLabel(const Track& track, int program, const QString& patchSetName, const QStringList& names);

}

}
