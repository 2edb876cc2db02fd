#pragma once
// Direction signs and pasted bars: a score holds each sign (Coda, Segno, Fine, Da Capo and the other jumps) on one
// bar, as a .gp5 file keeps it and as the bar commands place it, so a paste leaves a sign out of its bars where the
// score has it already; and bars pasted over others take the others' signs with them, which may leave a jump with
// no sign to go to. The user is told both.
#include "model/json.h"

#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace tesk::editing {

// A sign the paste left out of a bar, and the bar that keeps it; bars from 0.
struct LeftOutDirection {
    int bar = 0;
    std::string name;
    int keptAt = 0;
};

// A sign and the bar (from 0) it stands on.
struct DirectionOnBar {
    int bar = 0;
    std::string name;
};

// What a paste did to the score's direction signs, for the status bar: the pasted signs it left out, and where it
// laid its bars over others, the signs that went with them and the jumps left with no sign to jump to.
struct PastedDirections {
    std::vector<LeftOutDirection> leftOut;
    std::vector<DirectionOnBar> replaced;
    std::vector<DirectionOnBar> stranded;
};

// The signs standing on the headers first to last (from 0), in bar order.
std::vector<DirectionOnBar> directionsOn(const Json& headers, int first, int last);

// Clears from the headers first to last (from 0) every direction sign that a header outside them carries, and of
// a sign they carry more than once each one after the first; what was left out, in bar order.
std::vector<LeftOutDirection> keepDirectionsOnce(Json& headers, int first, int last);

// Once pasted bars replaced bars first to last (from 0): of the signs those bars held, the ones the headers no longer
// hold anywhere, and the jumps whose sign to jump to the score held before the paste (`before`: its signs then) and
// holds no more.
void tellReplacedDirections(const Json& headers, const std::vector<DirectionOnBar>& before, int first, int last,
                            PastedDirections& told);

// The status bar's account, as fully as `fits` says the bar shows it whole, the jumps left with no sign first, the
// fewest words where nothing fits: "The paste took off Coda: Da Coda jumps nowhere; left out Segno, which the score
// has."; empty for nothing to tell.
QString pastedDirectionsText(const PastedDirections& directions, const std::function<bool(const QString&)>& fits);

}
