#pragma once
// A playing time as the status bar shows it, for every text that names one.
#include <QString>

namespace tesk {

// Minutes and seconds, each at least two digits: "00:00", "03:07", "125:40".
QString clockText(double milliseconds);

// The same to the nearest tenth (1 decimal) or hundredth (2) of a second, for a length told beside another that
// differs by less than seconds: "00:15.7" for 15.74 seconds, "01:00.0" for 59.96, "00:09.19" for 9.187.
QString clockText(double milliseconds, int decimals);

}
