#pragma once
// The twelve note names by pitch class (0 = C), as the scale dialogs, the modal shift and the scale detection
// write them.
#include <QStringList>

namespace tesk::dialogs {

QStringList noteNames();

}
