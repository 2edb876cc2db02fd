#pragma once
// Direction signs that pasted bars bring: a score holds each sign (Coda, Segno, Fine, Da Capo and the other jumps)
// on one bar, as a .gp5 file keeps it and as the bar commands place it, so a paste leaves a sign out of its bars
// where the score has it already.
#include "model/json.h"

#include <QString>

#include <string>
#include <vector>

namespace tesk::editing {

// A sign the paste left out of a bar, and the bar that keeps it; bars from 0.
struct LeftOutDirection {
    int bar = 0;
    std::string name;
    int keptAt = 0;
};

// Clears from the headers first to last (from 0) every direction sign that a header outside them carries, and of
// a sign they carry more than once each one after the first; what was left out, in bar order.
std::vector<LeftOutDirection> keepDirectionsOnce(Json& headers, int first, int last);

// The status bar's account: "A score holds each direction once, so the paste left out Da Capo in bar 2 (kept in
// bar 9)."; empty for none.
QString leftOutDirectionsText(const std::vector<LeftOutDirection>& leftOut);

}
