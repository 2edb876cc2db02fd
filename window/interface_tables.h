#pragma once
// Small tables of the interface: zoom choices, the direction-sign lookup by command id, and (through the bend
// drawing) the music font family used for drawn glyph icons.
#include <QString>
#include <QStringList>

#include <string_view>

#include "model/directions.h"
#include "view/bend_notation.h"

namespace tesk {

// "50%" to "300%" in steps of 10.
QStringList zoomChoices();

}

namespace tesk::directions {

// The sign whose command id is exactly id, or null.
const Sign* find(std::string_view id);

}
