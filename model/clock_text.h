#pragma once
// A playing time as the status bar shows it, for every text that names one.
#include <QString>

namespace tesk {

// Minutes and seconds, each at least two digits: "00:00", "03:07", "125:40".
QString clockText(double milliseconds);

}
