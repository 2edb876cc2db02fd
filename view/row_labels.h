#pragma once
// Where a row's chord labels and beat texts stand, as the row's painters read it.
#include "model/measure.h"

#include <map>

namespace tesk::painting {

struct RowLabels {
    double chordY = 0;                        // the line of the row's chord diagrams and names
    std::map<const Beat*, double> textTops;   // the beat texts the row shows, each with its top
};

}
