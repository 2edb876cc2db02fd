// Fixed start and end room of one bar, read from the compiled bars of the track.
#include "view/measure_width.h"

#include "view/bar_signs.h"
#include "view/staff_position.h"

#include <QString>

#include <algorithm>
#include <cstdlib>

namespace tesk::engraving {

// Starts with the accidentals of the new key and adds a natural for each one the old key had
// beyond them on the same side. Going from 3 to 1 gives 1 + 2 = 3 slots and from -4 to 0 gives 4,
// while 3 to -2 crosses sides and gives just 2.
double keySignatureRoom(int previousKey, int key)
{
    const int cur = std::clamp(key, -7, 7);
    const int prev = std::clamp(previousKey, -7, 7);
    int naturals = 0;
    if (cur == 0)
        naturals = std::abs(prev);
    else if ((cur > 0) == (prev > 0) && prev != 0 && std::abs(cur) < std::abs(prev))
        naturals = std::abs(prev) - std::abs(cur);
    return (std::abs(cur) + naturals) * keyAccidentalRoom;
}

StartRoom startRoom(const Track& track, int bar, bool notation)
{
    const auto& bars = track.measures;
    const Measure& measure = bars.at(static_cast<std::size_t>(bar));
    const Measure* previous = bar > 0 ? &bars[static_cast<std::size_t>(bar - 1)] : nullptr;

    const bool timeChanges = previous == nullptr || previous->numerator != measure.numerator ||
                             previous->denominator != measure.denominator;
    const double timeSig = timeChanges ? timeSignatureRoom : 0.0;
    const double clef = notation && bar == 0 ? clefRoom : 0.0;
    // The first bar is measured against key 0, so it gets accidentals but no naturals.
    double keyRoom = 0.0;
    if (notation && !track.isPercussionTrack &&
        (previous == nullptr || previous->keyAccidentals != measure.keyAccidentals))
        keyRoom = keySignatureRoom(previous ? writtenKey(track, previous->keyAccidentals) : 0,
                                   writtenKey(track, measure.keyAccidentals));
    double repeatOpen = 0.0;
    if (measure.isRepeatOpen)
        repeatOpen = bar == 0 ? firstRepeatOpenRoom : repeatOpenRoom;

    StartRoom room;
    room.contentStart = clef + timeSig + keyRoom + barStartRoom + repeatOpen;
    room.fixedWidth = room.contentStart;
    // From here on just fixedWidth grows, so the place of the first beat is untouched by what the
    // bar's end needs.
    if (bar == 0 && !measure.isRepeatOpen)
        room.fixedWidth += firstBarEndRoom;
    if (measure.repeatClose >= 1)
        room.fixedWidth += repeatCloseRoom;
    return room;
}

double systemStartRoom(const Track& track, int bar, bool notation)
{
    if (bar <= 0)
        return 0.0;
    const auto& bars = track.measures;
    const Measure& measure = bars.at(static_cast<std::size_t>(bar));
    const Measure& previous = bars[static_cast<std::size_t>(bar - 1)];
    double room = clefRoom;
    // Measured from key 0, since a repeated signature cancels nothing. When the key changes at
    // this bar, startRoom has counted it, and adding it here would count it twice.
    if (notation && !track.isPercussionTrack && previous.keyAccidentals == measure.keyAccidentals)
        room += keySignatureRoom(0, writtenKey(track, measure.keyAccidentals));
    // startRoom already counted about 15.12 for this bar's repeat, so just the difference to
    // 22.68, about 7.56, is added.
    if (measure.isRepeatOpen)
        room += firstRepeatOpenRoom - repeatOpenRoom;
    return room;
}

double courtesyRoom(const Track& track, int bar)
{
    const auto& bars = track.measures;
    if (bar < 0 || static_cast<std::size_t>(bar) + 1 >= bars.size())
        return 0.0;
    const Measure& measure = bars[static_cast<std::size_t>(bar)];
    const Measure& next = bars[static_cast<std::size_t>(bar) + 1];
    return next.numerator != measure.numerator || next.denominator != measure.denominator ? timeSignatureRoom : 0.0;
}

bool needsEndRoom(const Track& track, int bar)
{
    const auto& bars = track.measures;
    const Measure& measure = bars.at(static_cast<std::size_t>(bar));
    // Tested before the last-bar check, so a double bar on the track's final bar still gets its
    // room.
    if (measure.hasDoubleBar)
        return true;
    if (static_cast<std::size_t>(bar) + 1 >= bars.size())
        return false;
    const Measure& next = bars[static_cast<std::size_t>(bar) + 1];
    return next.hasMarker || !next.markerTitle.empty() || next.keyAccidentals != measure.keyAccidentals ||
           next.keyMode != measure.keyMode;
}

double jumpTextWidth(const Measure& measure, double contentWidth)
{
    if (measure.fromDirection.empty())
        return 0.0;
    const QString label = abbreviateDirection(QString::fromStdString(measure.fromDirection));
    // Counts UTF-8 bytes, so a non-ASCII character weighs more than one. A 12-byte label with
    // content 60 wide gives 24 + 84 - 60 = 48; content wider than the text's need gives a negative
    // result, which is returned as it is.
    const auto bytes = static_cast<double>(label.toUtf8().size());
    return 24 + 7 * bytes - contentWidth;
}

}
