#pragma once
// Small tables of the interface: the direction-sign lookup by command id, and (through the bend
// drawing) the music font family used for drawn glyph icons.
#include <QString>
#include <QStringList>

#include <string_view>

#include "app/zoom_choices.h"
#include "model/directions.h"
#include "view/bend_notation.h"

namespace tesk::directions {

// The sign whose command id is exactly id, or null.
const Sign* find(std::string_view id);

}
