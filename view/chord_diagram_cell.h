#pragma once
// One chord diagram of the list under the title: the chord it shows and its cell on the first page.
#include "model/json.h"

struct ChordDiagramCell {
    tesk::Json chord;     // the chord object of the diagram
    double x = 0.0;       // layout units
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;

    bool operator==(const ChordDiagramCell&) const = default;
};
