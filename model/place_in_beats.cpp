/*
 * Turns a tick offset within a bar into a phrase for messages, at 960 ticks to the quarter note.
 * The denominator read from the bar's header sets the length of a beat; whole beats give the
 * number, and what is left over is named as a note length or, failing that, as a reduced fraction
 * of the beat.
 */
#include "model/place_in_beats.h"

#include "model/checked_numbers.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <utility>

namespace tesk {

namespace {

// The time signature's denominator, 4 where the header has none to read.
std::int64_t countedValue(const Json& header)
{
    // Each level is tested before the next is looked up, so a header lacking any part of the path
    // counts in quarters. The denominator is itself an object that holds the number under "value".
    if (!header.is_object())
        return 4;
    const auto signature = header.find("timeSignature");
    if (signature == header.end() || !signature->is_object())
        return 4;
    const auto denominator = signature->find("denominator");
    if (denominator == signature->end() || !denominator->is_object())
        return 4;
    const auto value = denominator->find("value");
    return value != denominator->end() && value->is_number() ? checked::integer(*value) : 4;
}

}

QString placeInBeats(std::int64_t tickInBar, const Json& header)
{
    const std::int64_t counted = countedValue(header);
    // The note value the time signature counts in, and the lengths a musician names after a beat.
    static constexpr std::array<std::pair<std::int64_t, const char*>, 6> beatNames{
        {{1, "whole"}, {2, "half"}, {4, "quarter"}, {8, "eighth"}, {16, "sixteenth"}, {32, "32nd"}}};
    static constexpr std::array<std::pair<std::int64_t, const char*>, 12> lengthNames{
        {{2880, "a dotted half"}, {1920, "a half"}, {1440, "a dotted quarter"}, {960, "a quarter"},
         {720, "a dotted eighth"}, {480, "an eighth"}, {360, "a dotted sixteenth"}, {240, "a sixteenth"},
         {180, "a dotted 32nd"}, {120, "a 32nd"}, {60, "a 64th"}, {30, "a 128th"}}};
    const auto beatName = std::find_if(beatNames.begin(), beatNames.end(),
                                       [&](const auto& name) { return name.first == counted; });
    // Dividing only by a listed value keeps a denominator of 0 out of the division; an unlisted
    // one counts in quarters.
    const std::int64_t beat = beatName != beatNames.end() ? 3840 / counted : 960;
    // Beats count from 1, and a negative tick is taken as the bar's start. In 4/4, tick 2400 gives
    // 2400 / 960 + 1 = beat 3 with 480 left, "an eighth after beat 3".
    const QString number = QStringLiteral("beat %1").arg(std::max<std::int64_t>(tickInBar, 0) / beat + 1);
    const std::int64_t after = std::max<std::int64_t>(tickInBar, 0) % beat;
    if (after == 0)
        return number;
    const auto length = std::find_if(lengthNames.begin(), lengthNames.end(),
                                     [&](const auto& name) { return name.first == after; });
    if (length != lengthNames.end())
        return QStringLiteral("%1 after %2").arg(QString::fromLatin1(length->second), number);
    // With 528 ticks left of a 960-tick beat the divisor is 48, giving 11/20 of a quarter.
    const std::int64_t common = std::gcd(after, beat);
    return QStringLiteral("%1/%2 of a%3 %4 after %5")
        .arg(after / common)
        .arg(beat / common)
        .arg(beatName != beatNames.end() && beatName->first == 8 ? QStringLiteral("n") : QString())
        .arg(QString::fromLatin1(beatName != beatNames.end() ? beatName->second : "quarter"), number);
}

}
