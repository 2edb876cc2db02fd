/*
 * Maps a pad index to its settings keys and reads or writes its note and string. Reading starts
 * from the built-in assignment and replaces each half on its own, so a pad with only a stored note
 * keeps its built-in string.
 */
#include "panels/percussion_pad_settings.h"

#include <QSettings>

#include <algorithm>
#include <array>

namespace tesk::panels {

namespace {

QString padKey(int index, const char* field)
{
    // Index 3 with the field "Note" gives "Percussion/Pad3/Note"; the index counts from 0.
    return QStringLiteral("Percussion/Pad%1/%2").arg(index).arg(QLatin1String(field));
}

int storedPadValue(const QSettings& settings, const QString& key, int fallback, int low, int high)
{
    if (!settings.contains(key))
        return fallback;
    // A value that is not a number converts to 0, which the clamp then brings into range.
    return std::clamp(settings.value(key).toInt(), low, high);
}

}

PercussionPadAssignment defaultPercussionPad(int index)
{
    static constexpr std::array<PercussionPadAssignment, percussionPadCount> pads{{
        {41, 4}, {43, 4}, {45, 4}, {47, 4}, {48, 4}, {50, 4}, {51, 2}, {53, 2},
        {36, 6}, {38, 5}, {42, 3}, {46, 3}, {49, 1}, {57, 1}, {52, 1}, {55, 1},
    }};
    // An index outside the table gives the struct's own defaults, note 36 and string 6.
    if (index < 0 || index >= percussionPadCount)
        return {};
    return pads[static_cast<std::size_t>(index)];
}

PercussionPadAssignment readPercussionPad(const QSettings& settings, int index)
{
    const PercussionPadAssignment fallback = defaultPercussionPad(index);
    // A stored note of 200 comes back as 127, and a stored string of 0 as 1.
    return {storedPadValue(settings, padKey(index, "Note"), fallback.note, 0, 127),
            storedPadValue(settings, padKey(index, "String"), fallback.string, 1, 16)};
}

void writePercussionPad(QSettings& settings, int index, const PercussionPadAssignment& pad)
{
    settings.setValue(padKey(index, "Note"), pad.note);
    settings.setValue(padKey(index, "String"), pad.string);
}

}
