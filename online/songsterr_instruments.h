#pragma once
// Display names of tracks that come without one: General MIDI program names from the assets folder.
#include <QString>
#include <QStringList>

#include "model/json.h"

namespace songsterrNative {

// "Drums" for a drum track ("instrumentId" 1024), else the General MIDI name of its program (24 by default),
// else "Program %1" counted from 1.
QString instrumentName(const tesk::Json& track);

// The lines of the assets' "gpp/General MIDI.gpp", trimmed; empty when the file cannot be read.
QStringList generalMidiNames();

}
