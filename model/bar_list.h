#pragma once
// Bars named as the user counts them, for messages that say where something is.
#include <QString>

#include <set>

namespace tesk {

// Bars (from 0) as the user counts them: "bar 5", "bars 2, 5–8, 11"; runs of three or more read as a range, and a
// long list ends in the number of bars it leaves unnamed ("4 more"). A wrapped message never breaks a line inside
// "bar 5" or "bars 2" (a no-break space follows the word) nor inside "5–8" (a word joiner follows the dash).
QString barList(const std::set<int>& bars);

}
