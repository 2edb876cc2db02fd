/*
 * Turns stored settings into a display state with mode, root and scale index in range, and writes
 * such a state back. The presence of the version key decides how a stored scale index is read: as
 * a position in the fixed name list, or directly as a library index. Reading changes no settings,
 * so an older index is translated again on each read until a write adds the key.
 */
#include "panels/keyboard_display.h"

#include <algorithm>

namespace tesk::panels {

int readableMode(int stored)
{
    for (const DisplayModeEntry& entry : displayModes)
        if (entry.mode == stored)
            return stored;
    return 4;
}

QString modeText(int mode)
{
    for (const DisplayModeEntry& entry : displayModes)
        if (entry.mode == mode)
            return QLatin1String(entry.text);
    return QLatin1String(displayModes.front().text);
}

QString menuText(const QString& text)
{
    QString escaped = text;
    return escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// Stored indexes refer to positions in this list, so reordering or inserting names would change
// the scale an older setting selects.
const QStringList& legacyScaleNames()
{
    static const QStringList names{
        QStringLiteral("Major Scale"),          QStringLiteral("Minor Scale"),
        QStringLiteral("Harmonic Minor Scale"), QStringLiteral("Melodic Minor Scale"),
        QStringLiteral("Pentatonic Major Scale"), QStringLiteral("Pentatonic Minor Scale"),
        QStringLiteral("Blues Minor Scale"),    QStringLiteral("Dorian Mode"),
        QStringLiteral("Phrygian Mode"),        QStringLiteral("Lydian Mode"),
        QStringLiteral("Mixolydian Mode"),      QStringLiteral("Locrian Mode"),
        QStringLiteral("Chromatic Scale")};
    return names;
}

KeyboardDisplay readKeyboardDisplay(const QSettings& settings, int scaleCount,
                                    const std::function<int(const QString&)>& indexOf)
{
    KeyboardDisplay display;
    display.mode = readableMode(settings.value(QStringLiteral("Keyboard/Mode"), 4).toInt());
    display.scaleRoot = std::clamp(settings.value(QStringLiteral("Keyboard/ScaleRoot"), 0).toInt(), 0, 11);
    int index = settings.value(QStringLiteral("Keyboard/ScaleType"), 0).toInt();
    if (!settings.contains(QStringLiteral("Keyboard/ScaleLibraryVersion"))) {
        const QStringList& legacy = legacyScaleNames();
        // An index outside the list falls back to the first name; index 1 looks up "Minor Scale".
        const QString name = index >= 0 && index < legacy.size() ? legacy[index] : legacy.front();
        index = indexOf ? indexOf(name) : 0;
        display.scaleIndex = index >= 0 && index < scaleCount ? index : -1;
        return display;
    }
    // With 10 scales a stored 12 becomes 9 and -5 becomes -1; the count test keeps std::clamp from
    // getting an upper bound below -1.
    display.scaleIndex = scaleCount < 1 ? -1 : std::clamp(index, -1, scaleCount - 1);
    return display;
}

void writeKeyboardDisplay(QSettings& settings, const KeyboardDisplay& display)
{
    settings.setValue(QStringLiteral("Keyboard/Mode"), display.mode);
    settings.setValue(QStringLiteral("Keyboard/ScaleRoot"), display.scaleRoot);
    settings.setValue(QStringLiteral("Keyboard/ScaleType"), display.scaleIndex);
    settings.setValue(QStringLiteral("Keyboard/ScaleLibraryVersion"), 1);
}

}
