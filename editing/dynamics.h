#pragma once
// The eight dynamic commands "Dynamic_ppp" to "Dynamic_fff": a dynamic is the velocity of each note, 16 x level
// + 15, written into the notes of the range or of the cursor and taken for the notes entered from then on.
#include "editing/edit_host.h"

#include <QString>
#include <QStringList>

namespace tesk::editing {

// "ppp", "pp", "p", "mp", "mf", "f", "ff", "fff".
const QStringList& dynamicLevels();

// The velocity of a level 0 .. 7.
int levelVelocity(int level);

// Carries out "Dynamic_" + a level name (exact letter case); other names change nothing at all.
void dynamicCommand(EditHost& host, const QString& id);

}
