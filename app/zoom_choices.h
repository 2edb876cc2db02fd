#pragma once
// The score zoom steps offered by the zoom box and the preferences, the range the stored zoom is kept in.
#include <QStringList>

namespace tesk {

// "50%" to "300%" in steps of 10.
QStringList zoomChoices();

}
