#pragma once
// The display state the keyboard, the fretboard and the piano roll's stripes share (mode, scale root, scale index)
// and how it is kept in the settings file, with the older fixed scale list that stored indexes once referred to.
#include <QSettings>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace tesk::panels {

struct DisplayModeEntry {
    int mode;
    const char* text;
};

// The four entries of both mode menus, in menu order.
inline constexpr std::array<DisplayModeEntry, 4> displayModes{
    {{1, "Beat"}, {2, "Beat & Bar"}, {4, "Beat & Next"}, {5, "Beat & Scale"}}};

// A stored mode other than 1, 2, 4 or 5 reads as 4.
int readableMode(int stored);
// The menu text of a mode ("Beat" for an unknown one), and the same with "&" doubled so that it is no mnemonic.
QString modeText(int mode);
QString menuText(const QString& text);

struct KeyboardDisplay {
    int mode = 4;
    int scaleRoot = 0;
    // An index into the scale library, -1 for none.
    int scaleIndex = 0;
};

// The thirteen names "Keyboard/ScaleType" indexed before it became a library index.
const QStringList& legacyScaleNames();

// Reads "Keyboard/Mode", "Keyboard/ScaleRoot" and "Keyboard/ScaleType". Without "Keyboard/ScaleLibraryVersion"
// the type is a legacy index whose name indexOf turns into a library index, none (-1) when the library of
// scaleCount entries does not hold it (the lookup answers 0 on an empty library); a library index is clamped to
// -1..scaleCount - 1.
KeyboardDisplay readKeyboardDisplay(const QSettings& settings, int scaleCount,
                                    const std::function<int(const QString&)>& indexOf);

// Writes the three keys and "Keyboard/ScaleLibraryVersion" = 1.
void writeKeyboardDisplay(QSettings& settings, const KeyboardDisplay& display);

}
