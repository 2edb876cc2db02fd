#pragma once
// What a bar edit did to the score's direction signs: a score holds each sign (Coda, Segno, Fine, Da Capo and the
// other jumps) on one bar, as a .gp5 file keeps it and as the bar commands place it, so a paste leaves a sign out of
// its bars where the score has it already; and bars pasted over, cut or deleted take their signs with them, which may
// leave a jump with no sign to go to. The user is told all of it (direction_account.h).
#include "model/json.h"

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

// What a bar edit did to the score's direction signs: the pasted signs it left out, the signs that went with the
// bars it took out or laid others over (bars as they were before the edit), and the jumps left with no sign to jump
// to (bars as they are after it).
struct DirectionChanges {
    std::vector<LeftOutDirection> leftOut;
    std::vector<DirectionOnBar> removed;
    std::vector<DirectionOnBar> stranded;

    bool empty() const { return leftOut.empty() && removed.empty() && stranded.empty(); }
};

// The signs standing on the headers first to last (from 0), in bar order.
std::vector<DirectionOnBar> directionsOn(const Json& headers, int first, int last);

// Clears from the headers first to last (from 0) every direction sign that a header outside them carries, and of
// a sign they carry more than once each one after the first; what was left out, in bar order.
std::vector<LeftOutDirection> keepDirectionsOnce(Json& headers, int first, int last);

// Once bars first to last (from 0, as they were) went or were laid over: of the signs those bars held (`before`: the
// score's signs then), the ones the headers no longer hold anywhere, and the jumps whose sign to jump to the score
// held before and holds no more.
void tellRemovedDirections(const Json& headers, const std::vector<DirectionOnBar>& before, int first, int last,
                           DirectionChanges& told);

// What taking out bars first to last (from 0) of `headersBefore`, leaving `headersAfter`, did to the signs.
DirectionChanges directionsTakenOut(const Json& headersBefore, const Json& headersAfter, int first, int last);

}
