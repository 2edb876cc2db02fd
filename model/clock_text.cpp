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

}
