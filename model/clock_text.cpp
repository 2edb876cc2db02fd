/*
 * Formats playing times as text: one form drops the fraction of a second, the other rounds to
 * tenths or hundredths.
 */
#include "model/clock_text.h"

#include <algorithm>
#include <cmath>

namespace tesk {

QString clockText(double milliseconds)
{
    // Not-a-number and negative times read as zero; absurdly long ones are capped before the integer conversion.
    double seconds = milliseconds > 0.0 ? std::trunc(milliseconds / 1000.0) : 0.0;
    seconds = std::min(seconds, 1e15);
    const long long whole = static_cast<long long>(seconds);
    return QStringLiteral("%1:%2")
        .arg(whole / 60, 2, 10, QLatin1Char('0'))
        .arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QString clockText(double milliseconds, int decimals)
{
    // Any decimals below 2, including 0, gives tenths.
    const long long unit = decimals >= 2 ? 100 : 10;
    // Rounds the whole time before splitting it, so a carry reaches the minutes: 59.96 seconds
    // become 600 tenths and read "01:00.0", not "00:60.0".
    double parts = milliseconds > 0.0 ? std::round(milliseconds / 1000.0 * double(unit)) : 0.0;
    parts = std::min(parts, 1e16);
    const long long whole = static_cast<long long>(parts);
    return QStringLiteral("%1:%2.%3")
        .arg(whole / unit / 60, 2, 10, QLatin1Char('0'))
        .arg(whole / unit % 60, 2, 10, QLatin1Char('0'))
        .arg(whole % unit, unit == 100 ? 2 : 1, 10, QLatin1Char('0'));
}

}
